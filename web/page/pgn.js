// The game as text: its PGN (as view.js draws it) copied and downloaded; and
// a position brought in from a FEN or a PGN, to analyse or to play on.
import { readFen, readPgn } from './game.js';
import { isChess960Fen, readChess960Fen } from './chess960.js';
import { $, rulesFor, state } from './state.js';
import { chess960Offered } from './engine.js';
import { pgnText } from './view.js';
import { newGame } from './play.js';
import { enterAnalysis } from './analysis.js';

export function download() {
  const blob = new Blob([pgnText()], { type: 'application/x-chess-pgn' });
  const a = document.createElement('a');
  const d = state.started;
  const stamp = `${d.getFullYear()}${String(d.getMonth() + 1).padStart(2, '0')}${String(d.getDate()).padStart(2, '0')}-${String(d.getHours()).padStart(2, '0')}${String(d.getMinutes()).padStart(2, '0')}`;
  a.href = URL.createObjectURL(blob);
  a.download = `kelvaris-${stamp}.pgn`;
  document.body.append(a);
  a.click();
  a.remove();
  setTimeout(() => URL.revokeObjectURL(a.href), 1000);
}

export async function copy() {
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

export function loadPosition(how) {
  const got = readPositionInput();
  if (!got) return;
  $('position-dialog').close();
  bringIn(got, how);
}

export function bringIn({ start, moves, variant = 'standard' }, how) {
  if (how === 'analyse') enterAnalysis(start, moves, moves.length, variant);
  else {
    const chess = rulesFor(start, variant);
    for (const m of moves) chess.move({ from: m.slice(0, 2), to: m.slice(2, 4), promotion: m[4] });
    newGame({ color: chess.turn(), start, moves, fresh: false, variant });
  }
}
