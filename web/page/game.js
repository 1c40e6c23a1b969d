// What the page says about a game: the end by the rules, the engine's line in
// SAN, its score, the PGN tags. chess.js decides every rule question.
import { Chess } from 'chess.js';

// The engine's principal variation (UCI moves from fen) in SAN with move
// numbers, up to the first move that is not legal there.
export function pvToSan(fen, pv) {
  const board = new Chess(fen);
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

// A whole game (SAN moves) as PGN text, ending with its result.
export function gamePgn(headers, sans) {
  const chess = new Chess();
  for (const [k, v] of headers) chess.setHeader(k, v);
  for (const san of sans) chess.move(san);
  return chess.pgn({ maxWidth: 80 });
}
