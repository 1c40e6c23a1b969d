// The game against the engine: the engine's moves, the end of the game, a
// new game, take-back, resigning, draw offers, hints, the clocks that flag,
// and the way back to the game from the analysis board. A finished game
// worth learning goes to the store, the engine's book.
import { COLOR } from 'cm-chessboard/src/Chessboard.js';
import { isMainLine } from './uci.js';
import { levelPlan } from './levels.js';
import { STANDARD_FEN, pvToSan, scoreText, gameEnd, canMate, acceptsDraw } from './game.js';
import { Clock } from './clock.js';
import { $, other, playerToMove, rules, rulesFor, settings, sideName, sounds, state, store } from './state.js';
import { analysisOptions, applyOptions, cancelEngine, engine, ensureEngine, gameMoves, playOptions } from './engine.js';
import { HINT_ARROW, board } from './board.js';
import { confirmDialog, pgnText, render, setState, setStatus, showClocks, showLearnt } from './view.js';
import { showBook, showEngine } from './analysis.js';

// How long a hint and the answer to a draw offer think.
const HINT_MS = 1000;
const DRAW_THINK_MS = 400;
// A game learnt as a book game: one that ended by the rules, or one of some
// length (a resignation at move 2 teaches nothing).
const LEARN_PLIES = 10;

async function engineMove() {
  if (state.over || state.mode !== 'play' || state.game.turn() === state.player) return;
  const mine = ++state.token;
  await ensureEngine();
  if (mine !== state.token) return;
  const plan = levelPlan(state.level, engine.options, state.clock ? state.clock.goText() : null);
  applyOptions(playOptions(plan));
  const fen = state.game.fen();
  setState('thinking');
  setStatus(state.drawOffer ? 'You offered a draw; kelvaris answers with its move…' : 'kelvaris is thinking…');
  showEngine(null);
  let score = null;
  const answer = await engine.search(state.gameStart, gameMoves(state.game), plan.go, (info) => {
    if (mine !== state.token) return;
    if (info.score && isMainLine(info)) score = info.score;
    showEngine(info, fen);
  });
  if (mine !== state.token || answer.cancelled) return;
  if (answer.failed) {
    setState('error');
    setStatus(`The engine stopped: ${answer.failed}`);
    return;
  }
  if (state.drawOffer) {
    state.drawOffer = false;
    if (acceptsDraw(score, state.game.history().length)) {
      finish({ reason: 'agreement', text: 'Draw agreed: kelvaris accepts your offer', result: '1/2-1/2' });
      return;
    }
    state.drawDeclinedAt = state.game.history().length;
    $('result').hidden = true;
  }
  const declined = state.drawDeclinedAt === state.game.history().length;
  let move = null;
  try {
    if (answer.move) move = state.game.move({ from: answer.move.slice(0, 2), to: answer.move.slice(2, 4), promotion: answer.move[4] });
  } catch {
    move = null;
  }
  if (!move) {
    setState('error');
    setStatus(`The engine answered ${answer.move || 'no move'}, which is no legal move here`);
    return;
  }
  if (state.clock) state.clock.press(move.color);
  if (answer.strings.includes('book move')) showBook(move);
  state.view = null;
  // The board takes the person's input again once the move is drawn.
  await board.setPosition(state.game.fen(), true);
  if (mine !== state.token) return;
  afterMove(move, declined ? 'kelvaris declines the draw. ' : '');
}

export function afterMove(move, note = '') {
  if (move) sounds.forMove(move, state.game.inCheck());
  render(true);
  const end = gameEnd(state.game);
  if (end) {
    finish(end);
    return;
  }
  if (state.clock && !state.clock.running && state.game.history().length) state.clock.start(state.game.turn());
  if (state.game.turn() === state.player) {
    setState('idle');
    setStatus(`${note}${state.game.inCheck() ? 'Check! Your move' : 'Your move'}`);
  } else {
    engineMove();
  }
}

async function finish(end) {
  if (state.over) return;
  state.over = end;
  state.drawOffer = false;
  cancelEngine();
  if (state.clock) state.clock.stop();
  setState('over');
  setStatus(end.text);
  $('result').textContent = end.text;
  $('result').hidden = false;
  sounds.play('end');
  render(false);
  const plies = state.game.history().length;
  if (state.learnable && plies >= 2 && (plies >= LEARN_PLIES || gameEnd(state.game))) {
    await store.add(pgnText());
    showLearnt((await store.all()).length);
  }
}

// A new game from start (a FEN) with moves already made (UCI), the person
// playing color: 'w', 'b' or 'random'.
export async function newGame({ color = settings.get('color', 'w'), start = STANDARD_FEN, moves = [], fresh = true, variant = 'standard', number = null } = {}) {
  cancelEngine();
  state.generation++;
  document.body.dataset.game = String(Number(document.body.dataset.game || 0) + 1);
  setState('starting');
  state.over = null;
  state.drawOffer = false;
  state.drawDeclinedAt = -1;
  state.lowTimeWarned = false;
  state.picked = null; // the keyboard's piece goes back
  state.player = color === 'random' ? (Math.random() < 0.5 ? 'w' : 'b') : color === 'b' ? 'b' : 'w';
  state.gameStart = start;
  state.gameVariant = variant;
  state.chess960Number = number;
  state.game = rulesFor(start, variant);
  for (const m of moves) state.game.move({ from: m.slice(0, 2), to: m.slice(2, 4), promotion: m[4] });
  state.learnable = fresh && start === STANDARD_FEN && !moves.length;
  state.clock = state.tc.minutes ? new Clock(state.tc.minutes * 60000, state.tc.increment * 1000, () => performance.now()) : null;
  state.started = new Date();
  state.mode = 'play';
  state.view = null;
  $('result').hidden = true;
  board.setOrientation(state.player === 'w' ? COLOR.white : COLOR.black);
  showEngine(null);
  render(false);
  await ensureEngine();
  engine.send('ucinewgame');
  afterMove(null);
  if (number !== null && !state.game.history().length && state.game.turn() === state.player) setStatus(`Chess960, start position ${number}. Your move`);
}

export function leaveAnalysis() {
  cancelEngine();
  state.generation++;
  state.mode = 'play';
  state.view = null;
  showEngine(null);
  render(false);
  if (state.over) {
    setState('over');
    setStatus(state.over.text);
    return;
  }
  // The game goes on where it stood; its clock runs again.
  if (state.clock && state.game.history().length) state.clock.start(state.game.turn());
  afterMove(null);
}

export function takeBack() {
  if (state.mode !== 'play' || !state.game.history().length || (state.over && state.over.reason === 'time')) return;
  cancelEngine();
  state.generation++;
  state.drawOffer = false;
  if (state.over) {
    state.over = null;
    $('result').hidden = true;
  }
  state.game.undo();
  // Back to the person's turn: the engine's reply goes too.
  if (state.game.turn() !== state.player && state.game.history().length) state.game.undo();
  state.view = null;
  showEngine(null);
  if (state.clock && state.game.history().length) state.clock.start(state.game.turn());
  else if (state.clock) state.clock.stop();
  afterMove(null);
}

export async function resign() {
  if (state.over || state.mode !== 'play' || !state.game.history().length) return;
  if (!(await confirmDialog('Resign this game?'))) return;
  if (state.over) return;
  finish({ reason: 'resignation', text: `You resigned: ${sideName(other(state.player))} wins`, result: state.player === 'w' ? '0-1' : '1-0' });
}

function flagFell(side) {
  const winner = other(side);
  if (!canMate(state.game, winner)) finish({ reason: 'time', text: `Draw: ${sideName(side)}'s time ran out, but ${sideName(winner)} cannot mate`, result: '1/2-1/2' });
  else finish({ reason: 'time', text: `${sideName(winner)} wins on time`, result: winner === 'w' ? '1-0' : '0-1' });
}

export async function offerDraw() {
  if (state.over || state.mode !== 'play' || state.drawOffer || !state.game.history().length) return;
  state.drawOffer = true;
  render(false);
  if (state.game.turn() !== state.player) {
    setStatus('You offered a draw; kelvaris answers with its move…');
    return;
  }
  // On the person's turn the engine thinks a moment about the position; a
  // move made meanwhile takes the offer along to the engine's turn.
  setStatus('You offered a draw; kelvaris considers it…');
  const mine = ++state.token;
  const ply = state.game.history().length;
  await ensureEngine();
  if (mine !== state.token) return;
  applyOptions(analysisOptions(1));
  let score = null;
  await engine.search(state.gameStart, gameMoves(state.game), `movetime ${DRAW_THINK_MS}`, (info) => {
    if (info.score && isMainLine(info)) score = info.score;
  });
  if (mine !== state.token || !state.drawOffer || ply !== state.game.history().length || state.over) return;
  state.drawOffer = false;
  // The score is the person's side's; the engine's is its opposite.
  const mine2 = score && (score.mate !== undefined ? { mate: -score.mate } : { cp: -score.cp });
  if (acceptsDraw(mine2, ply)) {
    finish({ reason: 'agreement', text: 'Draw agreed: kelvaris accepts your offer', result: '1/2-1/2' });
    return;
  }
  state.drawDeclinedAt = ply;
  render(false);
  setStatus('kelvaris declines the draw. Your move');
}

export async function hint() {
  if (!playerToMove()) return;
  const mine = ++state.token;
  await ensureEngine();
  if (mine !== state.token || !playerToMove()) return;
  applyOptions(analysisOptions(1));
  const fen = state.game.fen();
  setStatus('kelvaris looks for a move for you…');
  let best = null;
  const answer = await engine.search(state.gameStart, gameMoves(state.game), `movetime ${HINT_MS}`, (info) => {
    if (mine !== state.token) return;
    if (info.pv && isMainLine(info)) best = info;
    showEngine(info, fen);
  });
  if (mine !== state.token || answer.cancelled || !answer.move) return;
  board.removeArrows();
  board.addArrow(HINT_ARROW, answer.move.slice(0, 2), answer.move.slice(2, 4));
  const san = pvToSan(fen, [answer.move], rules).replace(/^\d+\.+…? ?/, '');
  const score = best && best.score ? ` (${scoreText(best.score, fen.split(' ')[1])})` : '';
  setStatus(`Hint: ${san}${score}. Your move`);
  $('board').dataset.hint = answer.move;
}

// Runs the clocks: shows them, and ends the game when a flag falls.
export function tick() {
  if (state.clock && state.mode === 'play' && !state.over) {
    const flag = state.clock.flagged();
    if (flag) flagFell(flag);
    else if (!state.lowTimeWarned && state.clock.running === state.player && state.clock.remaining(state.player) < 10000 && state.tc.minutes * 60000 > 30000) {
      state.lowTimeWarned = true;
      sounds.play('low');
    }
    showClocks();
  }
}
