// The page: a person plays kelvaris, which runs in a Web Worker next to it,
// or analyses a position with it. chess.js keeps the games and their rules
// (legal moves, SAN, the end of the game, PGN); the engine is asked for its
// moves and its lines over UCI. This file wires the page's controls to the
// modules that do the work and starts the first game.
import { COLOR } from 'cm-chessboard/src/Chessboard.js';
import { LEVELS } from './levels.js';
import { STANDARD_FEN } from './game.js';
import { $, settings, sounds, state, store } from './state.js';
import { board } from './board.js';
import { onStarted } from './engine.js';
import { enableInput, onTypedMove, showPly, step } from './input.js';
import { hint, leaveAnalysis, newGame, offerDraw, resign, takeBack, tick } from './play.js';
import { analyse, enterAnalysis } from './analysis.js';
import { scrollMoves, setState, setStatus, showClocks, showLearnt, showPlayers } from './view.js';
import { copy, download, loadPosition } from './pgn.js';
import {
  buildTimeChoices,
  editor,
  editorDone,
  editorFen,
  openEditor,
  openNewDialog,
  showLevelText,
  startChosenGame,
} from './dialogs.js';

onStarted((learnt) => {
  showLearnt(learnt);
  showLevelText();
});
setInterval(tick, 100);
$('new-dialog').addEventListener('close', startChosenGame);
for (const [i, l] of LEVELS.entries()) {
  const o = document.createElement('option');
  o.value = String(i);
  o.textContent = `${i + 1} · ${l.name}`;
  $('level').append(o);
}
$('level').value = String(state.level);
$('level').addEventListener('change', showLevelText);
buildTimeChoices();
$('new').addEventListener('click', () => openNewDialog(false));
$('takeback').addEventListener('click', takeBack);
$('draw').addEventListener('click', offerDraw);
$('resign').addEventListener('click', resign);
$('hint').addEventListener('click', hint);
$('analyse').addEventListener('click', () => enterAnalysis());
$('back').addEventListener('click', leaveAnalysis);
$('play-here').addEventListener('click', () => openNewDialog(true));
$('multipv').value = String(state.multipv);
$('multipv').addEventListener('change', () => {
  state.multipv = Number($('multipv').value);
  settings.set('multipv', state.multipv);
  analyse();
});
$('flip').addEventListener('click', async () => {
  await board.setOrientation(board.getOrientation() === COLOR.white ? COLOR.black : COLOR.white, true);
  showPlayers();
  showClocks();
});
$('copy').addEventListener('click', copy);
$('download').addEventListener('click', download);
$('forget').addEventListener('click', async () => {
  await store.clear();
  showLearnt(0);
  // The running engine keeps its book until its next start, at a new game.
});
$('sound').checked = sounds.enabled;
$('sound').addEventListener('change', () => {
  sounds.enabled = $('sound').checked;
  settings.set('sound', sounds.enabled ? 'on' : 'off');
  sounds.play('move');
});
window.addEventListener('resize', scrollMoves);
$('first').addEventListener('click', () => showPly(0));
$('prev').addEventListener('click', () => step(-1));
$('next').addEventListener('click', () => step(1));
$('last').addEventListener('click', () => showPly(Infinity));
$('moves').addEventListener('click', (e) => {
  const b = e.target.closest('button.move');
  if (b) showPly(Number(b.dataset.ply));
});
document.addEventListener('keydown', (e) => {
  if (e.defaultPrevented || e.altKey || e.ctrlKey || e.metaKey) return;
  if (e.target.closest('input, textarea, select, dialog, .editor, #board')) return;
  const keys = { ArrowLeft: () => step(-1), ArrowRight: () => step(1), Home: () => showPly(0), End: () => showPly(Infinity) };
  if (keys[e.key]) {
    e.preventDefault();
    keys[e.key]();
  }
});
$('move-form').addEventListener('submit', onTypedMove);
$('position').addEventListener('click', () => {
  $('fen-input').value = '';
  $('pgn-input').value = '';
  $('pgn-file').value = '';
  $('position-error').textContent = '';
  $('position-dialog').showModal();
});
$('fen-input').addEventListener('input', () => ($('position-error').textContent = ''));
$('pgn-file').addEventListener('change', async () => {
  const file = $('pgn-file').files[0];
  if (!file) return;
  $('pgn-input').value = await file.text();
  $('fen-input').value = '';
});
$('load-analyse').addEventListener('click', () => loadPosition('analyse'));
$('load-play').addEventListener('click', () => loadPosition('play'));
$('setup-open').addEventListener('click', () => {
  $('position-dialog').close();
  openEditor();
});
$('editor-form').addEventListener('change', editorFen);
$('editor-start').addEventListener('click', () => {
  editor.setPlacement(STANDARD_FEN.split(' ')[0]);
  for (const f of 'KQkq') $(`castle-${f}`).checked = true;
  $('editor-form').elements['editor-turn'].value = 'w';
  editorFen();
});
$('editor-clear').addEventListener('click', () => {
  editor.setPlacement('8/8/8/8/8/8/8/8');
  for (const f of 'KQkq') $(`castle-${f}`).checked = false;
  editorFen();
});
$('editor-analyse').addEventListener('click', () => editorDone('analyse'));
$('editor-play').addEventListener('click', () => editorDone('play'));

enableInput();
showLevelText();
newGame({ color: settings.get('color', 'w') })
  .then(keepForOffline)
  .catch((e) => {
    setState('error');
    setStatus(`The engine could not start: ${e.message}`);
  });

// The service worker is registered once the engine runs, so that its
// copying of the site does not hold up the first load.
function keepForOffline() {
  if (!('serviceWorker' in navigator) || location.protocol === 'file:') return;
  navigator.serviceWorker.register('sw.js').catch(() => {
    // The page works without it, only not offline.
  });
}
