// The analysis board and what the engine thinks: the line the person moves
// both sides of while the engine searches without end, its lines (MultiPV),
// the evaluation bar and the best move's arrow; and, in play, the engine's
// depth and line as it thinks.
import { isMainLine } from './uci.js';
import { pvToSan, scoreText, gameEnd, whiteShare } from './game.js';
import { $, rules, rulesFor, shownFen, shownPly, sideName, state } from './state.js';
import { analysisOptions, applyOptions, cancelEngine, engine, ensureEngine, gameMoves } from './engine.js';
import { BEST_ARROW, board } from './board.js';
import { render, setState, setStatus } from './view.js';

export function enterAnalysis(start = state.gameStart, moves = gameMoves(state.game), at = null, variant = state.gameVariant) {
  cancelEngine();
  state.generation++;
  const ply = at === null ? (state.mode === 'play' ? shownPly() : null) : at;
  if (state.clock && state.mode === 'play' && !state.over) state.clock.stop();
  state.mode = 'analysis';
  state.lineStart = start;
  state.lineVariant = variant;
  state.line = rulesFor(start, variant);
  for (const m of moves) state.line.move({ from: m.slice(0, 2), to: m.slice(2, 4), promotion: m[4] });
  state.view = ply === null || ply >= moves.length ? null : ply;
  setState('analysing');
  render(false);
  analyse();
}

export async function analyse() {
  if (state.mode !== 'analysis') return;
  cancelEngine();
  const mine = ++state.token;
  state.lines = [];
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
  if (mine !== state.token || state.mode !== 'analysis') return;
  applyOptions(analysisOptions(state.multipv));
  const moves = gameMoves(state.line).slice(0, shownPly());
  await engine.search(state.lineStart, moves, 'infinite', (info) => {
    if (mine !== state.token || !info.pv || info.depth === undefined || info.score === undefined) return;
    // Lines cut short (bounds) keep the last whole iteration's line.
    if (info.score.bound) return;
    state.lines[(info.multipv || 1) - 1] = info;
    showLines(fen);
  });
}

function showLines(fen) {
  const list = $('lines');
  list.textContent = '';
  board.removeArrows(BEST_ARROW);
  if (!fen || !state.lines.length) {
    $('engine-stats').textContent = state.mode === 'analysis' ? 'thinking…' : '';
    $('engine-pv').textContent = '';
    return;
  }
  const side = fen.split(' ')[1];
  const first = state.lines[0];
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
  for (const info of state.lines) {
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

export function showEngine(info, fen) {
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

export function showBook(move) {
  $('engine-stats').textContent = 'book';
  $('engine-pv').textContent = `${move.san}, as in a game it learnt`;
}
