// The page drawn from the state: the board's position and markers, the move
// list, the game's PGN, the players' names and clocks, the buttons, the
// status line; and the question a person confirms. It imports nothing above
// the state, the board and the engine, so that every part of the page can
// draw with it.
import { COLOR } from 'cm-chessboard/src/Chessboard.js';
import { LEVELS } from './levels.js';
import { gameHeaders, gamePgn, uciOf } from './game.js';
import { clockText } from './clock.js';
import { chess960Pgn } from './chess960.js';
import { $, canMoveOnBoard, fenAt, other, playerToMove, rules, shownGame, shownMoves, shownPly, shownStart, sideName, state } from './state.js';
import { CHECK_MARKER, LAST_MARKER, board } from './board.js';
import { engine } from './engine.js';

export function setState(s) {
  document.body.dataset.state = s;
}

export function setStatus(text) {
  $('status').textContent = text;
}

// Draws the board, the markers, the moves, the clocks and the buttons as the
// state has them.
export function render(animated) {
  document.body.dataset.mode = state.mode;
  const history = shownMoves();
  const ply = shownPly();
  const fen = fenAt(ply);
  if (board.getPosition() !== fen.split(' ')[0]) board.setPosition(fen, animated);
  board.removeMarkers(LAST_MARKER);
  board.removeMarkers(CHECK_MARKER);
  const last = ply ? history[ply - 1] : null;
  if (last) {
    board.addMarker(LAST_MARKER, last.from);
    board.addMarker(LAST_MARKER, last.to);
  }
  const here = rules(fen);
  if (here.inCheck()) board.addMarker(CHECK_MARKER, here.findPiece({ type: 'k', color: here.turn() })[0]);
  $('board').dataset.fen = fen;
  $('board').dataset.check = here.inCheck() ? 'yes' : '';
  $('board-text').textContent = last ? `${last.color === 'w' ? 'White' : 'Black'} played ${last.san}.` : '';
  showMoves(history, ply);
  showPlayers();
  showClocks();
  $('pgn').value = pgnText();
  const playing = state.mode === 'play';
  $('play-controls').hidden = !playing;
  $('analysis-controls').hidden = playing;
  $('lines').hidden = playing;
  $('evalbar').hidden = playing;
  $('takeback').disabled = !state.game.history().length || (state.over && state.over.reason === 'time');
  $('resign').disabled = !!state.over || !state.game.history().length;
  $('draw').disabled = !!state.over || state.drawOffer || !state.game.history().length || state.game.history().length - state.drawDeclinedAt < 2;
  $('hint').disabled = !playerToMove();
  $('first').disabled = ply === 0;
  $('prev').disabled = ply === 0;
  $('next').disabled = ply === history.length;
  $('last').disabled = ply === history.length;
  $('move-input').disabled = !canMoveOnBoard();
}

function showMoves(history, ply) {
  const list = $('moves');
  list.textContent = '';
  const startTurn = rules(shownStart()).turn();
  const startNumber = rules(shownStart()).moveNumber();
  // Black to move first: the first row holds only Black's move.
  const offset = startTurn === 'b' ? 1 : 0;
  let li = null;
  history.forEach((m, i) => {
    const slot = i + offset;
    if (!li || slot % 2 === 0) {
      li = document.createElement('li');
      const num = document.createElement('span');
      num.className = 'num';
      num.textContent = `${startNumber + Math.floor(slot / 2)}.`;
      li.append(num);
      if (slot % 2 === 1) li.append(Object.assign(document.createElement('span'), { className: 'gap', textContent: '…' }));
      list.append(li);
    }
    const b = document.createElement('button');
    b.type = 'button';
    b.className = 'move';
    b.textContent = m.san;
    b.dataset.uci = uciOf(m);
    b.dataset.ply = String(i + 1);
    const number = startNumber + Math.floor(slot / 2);
    b.setAttribute('aria-label', `${number}${m.color === 'w' ? '.' : '…'} ${m.san}`);
    if (i + 1 === ply) b.setAttribute('aria-current', 'step');
    li.append(b);
  });
  scrollMoves();
}

// The list scrolls itself (never the page) to keep the shown move in view:
// at the right end of the phone's strip, in the middle of the column.
export function scrollMoves() {
  const list = $('moves');
  const current = list.querySelector('[aria-current="step"]');
  if (current) {
    list.scrollLeft = current.offsetLeft + current.offsetWidth - list.clientWidth + 4;
    list.scrollTop = current.offsetTop - (list.clientHeight - current.offsetHeight) / 2;
  } else {
    list.scrollLeft = 0;
    list.scrollTop = 0;
  }
}

export function showPlayers() {
  const bottom = board.getOrientation() === COLOR.white ? 'w' : 'b';
  document.body.classList.toggle('flipped', bottom === 'b');
  const names = state.mode === 'analysis' ? { w: 'White', b: 'Black' } : { [state.player]: 'You', [other(state.player)]: `kelvaris · ${LEVELS[state.level].name}` };
  $('name-bottom').textContent = names[bottom];
  $('name-top').textContent = names[other(bottom)];
  $('bar-bottom').dataset.side = bottom;
  $('bar-top').dataset.side = other(bottom);
}

export function showClocks() {
  const bottom = board.getOrientation() === COLOR.white ? 'w' : 'b';
  for (const [id, side] of [
    ['clock-bottom', bottom],
    ['clock-top', other(bottom)],
  ]) {
    const el = $(id);
    if (!state.clock || state.mode === 'analysis') {
      el.hidden = true;
      continue;
    }
    el.hidden = false;
    const ms = state.clock.remaining(side);
    el.textContent = clockText(ms);
    el.dataset.ms = String(Math.round(ms));
    el.setAttribute('aria-label', `${sideName(side)}'s clock`);
    el.classList.toggle('running', state.clock.running === side && !state.over);
    el.classList.toggle('low', ms < 10000);
  }
}

// The PGN of what is shown: the box under the board holds it, Copy and the
// download take it, and a finished game is learnt from it.
export function pgnText() {
  const name = (engine && engine.name) || 'Kelvaris';
  const chess = shownGame();
  if (state.mode === 'analysis' && state.lineVariant === '960') return chess960Pgn([['Event', 'Analysis'], ['Result', '*']], chess, state.lineStart) + '\n';
  if (state.mode === 'analysis') return gamePgn([['Event', 'Analysis'], ['Result', '*']], chess.history(), state.lineStart) + '\n';
  const headers = gameHeaders({ engine: name, player: state.player, date: state.started, result: state.over ? state.over.result : '*', level: LEVELS[state.level].name });
  if (state.clock) headers.push(['TimeControl', `${Math.round(state.tc.minutes * 60)}${state.tc.increment ? `+${state.tc.increment}` : ''}`]);
  if (state.gameVariant === '960') return chess960Pgn(headers, state.game, state.gameStart) + '\n';
  return gamePgn(headers, state.game.history(), state.gameStart) + '\n';
}

export function showLearnt(n) {
  $('learnt').textContent = n === 1 ? 'It has learnt from 1 game.' : `It has learnt from ${n} games.`;
  $('learnt').dataset.count = String(n);
}

export function confirmDialog(text) {
  const dialog = $('confirm-dialog');
  $('confirm-text').textContent = text;
  return new Promise((resolve) => {
    dialog.addEventListener('close', () => resolve(dialog.returnValue === 'yes'), { once: true });
    dialog.returnValue = '';
    dialog.showModal();
    $('confirm-no').focus();
  });
}
