// Chess960 for the page: its start positions by their standard numbers, and a
// game with its castling (a king and a rook on any files, the king ending on
// g or c and the rook on f or d, written in UCI as the king taking its own
// rook). chess.js plays every other move: the game keeps a chess.js board
// without castling rights and adds castling itself, so it keeps its own
// record of the positions (for take-back and repetition).
import { Chess } from 'chess.js';
import { readFen } from './game.js';

const FILES = 'abcdefgh';
// The knights' squares among the five left, by the number's last digit.
const KNIGHTS = [
  [0, 1],
  [0, 2],
  [0, 3],
  [0, 4],
  [1, 2],
  [1, 3],
  [1, 4],
  [2, 3],
  [2, 4],
  [3, 4],
];

// White's back rank of start position n (0 to 959; 518 is the usual one).
export function chess960Rank(n) {
  const rank = Array(8).fill('');
  const free = () => rank.map((p, i) => (p ? -1 : i)).filter((i) => i >= 0);
  rank[(n % 4) * 2 + 1] = 'B';
  n = Math.floor(n / 4);
  rank[(n % 4) * 2] = 'B';
  n = Math.floor(n / 4);
  rank[free()[n % 6]] = 'Q';
  n = Math.floor(n / 6);
  const [a, b] = KNIGHTS[n];
  const left = free();
  rank[left[a]] = 'N';
  rank[left[b]] = 'N';
  const [r1, k, r2] = free();
  rank[r1] = 'R';
  rank[k] = 'K';
  rank[r2] = 'R';
  return rank.join('');
}

// Start position n as a FEN with Shredder castling rights (the rooks' files).
export function chess960Fen(n) {
  const white = chess960Rank(n);
  const rooks = [...white].map((p, i) => (p === 'R' ? FILES[i] : '')).filter(Boolean);
  const rights = rooks.reverse().join('');
  return `${white.toLowerCase()}/pppppppp/8/8/8/8/PPPPPPPP/${white} w ${rights.toUpperCase()}${rights} - 0 1`;
}

const other = (c) => (c === 'w' ? 'b' : 'w');

// Castling rights as Shredder-FEN or X-FEN letters -> { w: ['h', 'a'], b: [...] }
// (the rooks' files); K and Q name the outermost rook on that side.
function readRights(field, placement) {
  const rights = { w: [], b: [] };
  if (field === '-') return rights;
  const rows = placement.split('/');
  const rankOf = (row) => {
    const out = [];
    for (const c of row) {
      if (/\d/.test(c)) for (let i = 0; i < Number(c); i++) out.push('');
      else out.push(c);
    }
    return out;
  };
  const back = { w: rankOf(rows[7]), b: rankOf(rows[0]) };
  for (const letter of field) {
    const color = letter === letter.toUpperCase() ? 'w' : 'b';
    const rook = color === 'w' ? 'R' : 'r';
    const king = back[color].indexOf(color === 'w' ? 'K' : 'k');
    const l = letter.toLowerCase();
    let file = -1;
    if (l === 'k') for (let f = 7; f > king && file < 0; f--) if (back[color][f] === rook) file = f;
    if (l === 'q') for (let f = 0; f < king && file < 0; f++) if (back[color][f] === rook) file = f;
    if (/[a-h]/.test(l) && back[color][FILES.indexOf(l)] === rook) file = FILES.indexOf(l);
    if (king >= 0 && file >= 0 && !rights[color].includes(FILES[file])) rights[color].push(FILES[file]);
  }
  return rights;
}

function writeRights(rights) {
  const text = rights.w.map((f) => f.toUpperCase()).join('') + rights.b.join('');
  return text || '-';
}

function uciOfMove(m) {
  return m.from + m.to + (m.promotion || '');
}

export class Chess960Game {
  constructor(fen) {
    this.frames = [];
    this.moved = [];
    this.set(fen);
  }

  set(fen) {
    const f = fen.trim().split(/\s+/);
    this.rights = readRights(f[2] || '-', f[0]);
    this.board960 = new Chess(`${f[0]} ${f[1] || 'w'} - ${f[3] || '-'} ${f[4] || '0'} ${f[5] || '1'}`);
  }

  fen() {
    const f = this.board960.fen().split(' ');
    f[2] = writeRights(this.rights);
    return f.join(' ');
  }

  // What a repetition compares: the men, the side to move, the rights and
  // the en-passant square.
  key() {
    return this.fen().split(' ').slice(0, 4).join(' ');
  }

  turn() {
    return this.board960.turn();
  }

  moveNumber() {
    return this.board960.moveNumber();
  }

  inCheck() {
    return this.board960.inCheck();
  }

  isCheck() {
    return this.inCheck();
  }

  get(sq) {
    return this.board960.get(sq);
  }

  findPiece(p) {
    return this.board960.findPiece(p);
  }

  board() {
    return this.board960.board();
  }

  isAttacked(sq, by) {
    return this.board960.isAttacked(sq, by);
  }

  isInsufficientMaterial() {
    return this.board960.isInsufficientMaterial();
  }

  // The castlings of the side to move, as move objects: from the king's
  // square to its rook's.
  castlings() {
    const color = this.turn();
    if (this.inCheck()) return [];
    const rank = color === 'w' ? '1' : '8';
    const [king] = this.findPiece({ type: 'k', color });
    if (!king || king[1] !== rank) return [];
    const kf = FILES.indexOf(king[0]);
    const out = [];
    for (const rookFile of this.rights[color]) {
      const rf = FILES.indexOf(rookFile);
      const rook = rookFile + rank;
      const piece = this.get(rook);
      if (!piece || piece.type !== 'r' || piece.color !== color) continue;
      const short = rf > kf;
      const kd = short ? 6 : 2;
      const rd = short ? 5 : 3;
      const span = (a, b) => {
        const squares = [];
        for (let f = Math.min(a, b); f <= Math.max(a, b); f++) squares.push(FILES[f] + rank);
        return squares;
      };
      const clear = [...span(kf, kd), ...span(rf, rd)].every((sq) => sq === king || sq === rook || !this.get(sq));
      if (!clear) continue;
      // The king's path is tested with king and rook off the board: a rook
      // that leaves can open a line onto the king's new square.
      const bare = new Chess();
      bare.load(this.board960.fen(), { skipValidation: true });
      bare.remove(king);
      bare.remove(rook);
      if (span(kf, kd).some((sq) => bare.isAttacked(sq, other(color)))) continue;
      out.push({ color, piece: 'k', from: king, to: rook, castle: { king: FILES[kd] + rank, rook: FILES[rd] + rank }, flags: short ? 'k' : 'q', san: short ? 'O-O' : 'O-O-O' });
    }
    return out;
  }

  moves({ square, verbose } = {}) {
    const plain = this.board960.moves({ verbose: true }).map((m) => ({
      color: m.color,
      piece: m.piece,
      from: m.from,
      to: m.to,
      san: m.san,
      flags: m.flags,
      captured: m.captured,
      promotion: m.promotion,
    }));
    const all = [...plain, ...this.castlings().map((m) => ({ ...m, san: m.san + this.checkSuffix(m) }))].filter((m) => !square || m.from === square);
    return verbose ? all : all.map((m) => m.san);
  }

  checkSuffix(castle) {
    const copy = new Chess960Game(this.fen());
    copy.play(castle);
    if (!copy.inCheck()) return '';
    return copy.moves().length ? '+' : '#';
  }

  // Plays a castling move object on the board, by hand.
  play(castle) {
    const color = this.turn();
    const f = this.board960.fen().split(' ');
    const b = new Chess();
    b.load(this.board960.fen(), { skipValidation: true });
    b.remove(castle.from);
    b.remove(castle.to);
    b.put({ type: 'k', color }, castle.castle.king);
    b.put({ type: 'r', color }, castle.castle.rook);
    const placement = b.fen().split(' ')[0];
    const full = Number(f[5]) + (color === 'b' ? 1 : 0);
    this.board960 = new Chess(`${placement} ${other(color)} - - ${Number(f[4]) + 1} ${full}`);
    this.rights[color] = [];
  }

  // A move as chess.js takes one: SAN, or { from, to, promotion }; castling
  // as the king to its rook's square, or to its own square when that is no
  // other king move. Throws on a move that is not legal, as chess.js does.
  move(wanted) {
    const legal = this.moves({ verbose: true });
    let m;
    if (typeof wanted === 'string') {
      const bare = (s) => s.replace(/[+#!?]/g, '').replace(/0/g, 'O');
      m = legal.find((x) => bare(x.san) === bare(wanted)) || legal.find((x) => uciOfMove(x) === wanted);
    } else {
      const promo = wanted.promotion || undefined;
      m =
        legal.find((x) => x.from === wanted.from && x.to === wanted.to && (x.promotion || undefined) === (x.promotion ? promo || 'q' : undefined)) ||
        legal.find((x) => x.castle && x.from === wanted.from && x.castle.king === wanted.to);
    }
    if (!m) throw new Error(`Invalid move: ${typeof wanted === 'string' ? wanted : JSON.stringify(wanted)}`);
    const before = this.fen();
    this.frames.push(before);
    const color = this.turn();
    if (m.castle) this.play(m);
    else {
      this.board960.move({ from: m.from, to: m.to, promotion: m.promotion });
      const rank = color === 'w' ? '1' : '8';
      const theirs = color === 'w' ? '8' : '1';
      if (m.piece === 'k') this.rights[color] = [];
      if (m.piece === 'r' && m.from[1] === rank) this.rights[color] = this.rights[color].filter((f) => f !== m.from[0]);
      if (m.captured && m.to[1] === theirs) this.rights[other(color)] = this.rights[other(color)].filter((f) => f !== m.to[0]);
    }
    const done = { ...m, before, after: this.fen() };
    if (m.castle) done.san = m.san;
    this.moved.push(done);
    return done;
  }

  undo() {
    if (!this.moved.length) return null;
    const m = this.moved.pop();
    this.set(this.frames.pop());
    return m;
  }

  history({ verbose } = {}) {
    return verbose ? this.moved.slice() : this.moved.map((m) => m.san);
  }

  isCheckmate() {
    return this.inCheck() && this.moves().length === 0;
  }

  isStalemate() {
    return !this.inCheck() && this.moves().length === 0;
  }

  isThreefoldRepetition() {
    const now = this.key();
    const keys = [...this.frames.map((f) => f.split(' ').slice(0, 4).join(' ')), now];
    return keys.filter((k) => k === now).length >= 3;
  }

  isDrawByFiftyMoves() {
    return Number(this.board960.fen().split(' ')[4]) >= 100 && !this.isCheckmate();
  }

  isDraw() {
    return this.isStalemate() || this.isInsufficientMaterial() || this.isThreefoldRepetition() || this.isDrawByFiftyMoves();
  }

  isGameOver() {
    return this.isCheckmate() || this.isDraw();
  }
}

// A Chess960 game as PGN: its start in the FEN tag, castling as O-O.
export function chess960Pgn(headers, game, start) {
  const tags = [...headers, ['Variant', 'Chess960'], ['SetUp', '1'], ['FEN', start]];
  const result = (headers.find(([k]) => k === 'Result') || [null, '*'])[1];
  const words = [];
  const first = new Chess960Game(start);
  let number = first.moveNumber();
  let turn = first.turn();
  game.history({ verbose: true }).forEach((m, i) => {
    if (turn === 'w') words.push(`${number}.`);
    else if (i === 0) words.push(`${number}...`);
    words.push(m.san);
    if (turn === 'b') number++;
    turn = other(turn);
  });
  words.push(result);
  const lines = [];
  let line = '';
  for (const w of words) {
    if (line && line.length + 1 + w.length > 80) {
      lines.push(line);
      line = w;
    } else line = line ? `${line} ${w}` : w;
  }
  lines.push(line);
  return `${tags.map(([k, v]) => `[${k} "${v}"]`).join('\n')}\n\n${lines.join('\n')}`;
}

// Whether a FEN's castling field names rooks by their files (Shredder-FEN),
// as only Chess960 positions need.
export function isChess960Fen(text) {
  const castling = String(text).trim().split(/\s+/)[2] || '-';
  return /[a-hA-H]/.test(castling);
}

// A Chess960 FEN as a person gives it: { fen } with the rights that have
// their king and rook, or { error }.
export function readChess960Fen(text) {
  const f = String(text).trim().split(/\s+/);
  const castling = f[2] || '-';
  const plain = readFen([f[0], f[1] || 'w', '-', ...f.slice(3)].join(' '));
  if (plain.error) return plain;
  const p = plain.fen.split(' ');
  p[2] = castling;
  return { fen: new Chess960Game(p.join(' ')).fen() };
}
