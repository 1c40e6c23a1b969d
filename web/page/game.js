// What the page says about a game: the end by the rules, the engine's line in
// SAN, its score, the PGN tags. chess.js decides every rule question.
import { Chess, validateFen } from 'chess.js';

export const STANDARD_FEN = 'rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 1';

// The engine's principal variation (UCI moves from fen) in SAN with move
// numbers, up to the first move that is not legal there.
export function pvToSan(fen, pv, rules = (f) => new Chess(f)) {
  const board = rules(fen);
  const out = [];
  for (const uci of pv) {
    const turn = board.turn();
    const number = board.moveNumber();
    let move;
    try {
      move = board.move({ from: uci.slice(0, 2), to: uci.slice(2, 4), promotion: uci[4] });
    } catch {
      break;
    }
    if (turn === 'w') out.push(`${number}. ${move.san}`);
    else out.push(out.length ? move.san : `${number}… ${move.san}`);
  }
  return out.join(' ');
}

// A UCI score (the side to move's) from White's side: "+0.35", "−1.20", "#3"
// (White mates in 3), "#−2" (Black mates in 2).
export function scoreText(score, sideToMove) {
  const sign = sideToMove === 'b' ? -1 : 1;
  if (score.mate !== undefined) {
    const m = score.mate * sign;
    return m > 0 ? `#${m}` : `#−${-m}`;
  }
  const cp = score.cp * sign;
  const text = (Math.abs(cp) / 100).toFixed(2);
  return cp > 0 ? `+${text}` : cp < 0 ? `−${text}` : text;
}

// The end of the game by the rules, or null while it goes on.
export function gameEnd(chess) {
  if (chess.isCheckmate()) {
    const winner = chess.turn() === 'w' ? 'Black' : 'White';
    return { reason: 'checkmate', text: `Checkmate: ${winner} wins`, result: winner === 'White' ? '1-0' : '0-1' };
  }
  if (chess.isStalemate()) return { reason: 'stalemate', text: 'Stalemate: a draw', result: '1/2-1/2' };
  if (chess.isInsufficientMaterial())
    return { reason: 'insufficient material', text: 'Draw: neither side can mate', result: '1/2-1/2' };
  if (chess.isThreefoldRepetition())
    return { reason: 'repetition', text: 'Draw by threefold repetition', result: '1/2-1/2' };
  if (chess.isDrawByFiftyMoves())
    return { reason: 'fifty moves', text: 'Draw by the fifty-move rule', result: '1/2-1/2' };
  return null;
}

function pgnDate(d) {
  return `${d.getFullYear()}.${String(d.getMonth() + 1).padStart(2, '0')}.${String(d.getDate()).padStart(2, '0')}`;
}

// The tags of a game on this page. The engine's own name in its colour's tag
// is what makes the engine learn the game (its book takes games whose White
// or Black begins with "Kelvari"); the person is "Player", never that.
export function gameHeaders({ engine, player, date, result, level }) {
  return [
    ['Event', 'kelvaris in the browser'],
    ['Site', 'browser'],
    ['Date', pgnDate(date)],
    ['Round', '-'],
    ['White', player === 'w' ? 'Player' : engine],
    ['Black', player === 'w' ? engine : 'Player'],
    ['Result', result],
    ['Level', level],
  ];
}

// A whole game (SAN moves from start, a FEN) as PGN text, ending with its
// result; a game from another position carries it in its SetUp and FEN tags.
export function gamePgn(headers, sans, start = STANDARD_FEN) {
  const chess = new Chess(start);
  for (const [k, v] of headers) chess.setHeader(k, v);
  for (const san of sans) chess.move(san);
  return chess.pgn({ maxWidth: 80 });
}

const KING_SQUARES = (chess, color) => chess.findPiece({ type: 'k', color });

// A FEN typed or pasted by a person: { fen } as chess.js writes it, or
// { error } saying what is wrong in words. Missing fields after the board
// are filled in (side to move White, no castling, no en passant).
export function readFen(text) {
  const fields = String(text).trim().split(/\s+/);
  if (!fields[0]) return { error: 'The FEN is empty.' };
  const defaults = ['', 'w', '-', '-', '0', '1'];
  while (fields.length < 6) fields.push(defaults[fields.length]);
  // Castling rights without their king and rook at home are dropped, as the
  // engine drops them, so that the page and the engine play the same game.
  const homes = { K: ['e1', 'h1', 'w'], Q: ['e1', 'a1', 'w'], k: ['e8', 'h8', 'b'], q: ['e8', 'a8', 'b'] };
  const placed = new Chess();
  placed.load(`${fields[0]} w - - 0 1`, { skipValidation: true });
  const at = (sq, type, color) => {
    const p = placed.get(sq);
    return p && p.type === type && p.color === color;
  };
  const rights = [...'KQkq'].filter((f) => fields[2].includes(f) && at(homes[f][0], 'k', homes[f][2]) && at(homes[f][1], 'r', homes[f][2]));
  fields[2] = rights.join('') || '-';
  const fen = fields.slice(0, 6).join(' ');
  const check = validateFen(fen);
  if (!check.ok) return { error: `Not a position: ${check.error.replace(/^Invalid FEN: /, '')}` };
  const chess = new Chess(fen);
  for (const color of ['w', 'b']) {
    const n = KING_SQUARES(chess, color).length;
    if (n !== 1) return { error: `${color === 'w' ? 'White' : 'Black'} must have one king, not ${n}.` };
  }
  const rank = fields[0].split('/');
  if (/p/i.test(rank[0]) || /p/i.test(rank[7])) return { error: 'A pawn cannot stand on the first or last rank.' };
  const waiting = chess.turn() === 'w' ? 'b' : 'w';
  if (chess.isAttacked(KING_SQUARES(chess, waiting)[0], chess.turn()))
    return { error: `The side not to move (${waiting === 'w' ? 'White' : 'Black'}) is in check.` };
  return { fen: chess.fen() };
}

// A PGN pasted or opened by a person (its first game): { start, moves } with
// the start FEN and the moves as UCI, or { error }.
export function readPgn(text) {
  const chess = new Chess();
  if (!String(text).trim()) return { error: 'The PGN is empty.' };
  try {
    chess.loadPgn(String(text));
  } catch (e) {
    const message = String(e.message || e);
    const found = /but (.*) found/.exec(message);
    const move = /Invalid move in PGN: (.*)/i.exec(message);
    if (move) return { error: `Not a game: ${move[1]} is not a legal move there.` };
    return { error: found ? `Not a game: cannot read it at ${found[1]}.` : `Not a game: ${message}` };
  }
  const moves = chess.history({ verbose: true });
  const start = moves.length ? moves[0].before : chess.fen();
  const check = readFen(start);
  if (check.error) return check;
  return { start: check.fen, moves: moves.map(uciOf), headers: chess.getHeaders() };
}

export function uciOf(move) {
  return move.from + move.to + (move.promotion || '');
}

// Whether side has men enough to mate at all, as sites judge a flag: a lone
// king, or a king and one knight or bishop, cannot.
export function canMate(chess, side) {
  const men = chess
    .board()
    .flat()
    .filter((p) => p && p.color === side && p.type !== 'k');
  return !(men.length === 0 || (men.length === 1 && (men[0].type === 'n' || men[0].type === 'b')));
}

// The engine's answer to a draw offer, from its score (its own side's view)
// and the plies played: it takes a draw when it stands worse, or when the
// game is level after move 30.
export function acceptsDraw(score, plies) {
  if (!score) return false;
  if (score.mate !== undefined) return score.mate < 0;
  return score.cp <= -50 || (plies >= 60 && Math.abs(score.cp) <= 20);
}

// White's share of the evaluation bar, 0 to 1, for a score of the side to
// move: even is a half, a pawn about 0.6, a mate all or nothing.
export function whiteShare(score, sideToMove) {
  const sign = sideToMove === 'b' ? -1 : 1;
  if (score.mate !== undefined) return score.mate * sign > 0 || (score.mate === 0 && sign < 0) ? 1 : 0;
  return 1 / (1 + Math.exp(-0.004 * score.cp * sign));
}
