// The ways a person moves on the board: drag, click or tap, a typed move, and
// the keyboard. A move goes into the game against the engine or into the
// analysis line, whichever is shown. And the review of the game by the move
// list and the keys, which in analysis asks the engine about the ply shown.
import { COLOR, INPUT_EVENT_TYPE } from 'cm-chessboard/src/Chessboard.js';
import { PROMOTION_DIALOG_RESULT_TYPE } from 'cm-chessboard/src/extensions/promotion-dialog/PromotionDialog.js';
import { $, canMoveOnBoard, rules, shownFen, shownMoves, shownPly, sideName, sounds, state } from './state.js';
import { HINT_ARROW, board } from './board.js';
import { cancelEngine } from './engine.js';
import { afterMove } from './play.js';
import { analyse } from './analysis.js';
import { render, setStatus } from './view.js';

// The keyboard's square, and the piece it has picked up.
const CURSOR_MARKER = { class: 'marker-cursor', slice: 'markerFrame' };
const PICKED_MARKER = { class: 'marker-picked', slice: 'markerSquare' };

// The Chess that a move on the board goes into: in analysis, the line cut
// back to the position shown.
function movingGame() {
  if (state.mode === 'analysis') {
    const keep = shownPly();
    while (state.line.history().length > keep) state.line.undo();
    state.view = null;
    return state.line;
  }
  return state.game;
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
      const gen = state.generation;
      if (moves[0].promotion) {
        const color = here.turn() === 'w' ? COLOR.white : COLOR.black;
        board.state.moveInputProcess.then(() => {
          board.showPromotionDialog(event.squareTo, color, (r) => {
            if (gen !== state.generation) return;
            if (r && r.type === PROMOTION_DIALOG_RESULT_TYPE.pieceSelected) makeMove({ from: event.squareFrom, to: event.squareTo, promotion: r.piece.charAt(1) });
            else render(true);
          });
        });
        return true;
      }
      // Castling and en passant change more than the two squares moved: the
      // board is drawn again from the game once its own move is done.
      board.state.moveInputProcess.then(() => gen === state.generation && makeMove({ from: event.squareFrom, to: event.squareTo }));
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
export function makeMove(wanted) {
  if (!canMoveOnBoard()) return false;
  const chess = movingGame();
  let move;
  try {
    move = chess.move(wanted);
  } catch {
    return false;
  }
  if (state.mode === 'analysis') {
    sounds.forMove(move, chess.inCheck());
    render(true);
    analyse();
    return true;
  }
  cancelEngine(); // a hint or a draw offer's thought
  if (state.clock) state.clock.press(move.color);
  afterMove(move);
  return true;
}

// "Type a move": SAN as chess.js reads it (0-0 for O-O too), or squares.
export function onTypedMove(e) {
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
}

// ---------------------------------------------------------------- keyboard

// The board from the keyboard: the arrows move a frame between squares (up
// is up on the screen, however the board is turned), Enter or space picks
// up the piece there (state.picked) and puts it down on another square (a
// pawn promotes to a queen; typed moves can choose), Escape puts it back.
let cursor = null;

function squareName(sq) {
  const p = rules(shownFen()).get(sq);
  return p ? `${sq}, ${sideName(p.color).toLowerCase()} ${{ p: 'pawn', n: 'knight', b: 'bishop', r: 'rook', q: 'queen', k: 'king' }[p.type]}` : `${sq}, empty`;
}

function showCursor(note = '') {
  board.removeMarkers(CURSOR_MARKER);
  board.removeMarkers(PICKED_MARKER);
  if (state.picked) board.addMarker(PICKED_MARKER, state.picked);
  if (cursor) board.addMarker(CURSOR_MARKER, cursor);
  if (cursor) $('board-text').textContent = `${squareName(cursor)}${state.picked ? `; ${squareName(state.picked)} picked up` : ''}${note}`;
}

function boardKey(e) {
  const white = board.getOrientation() === COLOR.white;
  const d = { ArrowUp: [0, 1], ArrowDown: [0, -1], ArrowLeft: [-1, 0], ArrowRight: [1, 0] }[e.key];
  if (!cursor) cursor = state.player === 'w' ? 'e2' : 'e7';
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
    if (!state.picked) {
      const moves = canMoveOnBoard() ? here.moves({ square: cursor, verbose: true }) : [];
      if (moves.length) {
        state.picked = cursor;
        board.removeLegalMovesMarkers();
        board.addLegalMovesMarkers(moves);
      } else note = ': no move from here';
    } else if (state.picked === cursor) state.picked = null;
    else {
      const move = here.moves({ square: state.picked, verbose: true }).find((m) => m.to === cursor || (m.castle && m.castle.king === cursor));
      const from = state.picked;
      state.picked = null;
      board.removeLegalMovesMarkers();
      if (!move || !makeMove({ from, to: cursor, promotion: move.promotion ? 'q' : undefined })) note = `: ${from} to ${cursor} is no move`;
    }
    if (!state.picked) board.removeLegalMovesMarkers();
    showCursor(note);
  } else if (e.key === 'Escape' && state.picked) {
    state.picked = null;
    board.removeLegalMovesMarkers();
    showCursor();
  }
}

export function enableInput() {
  board.enableMoveInput(onInput);
  $('board').tabIndex = 0;
  $('board').addEventListener('keydown', boardKey);
  $('board').addEventListener('focus', () => {
    if (!cursor) cursor = state.player === 'w' ? 'e2' : 'e7';
    showCursor();
  });
  $('board').addEventListener('blur', () => {
    board.removeMarkers(CURSOR_MARKER);
    board.removeMarkers(PICKED_MARKER);
  });
}

// ---------------------------------------------------------------- review

export function showPly(ply) {
  const n = shownMoves().length;
  const next = Math.max(0, Math.min(n, ply));
  state.view = next === n ? null : next;
  board.removeArrows(HINT_ARROW);
  render(true);
  if (state.mode === 'analysis') analyse();
  else if (state.view !== null) setStatus(`Looking at the game, move ${Math.ceil(next / 2)}: → or End returns`);
  else if (!state.over && state.game.turn() === state.player) setStatus('Your move');
}

export function step(d) {
  showPly(shownPly() + d);
}
