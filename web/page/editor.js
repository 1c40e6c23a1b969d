// The set-up editor: a board of 64 buttons and a palette of pieces. A person
// picks a piece and taps squares, or drags pieces on, around and off the
// board; the keys move between squares (arrows) and put or take a piece
// (Enter or space). It keeps only where the men stand; the side to move and
// the castling rights are the dialog's.

const PIECES = ['wk', 'wq', 'wr', 'wb', 'wn', 'wp', 'bk', 'bq', 'br', 'bb', 'bn', 'bp'];
const NAMES = { k: 'king', q: 'queen', r: 'rook', b: 'bishop', n: 'knight', p: 'pawn' };
const FILES = 'abcdefgh';
export const ERASER = 'x';

export function pieceName(piece) {
  return `${piece[0] === 'w' ? 'white' : 'black'} ${NAMES[piece[1]]}`;
}

function pieceSvg(piece) {
  const ns = 'http://www.w3.org/2000/svg';
  const svg = document.createElementNS(ns, 'svg');
  svg.setAttribute('viewBox', '0 0 40 40');
  svg.setAttribute('aria-hidden', 'true');
  const use = document.createElementNS(ns, 'use');
  use.setAttribute('href', `pieces.svg#${piece}`);
  svg.append(use);
  return svg;
}

// The board part of a FEN -> { square: 'wk', ... }.
export function readPlacement(placement) {
  const men = {};
  placement.split('/').forEach((row, i) => {
    let file = 0;
    for (const c of row) {
      if (/\d/.test(c)) file += Number(c);
      else {
        men[FILES[file] + (8 - i)] = (c === c.toUpperCase() ? 'w' : 'b') + c.toLowerCase();
        file++;
      }
    }
  });
  return men;
}

export function writePlacement(men) {
  const rows = [];
  for (let rank = 8; rank >= 1; rank--) {
    let row = '';
    let empty = 0;
    for (const f of FILES) {
      const p = men[f + rank];
      if (!p) {
        empty++;
        continue;
      }
      if (empty) row += empty;
      empty = 0;
      row += p[0] === 'w' ? p[1].toUpperCase() : p[1];
    }
    rows.push(row + (empty || ''));
  }
  return rows.join('/');
}

export class Editor {
  constructor(boardEl, paletteEl, onChange) {
    this.boardEl = boardEl;
    this.paletteEl = paletteEl;
    this.onChange = onChange;
    this.men = {};
    this.tool = 'wp';
    this.drag = null;
    this.squares = {};
    this.buildPalette();
    this.buildBoard();
  }

  buildPalette() {
    this.toolButtons = {};
    for (const tool of [...PIECES, ERASER]) {
      const b = document.createElement('button');
      b.type = 'button';
      b.className = 'tool';
      b.dataset.tool = tool;
      if (tool === ERASER) {
        b.textContent = '✕';
        b.setAttribute('aria-label', 'Take pieces off');
      } else {
        b.append(pieceSvg(tool));
        b.setAttribute('aria-label', pieceName(tool));
      }
      b.addEventListener('click', () => this.choose(tool));
      b.addEventListener('pointerdown', (e) => tool !== ERASER && this.startDrag(e, { piece: tool, from: null }));
      this.paletteEl.append(b);
      this.toolButtons[tool] = b;
    }
    this.choose(this.tool);
  }

  buildBoard() {
    for (let rank = 8; rank >= 1; rank--) {
      const row = document.createElement('div');
      row.setAttribute('role', 'row');
      row.className = 'editor-row';
      for (let f = 0; f < 8; f++) {
        const sq = FILES[f] + rank;
        const b = document.createElement('button');
        b.type = 'button';
        // a1 is a dark square.
        b.className = `editor-square ${(f + rank) % 2 ? 'dark' : 'light'}`;
        b.dataset.square = sq;
        if (f === 0) b.dataset.rank = String(rank);
        if (rank === 1) b.dataset.file = FILES[f];
        b.setAttribute('role', 'gridcell');
        b.tabIndex = sq === 'a1' ? 0 : -1;
        b.addEventListener('click', () => {
          if (this.dragged) {
            this.dragged = false;
            return;
          }
          this.tap(sq);
        });
        b.addEventListener('keydown', (e) => this.key(e, f, rank));
        b.addEventListener('pointerdown', (e) => {
          if (this.men[sq]) this.startDrag(e, { piece: this.men[sq], from: sq });
        });
        row.append(b);
        this.squares[sq] = b;
      }
      this.boardEl.append(row);
    }
  }

  choose(tool) {
    this.tool = tool;
    for (const [t, b] of Object.entries(this.toolButtons)) b.setAttribute('aria-pressed', String(t === tool));
  }

  // A tap puts the chosen piece, or takes off the one that is there already.
  tap(sq) {
    if (this.tool === ERASER || this.men[sq] === this.tool) delete this.men[sq];
    else this.men[sq] = this.tool;
    this.changed();
  }

  key(e, f, rank) {
    const moves = { ArrowLeft: [-1, 0], ArrowRight: [1, 0], ArrowUp: [0, 1], ArrowDown: [0, -1] };
    const d = moves[e.key];
    if (!d) return;
    e.preventDefault();
    const nf = Math.min(7, Math.max(0, f + d[0]));
    const nr = Math.min(8, Math.max(1, rank + d[1]));
    const next = this.squares[FILES[nf] + nr];
    for (const b of Object.values(this.squares)) b.tabIndex = -1;
    next.tabIndex = 0;
    next.focus();
  }

  startDrag(e, what) {
    if (e.button !== undefined && e.button !== 0) return;
    const start = { x: e.clientX, y: e.clientY };
    let ghost = null;
    const move = (ev) => {
      if (!ghost && Math.hypot(ev.clientX - start.x, ev.clientY - start.y) < 6) return;
      if (!ghost) {
        ghost = pieceSvg(what.piece);
        ghost.classList.add('editor-ghost');
        document.body.append(ghost);
      }
      ghost.style.left = `${ev.clientX}px`;
      ghost.style.top = `${ev.clientY}px`;
    };
    const up = (ev) => {
      window.removeEventListener('pointermove', move);
      window.removeEventListener('pointerup', up);
      window.removeEventListener('pointercancel', up);
      if (!ghost) return; // a tap: the click handler does it
      ghost.remove();
      const target = document.elementFromPoint(ev.clientX, ev.clientY);
      const cell = target && target.closest('.editor-square');
      if (what.from) delete this.men[what.from];
      if (cell) this.men[cell.dataset.square] = what.piece;
      // The click that follows a drag is not a tap.
      this.dragged = true;
      setTimeout(() => (this.dragged = false), 0);
      this.changed();
    };
    window.addEventListener('pointermove', move);
    window.addEventListener('pointerup', up);
    window.addEventListener('pointercancel', up);
    e.preventDefault();
  }

  setPlacement(placement) {
    this.men = readPlacement(placement);
    this.changed();
  }

  placement() {
    return writePlacement(this.men);
  }

  changed() {
    for (const [sq, b] of Object.entries(this.squares)) {
      const p = this.men[sq];
      b.textContent = '';
      if (p) b.append(pieceSvg(p));
      b.setAttribute('aria-label', p ? `${sq}, ${pieceName(p)}` : `${sq}, empty`);
    }
    if (this.onChange) this.onChange();
  }
}
