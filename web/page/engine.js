// The engine the page talks to: its worker, started again when the learnt
// games (its book) have changed, the options it was sent, and the requests
// the page makes of it. A request is numbered (state.token): cancelling one
// bumps the number, and answers to an older number are dropped.
import { UciEngine } from './uci.js';
import { LEVELS, levelPlan } from './levels.js';
import { bookText } from './store.js';
import { uciOf } from './game.js';
import { $, shownVariant, state, store } from './state.js';
import { board } from './board.js';

const ENGINE_URL = 'kelvaris.js';
// The tables the browser build asks for when the engine lets the page choose.
const HASH_MB = 16;

export let engine = null;
let engineBook = ''; // the kelbook.pgn the running worker was given
let engineStarting = null;
let sentOptions = new Map();
// A worker just started changes what the page shows (the games it learnt,
// the levels as its options make them), which view.js and dialogs.js draw;
// both sit above this module, so app.js hands the drawing in at start-up.
let showStarted = null;

export function onStarted(show) {
  showStarted = show;
}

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
  showStarted(games.length);
  $('start-960').hidden = !chess960Offered();
  return e;
}

export function ensureEngine() {
  if (!engineStarting) {
    engineStarting = startEngine().finally(() => {
      engineStarting = null;
    });
  }
  return engineStarting;
}

// Sends the options that differ from what the engine has; unknown options
// are left out.
export function applyOptions(pairs) {
  for (const [name, value] of pairs) {
    if (!engine.option(name)) continue;
    if (sentOptions.get(name) === String(value)) continue;
    engine.setOption(name, value);
    sentOptions.set(name, String(value));
  }
}

// The engine at its full strength, for analysis, hints and draw offers.
export function analysisOptions(lineCount) {
  return [
    ...levelPlan(LEVELS.length - 1, engine.options).setoptions,
    ['UCI_AnalyseMode', 'true'],
    ['MultiPV', lineCount],
    ['UCI_Chess960', String(shownVariant() === '960')],
  ];
}

export function playOptions(plan) {
  return [...plan.setoptions, ['UCI_AnalyseMode', 'false'], ['MultiPV', 1], ['UCI_Chess960', String(state.gameVariant === '960')]];
}

export function chess960Offered() {
  const o = engine && engine.option('UCI_Chess960');
  return !!o && o.type === 'check';
}

export function cancelEngine() {
  state.token++;
  if (engine) engine.cancel();
  board.removeArrows();
}

export function gameMoves(chess) {
  return chess.history({ verbose: true }).map(uciOf);
}
