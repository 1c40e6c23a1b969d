// The page: a person plays kelvaris, which runs in a Web Worker next to it.
// chess.js keeps the game and its rules (legal moves, SAN, the end of the
// game, PGN); the engine is asked for its moves over UCI.
import { Chessboard, COLOR, INPUT_EVENT_TYPE, FEN } from 'cm-chessboard/src/Chessboard.js';
import { Markers, MARKER_TYPE } from 'cm-chessboard/src/extensions/markers/Markers.js';
import {
  PromotionDialog,
  PROMOTION_DIALOG_RESULT_TYPE,
} from 'cm-chessboard/src/extensions/promotion-dialog/PromotionDialog.js';
import { Chess } from 'chess.js';
import { UciEngine } from './uci.js';
import { LEVELS, levelPlan } from './levels.js';
import { GameStore, bookText } from './store.js';
import { pvToSan, scoreText, gameEnd, gameHeaders, gamePgn } from './game.js';

const ENGINE_URL = 'kelvaris.js';
// The tables the browser build asks for when the engine lets the page choose.
const HASH_MB = 16;
const $ = (id) => document.getElementById(id);

const settings = {
  get color() {
    return localStorage.getItem('kelvaris.color') === 'b' ? 'b' : 'w';
  },
  set color(c) {
    localStorage.setItem('kelvaris.color', c);
  },
  get level() {
    const saved = localStorage.getItem('kelvaris.level');
    const n = saved === null ? NaN : Number(saved);
    return Number.isInteger(n) && n >= 0 && n < LEVELS.length ? n : 2;
  },
  set level(n) {
    localStorage.setItem('kelvaris.level', String(n));
  },
};

const game = new Chess();
const store = new GameStore();
let player = settings.color;
let level = settings.level;
let engine = null;
let engineBook = ''; // the kelbook.pgn the running worker was given
let engineStarting = null;
let sentOptions = new Map();
let over = null; // { text, result } once the game has ended
let token = 0; // the current engine move request; older answers are dropped
let gameStart = new Date();
let generation = 0; // bumped by a new game and a take-back
let accepting = false; // the board takes the person's move

const board = new Chessboard($('board'), {
  position: FEN.start,
  orientation: player === 'w' ? COLOR.white : COLOR.black,
  assetsUrl: './',
  style: { pieces: { file: 'pieces.svg' }, animationDuration: 150 },
  extensions: [{ class: Markers, props: { autoMarkers: null, sprite: 'markers.svg' } }, { class: PromotionDialog }],
});

// ---------------------------------------------------------------- engine

async function startEngine() {
  const games = await store.all();
  const book = bookText(games);
  if (engine && book === engineBook && !engine.failed) return engine;
  if (engine) engine.terminate();
  engine = null;
  setState('loading');
  setStatus('Loading the engine…');
  const e = new UciEngine(new Worker(ENGINE_URL));
  e.onLine((line) => {
    if (window.kelvarisLog) window.kelvarisLog.push(line);
  });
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

function applyLevel(plan) {
  for (const [name, value] of plan.setoptions) {
    if (sentOptions.get(name) === String(value)) continue;
    engine.setOption(name, value);
    sentOptions.set(name, String(value));
  }
}

function uciMoves() {
  return game.history({ verbose: true }).map((m) => m.from + m.to + (m.promotion || ''));
}

async function engineMove() {
  if (over || game.turn() === player) return;
  const mine = ++token;
  await ensureEngine();
  if (mine !== token) return;
  const plan = levelPlan(level, engine.options);
  applyLevel(plan);
  const fen = game.fen();
  setState('thinking');
  setStatus('kelvaris is thinking…');
  showEngine(null, fen);
  const answer = await engine.search(uciMoves(), plan.go, (info) => {
    if (mine === token) showEngine(info, fen);
  });
  if (mine !== token || answer.cancelled) return;
  if (answer.failed) {
    setState('error');
    setStatus(`The engine stopped: ${answer.failed}`);
    return;
  }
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
  if (answer.strings.includes('book move')) showBook(move);
  await board.setPosition(game.fen(), true);
  if (mine === token) afterMove(move);
}

function cancelEngine() {
  token++;
  if (engine) engine.cancel();
}

// ---------------------------------------------------------------- the game

function playerToMove() {
  return accepting && !over && game.turn() === player && board.getPosition() === game.fen().split(' ')[0];
}

function onInput(event) {
  switch (event.type) {
    case INPUT_EVENT_TYPE.moveInputStarted: {
      if (!playerToMove()) return false;
      const moves = game.moves({ square: event.squareFrom, verbose: true });
      board.removeLegalMovesMarkers();
      board.addLegalMovesMarkers(moves);
      return moves.length > 0;
    }
    case INPUT_EVENT_TYPE.validateMoveInput: {
      board.removeLegalMovesMarkers();
      const moves = game.moves({ square: event.squareFrom, verbose: true }).filter((m) => m.to === event.squareTo);
      if (!moves.length || !playerToMove()) return false;
      accepting = false;
      if (moves[0].promotion) {
        board.state.moveInputProcess.then(() => {
          board.showPromotionDialog(event.squareTo, player === 'w' ? COLOR.white : COLOR.black, (r) => {
            if (r && r.type === PROMOTION_DIALOG_RESULT_TYPE.pieceSelected) playerMove(event.squareFrom, event.squareTo, r.piece.charAt(1));
            else board.setPosition(game.fen(), true);
          });
        });
        return true;
      }
      const move = game.move({ from: event.squareFrom, to: event.squareTo });
      // Castling and en passant change more than the two squares moved.
      const done = onceForThisPly(() => afterMove(move));
      board.state.moveInputProcess.then(() => board.setPosition(game.fen(), true)).then(done);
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

async function playerMove(from, to, promotion) {
  const move = game.move({ from, to, promotion });
  const done = onceForThisPly(() => afterMove(move));
  await board.setPosition(game.fen(), true);
  done();
}

// Runs f once, and only while the game is still where it is now: a move's
// follow-up that comes after a take-back, a new game or a later move is
// dropped.
function onceForThisPly(f) {
  const gen = generation;
  const ply = game.history().length;
  let ran = false;
  return () => {
    if (ran || gen !== generation || ply !== game.history().length) return;
    ran = true;
    f();
  };
}

function afterMove(move) {
  board.removeMarkers(MARKER_TYPE.square);
  if (move) {
    board.addMarker(MARKER_TYPE.square, move.from);
    board.addMarker(MARKER_TYPE.square, move.to);
  }
  showMoves();
  const end = gameEnd(game);
  if (end) {
    finish(end);
    return;
  }
  if (game.turn() === player) {
    accepting = true;
    setState('idle');
    setStatus(game.inCheck() ? 'Check! Your move' : 'Your move');
  } else {
    engineMove();
  }
}

async function finish(end) {
  if (over) return;
  over = end;
  accepting = false;
  setState('over');
  setStatus('The game is over');
  $('result').textContent = end.text;
  $('result').hidden = false;
  showMoves();
  // Only a game with moves of both sides is worth learning.
  if (game.history().length >= 2) {
    await store.add(pgnText());
    showLearnt((await store.all()).length);
  }
}

async function newGame() {
  cancelEngine();
  generation++;
  accepting = false;
  setState('starting');
  over = null;
  game.reset();
  gameStart = new Date();
  $('result').hidden = true;
  board.removeMarkers();
  board.setOrientation(player === 'w' ? COLOR.white : COLOR.black);
  await board.setPosition(FEN.start, true);
  showMoves();
  showEngine(null);
  $('engine-pv').textContent = '';
  await ensureEngine();
  engine.send('ucinewgame');
  afterMove(null);
}

function takeBack() {
  if (!game.history().length) return;
  cancelEngine();
  generation++;
  accepting = false;
  if (over) {
    over = null;
    $('result').hidden = true;
  }
  game.undo();
  // Back to the person's turn: the engine's reply goes too.
  if (game.turn() !== player && game.history().length) game.undo();
  board.setPosition(game.fen(), true);
  board.removeMarkers(MARKER_TYPE.square);
  const last = game.history({ verbose: true }).pop();
  afterMove(last || null);
}

function resign() {
  if (over || !game.history().length) return;
  cancelEngine();
  const winner = player === 'w' ? 'Black' : 'White';
  finish({ text: `You resigned: ${winner} wins`, result: player === 'w' ? '0-1' : '1-0' });
}

function pgnText() {
  const name = (engine && engine.name) || 'Kelvaris';
  const headers = gameHeaders({ engine: name, player, date: gameStart, result: over ? over.result : '*', level: LEVELS[level].name });
  return gamePgn(headers, game.history()) + '\n';
}

// ---------------------------------------------------------------- showing

function setState(s) {
  document.body.dataset.state = s;
}

function setStatus(text) {
  $('status').textContent = text;
}

function showMoves() {
  const list = $('moves');
  list.textContent = '';
  const history = game.history({ verbose: true });
  for (let i = 0; i < history.length; i += 2) {
    const li = document.createElement('li');
    for (const m of history.slice(i, i + 2)) {
      const span = document.createElement('span');
      span.textContent = m.san;
      span.dataset.uci = m.from + m.to + (m.promotion || '');
      li.append(span, ' ');
    }
    list.append(li);
  }
  list.scrollTop = list.scrollHeight;
  $('pgn').value = pgnText();
  $('board').dataset.fen = game.fen();
  $('takeback').disabled = !history.length;
  $('resign').disabled = !!over || !history.length;
}

function showEngine(info, fen) {
  if (!info) {
    $('engine-stats').textContent = '';
    return;
  }
  // With several lines (MultiPV, or a strength level choosing among them)
  // the best one is shown.
  if (info.depth === undefined || !info.pv || (info.multipv && info.multipv !== 1)) return;
  const parts = [`depth ${info.depth}`];
  if (info.score) parts.push(scoreText(info.score, fen.split(' ')[1]));
  if (info.nps) parts.push(`${Math.round(info.nps / 1000)} kN/s`);
  $('engine-stats').textContent = parts.join(' · ');
  $('engine-pv').textContent = pvToSan(fen, info.pv);
}

function showBook(move) {
  $('engine-stats').textContent = 'book';
  $('engine-pv').textContent = `${move.san}, as in a game it learnt`;
}

function showLearnt(n) {
  $('learnt').textContent = n === 1 ? 'It has learnt from 1 game.' : `It has learnt from ${n} games.`;
  $('learnt').dataset.count = String(n);
}

function showLevelText() {
  const plan = levelPlan(level, engine ? engine.options : new Map());
  $('level-text').textContent = `${LEVELS[level].name}: ${plan.text}.`;
}

function download() {
  const blob = new Blob([pgnText()], { type: 'application/x-chess-pgn' });
  const a = document.createElement('a');
  const d = gameStart;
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

// ---------------------------------------------------------------- wiring

for (const [i, l] of LEVELS.entries()) {
  const o = document.createElement('option');
  o.value = String(i);
  o.textContent = `${i + 1} · ${l.name}`;
  $('level').append(o);
}
$('level').value = String(level);
$('color').value = player;
$('level').addEventListener('change', () => {
  level = Number($('level').value);
  settings.level = level;
  showLevelText();
});
$('color').addEventListener('change', () => {
  player = $('color').value;
  settings.color = player;
  newGame();
});
$('new').addEventListener('click', () => newGame());
$('takeback').addEventListener('click', takeBack);
$('flip').addEventListener('click', () => board.setOrientation(board.getOrientation() === COLOR.white ? COLOR.black : COLOR.white, true));
$('resign').addEventListener('click', resign);
$('copy').addEventListener('click', copy);
$('download').addEventListener('click', download);
$('forget').addEventListener('click', async () => {
  await store.clear();
  showLearnt(0);
  // The running engine keeps its book until its next start, at a new game.
});

board.enableMoveInput(onInput);
showLevelText();
newGame().catch((e) => {
  setState('error');
  setStatus(`The engine could not start: ${e.message}`);
});
