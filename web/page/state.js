// What the page holds: the game against the engine, the analysis line, the
// ply shown, and the person's settings (localStorage). Every module reads and
// changes the one `state` object, so that none keeps a copy that goes stale.
import { Chess } from 'chess.js';
import { LEVELS } from './levels.js';
import { GameStore } from './store.js';
import { STANDARD_FEN, gameEnd } from './game.js';
import { timeControl } from './clock.js';
import { Sounds } from './sound.js';
import { Chess960Game } from './chess960.js';

export const $ = (id) => document.getElementById(id);
export const other = (side) => (side === 'w' ? 'b' : 'w');
export const sideName = (side) => (side === 'w' ? 'White' : 'Black');

export const settings = {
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

export const store = new GameStore();
export const sounds = new Sounds(settings.get('sound', 'off') === 'on');

export const state = {
  token: 0, // the current engine request; older answers are dropped

  // The game against the engine.
  game: new Chess(),
  gameStart: STANDARD_FEN, // the game's first position
  gameVariant: 'standard', // or '960'
  chess960Number: null, // the game's Chess960 start position
  learnable: true, // a game from the usual start, all of it played here
  player: settings.get('color', 'w') === 'b' ? 'b' : 'w',
  level: savedLevel(),
  tc: timeControl(settings.get('tc', '5+3')),
  clock: null,
  over: null, // { text, result, reason } once the game has ended
  started: new Date(),
  generation: 0, // bumped by a new game and a take-back
  drawOffer: false, // the person's offer, waiting for the engine's answer
  drawDeclinedAt: -1, // the ply of the last declined offer
  lowTimeWarned: false,

  // The analysis board: a copy of the game, or a position brought in, on
  // which the person moves both sides and the engine thinks without end.
  mode: 'play',
  line: null,
  lineStart: STANDARD_FEN,
  lineVariant: 'standard',
  multipv: Number(settings.get('multipv', '3')) || 3,
  lines: [], // the analysis lines, by multipv - 1

  // The ply shown (0 = the first position); null follows the last move.
  view: null,
  // The square of the piece the keyboard has picked up; a new game puts it
  // back.
  picked: null,
};

// ---------------------------------------------------------------- positions

// The rules of a position: chess.js, or its Chess960 extension.
export function rulesFor(fen, variant) {
  return variant === '960' ? new Chess960Game(fen) : new Chess(fen);
}

export function shownVariant() {
  return state.mode === 'analysis' ? state.lineVariant : state.gameVariant;
}

export function rules(fen) {
  return rulesFor(fen, shownVariant());
}

export function shownGame() {
  return state.mode === 'analysis' ? state.line : state.game;
}

export function shownStart() {
  return state.mode === 'analysis' ? state.lineStart : state.gameStart;
}

export function shownMoves() {
  return shownGame().history({ verbose: true });
}

export function shownPly() {
  const n = shownMoves().length;
  return state.view === null ? n : Math.min(state.view, n);
}

export function fenAt(ply) {
  return ply === 0 ? shownStart() : shownMoves()[ply - 1].after;
}

export function shownFen() {
  return fenAt(shownPly());
}

export function atEnd() {
  return shownPly() === shownMoves().length;
}

// ---------------------------------------------------------------- whose move

export function playerToMove() {
  return state.mode === 'play' && !state.over && state.game.turn() === state.player && atEnd();
}

export function canMoveOnBoard() {
  if (state.mode === 'analysis') return !gameEnd(rules(shownFen()));
  return playerToMove();
}
