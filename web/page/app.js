// The page: a person plays kelvaris, which runs in a Web Worker next to it,
// or analyses a position with it. chess.js keeps the games and their rules
// (legal moves, SAN, the end of the game, PGN); the engine is asked for its
// moves and its lines over UCI.
import { Chessboard, COLOR, INPUT_EVENT_TYPE } from 'cm-chessboard/src/Chessboard.js';
import { Markers, MARKER_TYPE } from 'cm-chessboard/src/extensions/markers/Markers.js';
import { Arrows, ARROW_TYPE } from 'cm-chessboard/src/extensions/arrows/Arrows.js';
import {
  PromotionDialog,
  PROMOTION_DIALOG_RESULT_TYPE,
} from 'cm-chessboard/src/extensions/promotion-dialog/PromotionDialog.js';
import { Chess } from 'chess.js';
import { UciEngine, isMainLine } from './uci.js';
import { LEVELS, levelPlan } from './levels.js';
import { GameStore, bookText } from './store.js';
import {
  STANDARD_FEN,
  pvToSan,
  scoreText,
  gameEnd,
  gameHeaders,
  gamePgn,
  readFen,
  readPgn,
  uciOf,
  canMate,
  acceptsDraw,
  whiteShare,
} from './game.js';
import { Clock, TIME_CONTROLS, timeControl, clockText } from './clock.js';
import { Sounds } from './sound.js';
import { Editor } from './editor.js';
import { Chess960Game, chess960Fen, chess960Pgn, isChess960Fen, readChess960Fen } from './chess960.js';

const ENGINE_URL = 'kelvaris.js';
// The tables the browser build asks for when the engine lets the page choose.
const HASH_MB = 16;
// How long a hint and the answer to a draw offer think.
const HINT_MS = 1000;
const DRAW_THINK_MS = 400;
// A game learnt as a book game: one that ended by the rules, or one of some
// length (a resignation at move 2 teaches nothing).
const LEARN_PLIES = 10;
const $ = (id) => document.getElementById(id);
const other = (side) => (side === 'w' ? 'b' : 'w');
const sideName = (side) => (side === 'w' ? 'White' : 'Black');
const CHECK_MARKER = { class: 'marker-check', slice: 'markerSquare' };
// The keyboard's square, and the piece it has picked up.
const CURSOR_MARKER = { class: 'marker-cursor', slice: 'markerFrame' };
const PICKED_MARKER = { class: 'marker-picked', slice: 'markerSquare' };
const LAST_MARKER = { class: 'marker-last', slice: 'markerSquare' };
const HINT_ARROW = ARROW_TYPE.info;
const BEST_ARROW = ARROW_TYPE.default;

const settings = {
  get(name, fallback) {
    const v = localStorage.getItem(`kelvaris.${name}`);
    return v === null ? fallback : v;
  },
  set(name, value) {
    localStorage.setItem(`kelvaris.${name}`, String(value));
  },
};

function savedLevel() {
  const n = Number(settings.get('level', '2'));
  return Number.isInteger(n) && n >= 0 && n < LEVELS.length ? n : 2;
}

// ---------------------------------------------------------------- state

const store = new GameStore();
const sounds = new Sounds(settings.get('sound', 'off') === 'on');
let engine = null;
let engineBook = ''; // the kelbook.pgn the running worker was given
let engineStarting = null;
let sentOptions = new Map();
let token = 0; // the current engine request; older answers are dropped

// The game against the engine.
let game = new Chess();
let gameStart = STANDARD_FEN; // the game's first position
let gameVariant = 'standard'; // or '960'
let chess960Number = null; // the game's Chess960 start position
let learnable = true; // a game from the usual start, all of it played here
let player = settings.get('color', 'w') === 'b' ? 'b' : 'w';
let level = savedLevel();
let tc = timeControl(settings.get('tc', '5+3'));
let clock = null;
let over = null; // { text, result, reason } once the game has ended
let started = new Date();
let generation = 0; // bumped by a new game and a take-back
let drawOffer = false; // the person's offer, waiting for the engine's answer
let drawDeclinedAt = -1; // the ply of the last declined offer
let lowTimeWarned = false;

// The analysis board: a copy of the game, or a position brought in, on which
// the person moves both sides and the engine thinks without end.
let mode = 'play';
let line = null;
let lineStart = STANDARD_FEN;
let lineVariant = 'standard';
let multipv = Number(settings.get('multipv', '3')) || 3;
let lines = []; // the analysis lines, by multipv - 1

// The ply shown (0 = the first position); null follows the last move.
let view = null;

const board = new Chessboard($('board'), {
  position: STANDARD_FEN,
  orientation: player === 'w' ? COLOR.white : COLOR.black,
  assetsUrl: './',
  style: { pieces: { file: 'pieces.svg' }, animationDuration: 150 },
  extensions: [
    { class: Markers, props: { autoMarkers: null, sprite: 'markers.svg' } },
    { class: Arrows, props: { sprite: 'arrows.svg' } },
    { class: PromotionDialog },
  ],
});

// ---------------------------------------------------------------- positions

// The rules of a position: chess.js, or its Chess960 extension.
function rulesFor(fen, variant) {
  return variant === '960' ? new Chess960Game(fen) : new Chess(fen);
}

function shownVariant() {
  return mode === 'analysis' ? lineVariant : gameVariant;
}

function rules(fen) {
  return rulesFor(fen, shownVariant());
}

function shownGame() {
  return mode === 'analysis' ? line : game;
}

function shownStart() {
  return mode === 'analysis' ? lineStart : gameStart;
}

function shownMoves() {
  return shownGame().history({ verbose: true });
}

function shownPly() {
  const n = shownMoves().length;
  return view === null ? n : Math.min(view, n);
}

function fenAt(ply) {
  return ply === 0 ? shownStart() : shownMoves()[ply - 1].after;
}

function shownFen() {
  return fenAt(shownPly());
}

function atEnd() {
  return shownPly() === shownMoves().length;
}

// ---------------------------------------------------------------- engine

async function startEngine() {
  const games = await store.all();
  const book = bookText(games);
  if (engine && book === engineBook && !engine.failed) return engine;
  if (engine) engine.terminate();
  engine = null;
  const e = new UciEngine(new Worker(ENGINE_URL));
  e.onLine((l) => {
    if (window.kelvarisLog) window.kelvarisLog.push(l);
  });
  e.onSend = (l) => {
    if (window.kelvarisSent) window.kelvarisSent.push(l);
  };
  await e.start(book);
  const hash = e.option('Hash');
  if (hash && hash.type === 'spin') e.setOption(hash.name, Math.min(hash.max, Math.max(hash.min, HASH_MB)));
  const threads = e.option('Threads');
  if (threads && threads.type === 'spin') e.setOption(threads.name, Math.max(1, threads.min));
  await e.isReady();
  engine = e;
  engineBook = book;
  sentOptions = new Map();
  showLearnt(games.length);
  showLevelText();
  $('start-960').hidden = !chess960Offered();
  return e;
}

function ensureEngine() {
  if (!engineStarting) {
    engineStarting = startEngine().finally(() => {
      engineStarting = null;
    });
  }
  return engineStarting;
}

// Sends the options that differ from what the engine has; unknown options
// are left out.
function applyOptions(pairs) {
  for (const [name, value] of pairs) {
    if (!engine.option(name)) continue;
    if (sentOptions.get(name) === String(value)) continue;
    engine.setOption(name, value);
    sentOptions.set(name, String(value));
  }
}

// The engine at its full strength, for analysis, hints and draw offers.
function analysisOptions(lineCount) {
  return [
    ...levelPlan(LEVELS.length - 1, engine.options).setoptions,
    ['UCI_AnalyseMode', 'true'],
    ['MultiPV', lineCount],
    ['UCI_Chess960', String(shownVariant() === '960')],
  ];
}

function playOptions(plan) {
  return [...plan.setoptions, ['UCI_AnalyseMode', 'false'], ['MultiPV', 1], ['UCI_Chess960', String(gameVariant === '960')]];
}

function chess960Offered() {
  const o = engine && engine.option('UCI_Chess960');
  return !!o && o.type === 'check';
}

function cancelEngine() {
  token++;
  if (engine) engine.cancel();
  board.removeArrows();
}

function gameMoves(chess) {
  return chess.history({ verbose: true }).map(uciOf);
}

async function engineMove() {
  if (over || mode !== 'play' || game.turn() === player) return;
  const mine = ++token;
  await ensureEngine();
  if (mine !== token) return;
  const plan = levelPlan(level, engine.options, clock ? clock.goText() : null);
  applyOptions(playOptions(plan));
  const fen = game.fen();
  setState('thinking');
  setStatus(drawOffer ? 'You offered a draw; kelvaris answers with its move…' : 'kelvaris is thinking…');
  showEngine(null);
  let score = null;
  const answer = await engine.search(gameStart, gameMoves(game), plan.go, (info) => {
    if (mine !== token) return;
    if (info.score && isMainLine(info)) score = info.score;
    showEngine(info, fen);
  });
  if (mine !== token || answer.cancelled) return;
  if (answer.failed) {
    setState('error');
    setStatus(`The engine stopped: ${answer.failed}`);
    return;
  }
  if (drawOffer) {
    drawOffer = false;
    if (acceptsDraw(score, game.history().length)) {
      finish({ reason: 'agreement', text: 'Draw agreed: kelvaris accepts your offer', result: '1/2-1/2' });
      return;
    }
    drawDeclinedAt = game.history().length;
    $('result').hidden = true;
  }
  const declined = drawDeclinedAt === game.history().length;
  let move = null;
  try {
    if (answer.move) move = game.move({ from: answer.move.slice(0, 2), to: answer.move.slice(2, 4), promotion: answer.move[4] });
  } catch {
    move = null;
  }
  if (!move) {
    setState('error');
    setStatus(`The engine answered ${answer.move || 'no move'}, which is no legal move here`);
    return;
  }
  if (clock) clock.press(move.color);
  if (answer.strings.includes('book move')) showBook(move);
  view = null;
  // The board takes the person's input again once the move is drawn.
  await board.setPosition(game.fen(), true);
  if (mine !== token) return;
  afterMove(move, declined ? 'kelvaris declines the draw. ' : '');
}

// ---------------------------------------------------------------- the game

function playerToMove() {
  return mode === 'play' && !over && game.turn() === player && atEnd();
}

function canMoveOnBoard() {
  if (mode === 'analysis') return !gameEnd(rules(shownFen()));
  return playerToMove();
}

// The Chess that a move on the board goes into: in analysis, the line cut
// back to the position shown.
function movingGame() {
  if (mode === 'analysis') {
    const keep = shownPly();
    while (line.history().length > keep) line.undo();
    view = null;
    return line;
  }
  return game;
}

function onInput(event) {
  switch (event.type) {
    case INPUT_EVENT_TYPE.moveInputStarted: {
      if (!canMoveOnBoard()) return false;
      const moves = rules(shownFen()).moves({ square: event.squareFrom, verbose: true });
      board.removeLegalMovesMarkers();
      board.addLegalMovesMarkers(moves);
      return moves.length > 0;
    }
    case INPUT_EVENT_TYPE.validateMoveInput: {
      board.removeLegalMovesMarkers();
      const here = rules(shownFen());
      const all = here.moves({ square: event.squareFrom, verbose: true });
      // Chess960 castling: the king onto its rook, or to its own new square
      // when that is no other king move.
      let moves = all.filter((m) => m.to === event.squareTo);
      if (!moves.length) moves = all.filter((m) => m.castle && m.castle.king === event.squareTo).map((m) => ({ ...m, to: event.squareTo }));
      if (!moves.length || !canMoveOnBoard()) return false;
      const gen = generation;
      if (moves[0].promotion) {
        const color = here.turn() === 'w' ? COLOR.white : COLOR.black;
        board.state.moveInputProcess.then(() => {
          board.showPromotionDialog(event.squareTo, color, (r) => {
            if (gen !== generation) return;
            if (r && r.type === PROMOTION_DIALOG_RESULT_TYPE.pieceSelected) makeMove({ from: event.squareFrom, to: event.squareTo, promotion: r.piece.charAt(1) });
            else render(true);
          });
        });
        return true;
      }
      // Castling and en passant change more than the two squares moved: the
      // board is drawn again from the game once its own move is done.
      board.state.moveInputProcess.then(() => gen === generation && makeMove({ from: event.squareFrom, to: event.squareTo }));
      return true;
    }
    case INPUT_EVENT_TYPE.moveInputCanceled:
      board.removeLegalMovesMarkers();
      break;
    default:
      break;
  }
  return undefined;
}

// A move of the person's, from the board or typed: true when it was made.
function makeMove(wanted) {
  if (!canMoveOnBoard()) return false;
  const chess = movingGame();
  let move;
  try {
    move = chess.move(wanted);
  } catch {
    return false;
  }
  if (mode === 'analysis') {
    sounds.forMove(move, chess.inCheck());
    render(true);
    analyse();
    return true;
  }
  cancelEngine(); // a hint or a draw offer's thought
  if (clock) clock.press(move.color);
  afterMove(move);
  return true;
}

function afterMove(move, note = '') {
  if (move) sounds.forMove(move, game.inCheck());
  render(true);
  const end = gameEnd(game);
  if (end) {
    finish(end);
    return;
  }
  if (clock && !clock.running && game.history().length) clock.start(game.turn());
  if (game.turn() === player) {
    setState('idle');
    setStatus(`${note}${game.inCheck() ? 'Check! Your move' : 'Your move'}`);
  } else {
    engineMove();
  }
}

async function finish(end) {
  if (over) return;
  over = end;
  drawOffer = false;
  cancelEngine();
  if (clock) clock.stop();
  setState('over');
  setStatus(end.text);
  $('result').textContent = end.text;
  $('result').hidden = false;
  sounds.play('end');
  render(false);
  const plies = game.history().length;
  if (learnable && plies >= 2 && (plies >= LEARN_PLIES || gameEnd(game))) {
    await store.add(pgnText());
    showLearnt((await store.all()).length);
  }
}

// A new game from start (a FEN) with moves already made (UCI), the person
// playing color: 'w', 'b' or 'random'.
async function newGame({ color = settings.get('color', 'w'), start = STANDARD_FEN, moves = [], fresh = true, variant = 'standard', number = null } = {}) {
  cancelEngine();
  generation++;
  document.body.dataset.game = String(Number(document.body.dataset.game || 0) + 1);
  setState('starting');
  over = null;
  drawOffer = false;
  drawDeclinedAt = -1;
  lowTimeWarned = false;
  picked = null;
  player = color === 'random' ? (Math.random() < 0.5 ? 'w' : 'b') : color === 'b' ? 'b' : 'w';
  gameStart = start;
  gameVariant = variant;
  chess960Number = number;
  game = rulesFor(start, variant);
  for (const m of moves) game.move({ from: m.slice(0, 2), to: m.slice(2, 4), promotion: m[4] });
  learnable = fresh && start === STANDARD_FEN && !moves.length;
  clock = tc.minutes ? new Clock(tc.minutes * 60000, tc.increment * 1000, () => performance.now()) : null;
  started = new Date();
  mode = 'play';
  view = null;
  $('result').hidden = true;
  board.setOrientation(player === 'w' ? COLOR.white : COLOR.black);
  showEngine(null);
  render(false);
  await ensureEngine();
  engine.send('ucinewgame');
  afterMove(null);
  if (number !== null && !game.history().length && game.turn() === player) setStatus(`Chess960, start position ${number}. Your move`);
}

function takeBack() {
  if (mode !== 'play' || !game.history().length || (over && over.reason === 'time')) return;
  cancelEngine();
  generation++;
  drawOffer = false;
  if (over) {
    over = null;
    $('result').hidden = true;
  }
  game.undo();
  // Back to the person's turn: the engine's reply goes too.
  if (game.turn() !== player && game.history().length) game.undo();
  view = null;
  showEngine(null);
  if (clock && game.history().length) clock.start(game.turn());
  else if (clock) clock.stop();
  afterMove(null);
}

async function resign() {
  if (over || mode !== 'play' || !game.history().length) return;
  if (!(await confirmDialog('Resign this game?'))) return;
  if (over) return;
  finish({ reason: 'resignation', text: `You resigned: ${sideName(other(player))} wins`, result: player === 'w' ? '0-1' : '1-0' });
}

function flagFell(side) {
  const winner = other(side);
  if (!canMate(game, winner)) finish({ reason: 'time', text: `Draw: ${sideName(side)}'s time ran out, but ${sideName(winner)} cannot mate`, result: '1/2-1/2' });
  else finish({ reason: 'time', text: `${sideName(winner)} wins on time`, result: winner === 'w' ? '1-0' : '0-1' });
}

async function offerDraw() {
  if (over || mode !== 'play' || drawOffer || !game.history().length) return;
  drawOffer = true;
  render(false);
  if (game.turn() !== player) {
    setStatus('You offered a draw; kelvaris answers with its move…');
    return;
  }
  // On the person's turn the engine thinks a moment about the position; a
  // move made meanwhile takes the offer along to the engine's turn.
  setStatus('You offered a draw; kelvaris considers it…');
  const mine = ++token;
  const ply = game.history().length;
  await ensureEngine();
  if (mine !== token) return;
  applyOptions(analysisOptions(1));
  let score = null;
  await engine.search(gameStart, gameMoves(game), `movetime ${DRAW_THINK_MS}`, (info) => {
    if (info.score && isMainLine(info)) score = info.score;
  });
  if (mine !== token || !drawOffer || ply !== game.history().length || over) return;
  drawOffer = false;
  // The score is the person's side's; the engine's is its opposite.
  const mine2 = score && (score.mate !== undefined ? { mate: -score.mate } : { cp: -score.cp });
  if (acceptsDraw(mine2, ply)) {
    finish({ reason: 'agreement', text: 'Draw agreed: kelvaris accepts your offer', result: '1/2-1/2' });
    return;
  }
  drawDeclinedAt = ply;
  render(false);
  setStatus('kelvaris declines the draw. Your move');
}

async function hint() {
  if (!playerToMove()) return;
  const mine = ++token;
  await ensureEngine();
  if (mine !== token || !playerToMove()) return;
  applyOptions(analysisOptions(1));
  const fen = game.fen();
  setStatus('kelvaris looks for a move for you…');
  let best = null;
  const answer = await engine.search(gameStart, gameMoves(game), `movetime ${HINT_MS}`, (info) => {
    if (mine !== token) return;
    if (info.pv && isMainLine(info)) best = info;
    showEngine(info, fen);
  });
  if (mine !== token || answer.cancelled || !answer.move) return;
  board.removeArrows();
  board.addArrow(HINT_ARROW, answer.move.slice(0, 2), answer.move.slice(2, 4));
  const san = pvToSan(fen, [answer.move], rules).replace(/^\d+\.+…? ?/, '');
  const score = best && best.score ? ` (${scoreText(best.score, fen.split(' ')[1])})` : '';
  setStatus(`Hint: ${san}${score}. Your move`);
  $('board').dataset.hint = answer.move;
}

// ---------------------------------------------------------------- analysis

function enterAnalysis(start = gameStart, moves = gameMoves(game), at = null, variant = gameVariant) {
  cancelEngine();
  generation++;
  const ply = at === null ? (mode === 'play' ? shownPly() : null) : at;
  if (clock && mode === 'play' && !over) clock.stop();
  mode = 'analysis';
  lineStart = start;
  lineVariant = variant;
  line = rulesFor(start, variant);
  for (const m of moves) line.move({ from: m.slice(0, 2), to: m.slice(2, 4), promotion: m[4] });
  view = ply === null || ply >= moves.length ? null : ply;
  setState('analysing');
  render(false);
  analyse();
}

function leaveAnalysis() {
  cancelEngine();
  generation++;
  mode = 'play';
  view = null;
  showEngine(null);
  render(false);
  if (over) {
    setState('over');
    setStatus(over.text);
    return;
  }
  // The game goes on where it stood; its clock runs again.
  if (clock && game.history().length) clock.start(game.turn());
  afterMove(null);
}

async function analyse() {
  if (mode !== 'analysis') return;
  cancelEngine();
  const mine = ++token;
  lines = [];
  showLines(null);
  const fen = shownFen();
  const here = rules(fen);
  const end = gameEnd(here);
  if (end && (end.reason === 'checkmate' || end.reason === 'stalemate')) {
    setStatus(end.text);
    showEval(end.reason === 'checkmate' ? { mate: 0 } : { cp: 0 }, here.turn());
    return;
  }
  setStatus(`Analysing: ${sideName(here.turn())} to move`);
  await ensureEngine();
  if (mine !== token || mode !== 'analysis') return;
  applyOptions(analysisOptions(multipv));
  const moves = gameMoves(line).slice(0, shownPly());
  await engine.search(lineStart, moves, 'infinite', (info) => {
    if (mine !== token || !info.pv || info.depth === undefined || info.score === undefined) return;
    // Lines cut short (bounds) keep the last whole iteration's line.
    if (info.score.bound) return;
    lines[(info.multipv || 1) - 1] = info;
    showLines(fen);
  });
}

function showLines(fen) {
  const list = $('lines');
  list.textContent = '';
  board.removeArrows(BEST_ARROW);
  if (!fen || !lines.length) {
    $('engine-stats').textContent = mode === 'analysis' ? 'thinking…' : '';
    $('engine-pv').textContent = '';
    return;
  }
  const side = fen.split(' ')[1];
  const first = lines[0];
  if (first) {
    const parts = [`depth ${first.depth}`];
    if (first.nps) parts.push(`${formatCount(first.nps)}n/s`);
    if (first.nodes) parts.push(`${formatCount(first.nodes)} nodes`);
    $('engine-stats').textContent = parts.join(' · ');
    $('engine-pv').textContent = '';
    showEval(first.score, side);
    const best = first.pv[0];
    board.addArrow(BEST_ARROW, best.slice(0, 2), best.slice(2, 4));
    $('board').dataset.best = best;
  }
  for (const info of lines) {
    if (!info) continue;
    const li = document.createElement('li');
    const score = document.createElement('b');
    score.textContent = scoreText(info.score, side);
    li.append(score, ' ', pvToSan(fen, info.pv.slice(0, 12), rules));
    list.append(li);
  }
}

function formatCount(n) {
  if (n >= 1e6) return `${(n / 1e6).toFixed(1)} M`;
  if (n >= 1e3) return `${Math.round(n / 1e3)} k`;
  return `${n} `;
}

function showEval(score, side) {
  const share = whiteShare(score, side);
  const pct = Math.round(share * 1000) / 10;
  $('evalbar-fill').style.height = `${pct}%`;
  $('evalbar-text').textContent = scoreText(score, side);
  $('evalbar').setAttribute('aria-valuenow', String(pct));
  $('evalbar').setAttribute('aria-valuetext', scoreText(score, side));
}

// ---------------------------------------------------------------- showing

function setState(s) {
  document.body.dataset.state = s;
}

function setStatus(text) {
  $('status').textContent = text;
}

// Draws the board, the markers, the moves, the clocks and the buttons as the
// state has them.
function render(animated) {
  document.body.dataset.mode = mode;
  const history = shownMoves();
  const ply = shownPly();
  const fen = fenAt(ply);
  if (board.getPosition() !== fen.split(' ')[0]) board.setPosition(fen, animated);
  board.removeMarkers(LAST_MARKER);
  board.removeMarkers(CHECK_MARKER);
  const last = ply ? history[ply - 1] : null;
  if (last) {
    board.addMarker(LAST_MARKER, last.from);
    board.addMarker(LAST_MARKER, last.to);
  }
  const here = rules(fen);
  if (here.inCheck()) board.addMarker(CHECK_MARKER, here.findPiece({ type: 'k', color: here.turn() })[0]);
  $('board').dataset.fen = fen;
  $('board').dataset.check = here.inCheck() ? 'yes' : '';
  $('board-text').textContent = last ? `${last.color === 'w' ? 'White' : 'Black'} played ${last.san}.` : '';
  showMoves(history, ply);
  showPlayers();
  showClocks();
  $('pgn').value = pgnText();
  const playing = mode === 'play';
  $('play-controls').hidden = !playing;
  $('analysis-controls').hidden = playing;
  $('lines').hidden = playing;
  $('evalbar').hidden = playing;
  $('takeback').disabled = !game.history().length || (over && over.reason === 'time');
  $('resign').disabled = !!over || !game.history().length;
  $('draw').disabled = !!over || drawOffer || !game.history().length || game.history().length - drawDeclinedAt < 2;
  $('hint').disabled = !playerToMove();
  $('first').disabled = ply === 0;
  $('prev').disabled = ply === 0;
  $('next').disabled = ply === history.length;
  $('last').disabled = ply === history.length;
  $('move-input').disabled = !canMoveOnBoard();
}

function showMoves(history, ply) {
  const list = $('moves');
  list.textContent = '';
  const startTurn = rules(shownStart()).turn();
  const startNumber = rules(shownStart()).moveNumber();
  // Black to move first: the first row holds only Black's move.
  const offset = startTurn === 'b' ? 1 : 0;
  let li = null;
  history.forEach((m, i) => {
    const slot = i + offset;
    if (!li || slot % 2 === 0) {
      li = document.createElement('li');
      const num = document.createElement('span');
      num.className = 'num';
      num.textContent = `${startNumber + Math.floor(slot / 2)}.`;
      li.append(num);
      if (slot % 2 === 1) li.append(Object.assign(document.createElement('span'), { className: 'gap', textContent: '…' }));
      list.append(li);
    }
    const b = document.createElement('button');
    b.type = 'button';
    b.className = 'move';
    b.textContent = m.san;
    b.dataset.uci = uciOf(m);
    b.dataset.ply = String(i + 1);
    const number = startNumber + Math.floor(slot / 2);
    b.setAttribute('aria-label', `${number}${m.color === 'w' ? '.' : '…'} ${m.san}`);
    if (i + 1 === ply) b.setAttribute('aria-current', 'step');
    li.append(b);
  });
  scrollMoves();
}

// The list scrolls itself (never the page) to keep the shown move in view:
// at the right end of the phone's strip, in the middle of the column.
function scrollMoves() {
  const list = $('moves');
  const current = list.querySelector('[aria-current="step"]');
  if (current) {
    list.scrollLeft = current.offsetLeft + current.offsetWidth - list.clientWidth + 4;
    list.scrollTop = current.offsetTop - (list.clientHeight - current.offsetHeight) / 2;
  } else {
    list.scrollLeft = 0;
    list.scrollTop = 0;
  }
}

function showPlayers() {
  const bottom = board.getOrientation() === COLOR.white ? 'w' : 'b';
  document.body.classList.toggle('flipped', bottom === 'b');
  const names = mode === 'analysis' ? { w: 'White', b: 'Black' } : { [player]: 'You', [other(player)]: `kelvaris · ${LEVELS[level].name}` };
  $('name-bottom').textContent = names[bottom];
  $('name-top').textContent = names[other(bottom)];
  $('bar-bottom').dataset.side = bottom;
  $('bar-top').dataset.side = other(bottom);
}

function showClocks() {
  const bottom = board.getOrientation() === COLOR.white ? 'w' : 'b';
  for (const [id, side] of [
    ['clock-bottom', bottom],
    ['clock-top', other(bottom)],
  ]) {
    const el = $(id);
    if (!clock || mode === 'analysis') {
      el.hidden = true;
      continue;
    }
    el.hidden = false;
    const ms = clock.remaining(side);
    el.textContent = clockText(ms);
    el.dataset.ms = String(Math.round(ms));
    el.setAttribute('aria-label', `${sideName(side)}'s clock`);
    el.classList.toggle('running', clock.running === side && !over);
    el.classList.toggle('low', ms < 10000);
  }
}

// Runs the clocks: shows them, and ends the game when a flag falls.
function tick() {
  if (clock && mode === 'play' && !over) {
    const flag = clock.flagged();
    if (flag) flagFell(flag);
    else if (!lowTimeWarned && clock.running === player && clock.remaining(player) < 10000 && tc.minutes * 60000 > 30000) {
      lowTimeWarned = true;
      sounds.play('low');
    }
    showClocks();
  }
}
setInterval(tick, 100);

function showEngine(info, fen) {
  if (!info) {
    $('engine-stats').textContent = '';
    $('engine-pv').textContent = '';
    board.removeArrows();
    delete $('board').dataset.hint;
    return;
  }
  // With several lines (MultiPV, or a strength level choosing among them)
  // the best one is shown.
  if (info.depth === undefined || !info.pv || !isMainLine(info)) return;
  const parts = [`depth ${info.depth}`];
  if (info.score) parts.push(scoreText(info.score, fen.split(' ')[1]));
  if (info.nps) parts.push(`${formatCount(info.nps)}n/s`);
  $('engine-stats').textContent = parts.join(' · ');
  $('engine-pv').textContent = pvToSan(fen, info.pv, rules);
}

function showBook(move) {
  $('engine-stats').textContent = 'book';
  $('engine-pv').textContent = `${move.san}, as in a game it learnt`;
}

function showLearnt(n) {
  $('learnt').textContent = n === 1 ? 'It has learnt from 1 game.' : `It has learnt from ${n} games.`;
  $('learnt').dataset.count = String(n);
}

function levelNote(i) {
  const timed = $('new-dialog').open ? readTimeControl().minutes > 0 : tc.minutes > 0;
  const plan = levelPlan(i, engine ? engine.options : new Map(), timed ? 'wtime' : null);
  return `${LEVELS[i].about}; ${plan.text}`;
}

function showLevelText() {
  const i = Number($('level').value);
  $('level-text').textContent = `${LEVELS[i].name}: ${levelNote(i)}.`;
  const body = $('level-table').tBodies[0];
  body.textContent = '';
  LEVELS.forEach((l, n) => {
    const tr = document.createElement('tr');
    const th = document.createElement('th');
    th.scope = 'row';
    th.textContent = `${n + 1} ${l.name}`;
    const td = document.createElement('td');
    td.textContent = levelNote(n);
    tr.append(th, td);
    body.append(tr);
  });
}

function pgnText() {
  const name = (engine && engine.name) || 'Kelvaris';
  const chess = shownGame();
  if (mode === 'analysis' && lineVariant === '960') return chess960Pgn([['Event', 'Analysis'], ['Result', '*']], chess, lineStart) + '\n';
  if (mode === 'analysis') return gamePgn([['Event', 'Analysis'], ['Result', '*']], chess.history(), lineStart) + '\n';
  const headers = gameHeaders({ engine: name, player, date: started, result: over ? over.result : '*', level: LEVELS[level].name });
  if (clock) headers.push(['TimeControl', `${Math.round(tc.minutes * 60)}${tc.increment ? `+${tc.increment}` : ''}`]);
  if (gameVariant === '960') return chess960Pgn(headers, game, gameStart) + '\n';
  return gamePgn(headers, game.history(), gameStart) + '\n';
}

function download() {
  const blob = new Blob([pgnText()], { type: 'application/x-chess-pgn' });
  const a = document.createElement('a');
  const d = started;
  const stamp = `${d.getFullYear()}${String(d.getMonth() + 1).padStart(2, '0')}${String(d.getDate()).padStart(2, '0')}-${String(d.getHours()).padStart(2, '0')}${String(d.getMinutes()).padStart(2, '0')}`;
  a.href = URL.createObjectURL(blob);
  a.download = `kelvaris-${stamp}.pgn`;
  document.body.append(a);
  a.click();
  a.remove();
  setTimeout(() => URL.revokeObjectURL(a.href), 1000);
}

async function copy() {
  const text = pgnText();
  try {
    await navigator.clipboard.writeText(text);
  } catch {
    const area = $('pgn');
    area.value = text;
    area.select();
    document.execCommand('copy');
  }
  $('copy').textContent = 'Copied';
  setTimeout(() => ($('copy').textContent = 'Copy'), 1500);
}

// ---------------------------------------------------------------- review

function showPly(ply) {
  const n = shownMoves().length;
  const next = Math.max(0, Math.min(n, ply));
  view = next === n ? null : next;
  board.removeArrows(HINT_ARROW);
  render(true);
  if (mode === 'analysis') analyse();
  else if (view !== null) setStatus(`Looking at the game, move ${Math.ceil(next / 2)}: → or End returns`);
  else if (!over && game.turn() === player) setStatus('Your move');
}

function step(d) {
  showPly(shownPly() + d);
}


// ---------------------------------------------------------------- keyboard

// The board from the keyboard: the arrows move a frame between squares (up
// is up on the screen, however the board is turned), Enter or space picks
// up the piece there and puts it down on another square (a pawn promotes to
// a queen; typed moves can choose), Escape puts it back.
let cursor = null;
let picked = null;

function squareName(sq) {
  const p = rules(shownFen()).get(sq);
  return p ? `${sq}, ${sideName(p.color).toLowerCase()} ${{ p: 'pawn', n: 'knight', b: 'bishop', r: 'rook', q: 'queen', k: 'king' }[p.type]}` : `${sq}, empty`;
}

function showCursor(note = '') {
  board.removeMarkers(CURSOR_MARKER);
  board.removeMarkers(PICKED_MARKER);
  if (picked) board.addMarker(PICKED_MARKER, picked);
  if (cursor) board.addMarker(CURSOR_MARKER, cursor);
  if (cursor) $('board-text').textContent = `${squareName(cursor)}${picked ? `; ${squareName(picked)} picked up` : ''}${note}`;
}

function boardKey(e) {
  const white = board.getOrientation() === COLOR.white;
  const d = { ArrowUp: [0, 1], ArrowDown: [0, -1], ArrowLeft: [-1, 0], ArrowRight: [1, 0] }[e.key];
  if (!cursor) cursor = player === 'w' ? 'e2' : 'e7';
  if (d) {
    e.preventDefault();
    const sign = white ? 1 : -1;
    const f = Math.min(7, Math.max(0, 'abcdefgh'.indexOf(cursor[0]) + d[0] * sign));
    const r = Math.min(8, Math.max(1, Number(cursor[1]) + d[1] * sign));
    cursor = 'abcdefgh'[f] + r;
    showCursor();
  } else if (e.key === 'Enter' || e.key === ' ') {
    e.preventDefault();
    const here = rules(shownFen());
    let note = '';
    if (!picked) {
      const moves = canMoveOnBoard() ? here.moves({ square: cursor, verbose: true }) : [];
      if (moves.length) {
        picked = cursor;
        board.removeLegalMovesMarkers();
        board.addLegalMovesMarkers(moves);
      } else note = ': no move from here';
    } else if (picked === cursor) picked = null;
    else {
      const move = here.moves({ square: picked, verbose: true }).find((m) => m.to === cursor || (m.castle && m.castle.king === cursor));
      const from = picked;
      picked = null;
      board.removeLegalMovesMarkers();
      if (!move || !makeMove({ from, to: cursor, promotion: move.promotion ? 'q' : undefined })) note = `: ${from} to ${cursor} is no move`;
    }
    if (!picked) board.removeLegalMovesMarkers();
    showCursor(note);
  } else if (e.key === 'Escape' && picked) {
    picked = null;
    board.removeLegalMovesMarkers();
    showCursor();
  }
}

// ---------------------------------------------------------------- dialogs

function confirmDialog(text) {
  const dialog = $('confirm-dialog');
  $('confirm-text').textContent = text;
  return new Promise((resolve) => {
    dialog.addEventListener('close', () => resolve(dialog.returnValue === 'yes'), { once: true });
    dialog.returnValue = '';
    dialog.showModal();
    $('confirm-no').focus();
  });
}

function openNewDialog(shownStartAllowed) {
  const form = $('new-form');
  const color = settings.get('color', 'w');
  form.elements.color.value = ['w', 'b', 'random'].includes(color) ? color : 'w';
  form.elements.tc.value = TIME_CONTROLS.some((t) => t.id === tc.id) ? tc.id : 'custom';
  $('tc-custom').hidden = form.elements.tc.value !== 'custom';
  $('level').value = String(level);
  $('start-shown').hidden = !shownStartAllowed;
  // Only one way to start: nothing to choose.
  $('start-choices').hidden = !shownStartAllowed && $('start-960').hidden;
  form.elements.start.value = shownStartAllowed ? 'shown' : 'standard';
  showLevelText();
  $('new-dialog').showModal();
}

function readTimeControl() {
  const form = $('new-form');
  const id = form.elements.tc.value;
  if (id !== 'custom') return timeControl(id);
  const minutes = Math.min(180, Math.max(0.25, Number($('tc-minutes').value) || 5));
  const increment = Math.min(60, Math.max(0, Math.round(Number($('tc-increment').value) || 0)));
  return { id: `${minutes}+${increment}`, minutes, increment, name: `${minutes} + ${increment}`, kind: 'Custom' };
}

$('new-dialog').addEventListener('close', () => {
  if ($('new-dialog').returnValue !== 'start') return;
  const form = $('new-form');
  const color = form.elements.color.value;
  settings.set('color', color);
  tc = readTimeControl();
  settings.set('tc', tc.id);
  if (tc.kind === 'Custom') {
    settings.set('tc-minutes', tc.minutes);
    settings.set('tc-increment', tc.increment);
  }
  level = Number($('level').value);
  settings.set('level', level);
  const start = form.elements.start.value;
  if (start === 'shown') {
    const ply = shownPly();
    newGame({ color, start: shownStart(), moves: gameMoves(shownGame()).slice(0, ply), fresh: false, variant: shownVariant() });
  } else if (start === '960') {
    const number = Math.floor(Math.random() * 960);
    newGame({ color, start: chess960Fen(number), variant: '960', number });
  } else newGame({ color });
});

function buildTimeChoices() {
  const box = $('tc-choices');
  for (const t of [...TIME_CONTROLS, { id: 'custom', name: 'Custom', kind: 'Your own' }]) {
    const label = document.createElement('label');
    const input = document.createElement('input');
    input.type = 'radio';
    input.name = 'tc';
    input.value = t.id;
    input.addEventListener('change', () => {
      $('tc-custom').hidden = t.id !== 'custom';
      showLevelText();
    });
    const kind = document.createElement('small');
    kind.textContent = t.kind;
    label.append(input, ` ${t.name} `, kind);
    box.append(label);
  }
  if (!TIME_CONTROLS.some((t) => t.id === tc.id)) {
    const minutes = Number(settings.get('tc-minutes', '5'));
    const increment = Number(settings.get('tc-increment', '3'));
    $('tc-minutes').value = String(minutes);
    $('tc-increment').value = String(increment);
    tc = { id: `${minutes}+${increment}`, minutes, increment, name: `${minutes} + ${increment}`, kind: 'Custom' };
  }
}

// The FEN or PGN dialog: { start, moves } from what the person gave, or null
// with the complaint shown.
function readPositionInput() {
  const fenText = $('fen-input').value.trim();
  const pgnText = $('pgn-input').value.trim();
  let got;
  if (fenText && isChess960Fen(fenText)) {
    const r = chess960Offered() ? readChess960Fen(fenText) : { error: 'A Chess960 position (its castling names rooks by file): the engine does not play Chess960.' };
    got = r.error ? r : { start: r.fen, moves: [], variant: '960' };
  } else if (fenText) {
    const r = readFen(fenText);
    got = r.error ? r : { start: r.fen, moves: [] };
  } else if (pgnText) got = readPgn(pgnText);
  else got = { error: 'Paste a FEN or a PGN first, or open a PGN file.' };
  $('position-error').textContent = got.error || '';
  return got.error ? null : got;
}

function loadPosition(how) {
  const got = readPositionInput();
  if (!got) return;
  $('position-dialog').close();
  bringIn(got, how);
}

function bringIn({ start, moves, variant = 'standard' }, how) {
  if (how === 'analyse') enterAnalysis(start, moves, moves.length, variant);
  else {
    const chess = rulesFor(start, variant);
    for (const m of moves) chess.move({ from: m.slice(0, 2), to: m.slice(2, 4), promotion: m[4] });
    newGame({ color: chess.turn(), start, moves, fresh: false, variant });
  }
}

// ---------------------------------------------------------------- the editor

const editor = new Editor($('editor-board'), $('palette'), () => editorFen());

function editorFen() {
  const turn = $('editor-form').elements['editor-turn'].value;
  const castling = [...'KQkq'].filter((f) => $(`castle-${f}`).checked).join('') || '-';
  const fen = `${editor.placement()} ${turn} ${castling} - 0 1`;
  $('editor-fen').textContent = fen;
  $('editor-error').textContent = '';
  return fen;
}

function openEditor() {
  const fen = shownFen().split(' ');
  editor.setPlacement(fen[0]);
  $('editor-form').elements['editor-turn'].value = fen[1];
  for (const f of 'KQkq') $(`castle-${f}`).checked = fen[2].includes(f);
  editorFen();
  $('editor-dialog').showModal();
}

function editorDone(how) {
  const r = readFen(editorFen());
  if (r.error) {
    $('editor-error').textContent = r.error;
    return;
  }
  $('editor-dialog').close();
  bringIn({ start: r.fen, moves: [] }, how);
}

// ---------------------------------------------------------------- wiring

for (const [i, l] of LEVELS.entries()) {
  const o = document.createElement('option');
  o.value = String(i);
  o.textContent = `${i + 1} · ${l.name}`;
  $('level').append(o);
}
$('level').value = String(level);
$('level').addEventListener('change', showLevelText);
buildTimeChoices();
$('new').addEventListener('click', () => openNewDialog(false));
$('takeback').addEventListener('click', takeBack);
$('draw').addEventListener('click', offerDraw);
$('resign').addEventListener('click', resign);
$('hint').addEventListener('click', hint);
$('analyse').addEventListener('click', () => enterAnalysis());
$('back').addEventListener('click', leaveAnalysis);
$('play-here').addEventListener('click', () => openNewDialog(true));
$('multipv').value = String(multipv);
$('multipv').addEventListener('change', () => {
  multipv = Number($('multipv').value);
  settings.set('multipv', multipv);
  analyse();
});
$('flip').addEventListener('click', async () => {
  await board.setOrientation(board.getOrientation() === COLOR.white ? COLOR.black : COLOR.white, true);
  showPlayers();
  showClocks();
});
$('copy').addEventListener('click', copy);
$('download').addEventListener('click', download);
$('forget').addEventListener('click', async () => {
  await store.clear();
  showLearnt(0);
  // The running engine keeps its book until its next start, at a new game.
});
$('sound').checked = sounds.enabled;
$('sound').addEventListener('change', () => {
  sounds.enabled = $('sound').checked;
  settings.set('sound', sounds.enabled ? 'on' : 'off');
  sounds.play('move');
});
window.addEventListener('resize', scrollMoves);
$('first').addEventListener('click', () => showPly(0));
$('prev').addEventListener('click', () => step(-1));
$('next').addEventListener('click', () => step(1));
$('last').addEventListener('click', () => showPly(Infinity));
$('moves').addEventListener('click', (e) => {
  const b = e.target.closest('button.move');
  if (b) showPly(Number(b.dataset.ply));
});
document.addEventListener('keydown', (e) => {
  if (e.defaultPrevented || e.altKey || e.ctrlKey || e.metaKey) return;
  if (e.target.closest('input, textarea, select, dialog, .editor, #board')) return;
  const keys = { ArrowLeft: () => step(-1), ArrowRight: () => step(1), Home: () => showPly(0), End: () => showPly(Infinity) };
  if (keys[e.key]) {
    e.preventDefault();
    keys[e.key]();
  }
});
$('move-form').addEventListener('submit', (e) => {
  e.preventDefault();
  const text = $('move-input').value.trim();
  if (!text) return;
  const uci = /^([a-h][1-8])-?([a-h][1-8])([qrbnQRBN]?)$/.exec(text);
  const wanted = uci ? { from: uci[1], to: uci[2], promotion: uci[3] ? uci[3].toLowerCase() : undefined } : text.replace(/0/g, 'O');
  const legal = rules(shownFen());
  let ok = false;
  try {
    ok = !!legal.move(wanted, { strict: false });
  } catch {
    ok = false;
  }
  if (ok && !uci) {
    // chess.js read the SAN: hand the move over as squares.
    const m = legal.history({ verbose: true })[0];
    ok = makeMove({ from: m.from, to: m.to, promotion: m.promotion });
  } else if (ok) ok = makeMove(wanted);
  $('move-error').textContent = ok ? '' : `${text} is not a legal move here${canMoveOnBoard() ? '' : ' (it is not your turn)'}.`;
  if (ok) $('move-input').value = '';
});
$('position').addEventListener('click', () => {
  $('fen-input').value = '';
  $('pgn-input').value = '';
  $('pgn-file').value = '';
  $('position-error').textContent = '';
  $('position-dialog').showModal();
});
$('fen-input').addEventListener('input', () => ($('position-error').textContent = ''));
$('pgn-file').addEventListener('change', async () => {
  const file = $('pgn-file').files[0];
  if (!file) return;
  $('pgn-input').value = await file.text();
  $('fen-input').value = '';
});
$('load-analyse').addEventListener('click', () => loadPosition('analyse'));
$('load-play').addEventListener('click', () => loadPosition('play'));
$('setup-open').addEventListener('click', () => {
  $('position-dialog').close();
  openEditor();
});
$('editor-form').addEventListener('change', editorFen);
$('editor-start').addEventListener('click', () => {
  editor.setPlacement(STANDARD_FEN.split(' ')[0]);
  for (const f of 'KQkq') $(`castle-${f}`).checked = true;
  $('editor-form').elements['editor-turn'].value = 'w';
  editorFen();
});
$('editor-clear').addEventListener('click', () => {
  editor.setPlacement('8/8/8/8/8/8/8/8');
  for (const f of 'KQkq') $(`castle-${f}`).checked = false;
  editorFen();
});
$('editor-analyse').addEventListener('click', () => editorDone('analyse'));
$('editor-play').addEventListener('click', () => editorDone('play'));

board.enableMoveInput(onInput);
$('board').tabIndex = 0;
$('board').addEventListener('keydown', boardKey);
$('board').addEventListener('focus', () => {
  if (!cursor) cursor = player === 'w' ? 'e2' : 'e7';
  showCursor();
});
$('board').addEventListener('blur', () => {
  board.removeMarkers(CURSOR_MARKER);
  board.removeMarkers(PICKED_MARKER);
});
showLevelText();
newGame({ color: settings.get('color', 'w') })
  .then(keepForOffline)
  .catch((e) => {
    setState('error');
    setStatus(`The engine could not start: ${e.message}`);
  });

// The service worker is registered once the engine runs, so that its
// copying of the site does not hold up the first load.
function keepForOffline() {
  if (!('serviceWorker' in navigator) || location.protocol === 'file:') return;
  navigator.serviceWorker.register('sw.js').catch(() => {
    // The page works without it, only not offline.
  });
}
