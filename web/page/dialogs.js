// The dialogs: the new game (colour, time, level, start), the levels
// explained, and the set-up editor around its board. The choices made for a new game are remembered in the settings.
import { LEVELS, levelPlan } from './levels.js';
import { readFen } from './game.js';
import { TIME_CONTROLS, timeControl } from './clock.js';
import { Editor } from './editor.js';
import { chess960Fen } from './chess960.js';
import { $, settings, shownFen, shownGame, shownPly, shownStart, shownVariant, state } from './state.js';
import { engine, gameMoves } from './engine.js';
import { newGame } from './play.js';
import { bringIn } from './pgn.js';

export function openNewDialog(shownStartAllowed) {
  const form = $('new-form');
  const color = settings.get('color', 'w');
  form.elements.color.value = ['w', 'b', 'random'].includes(color) ? color : 'w';
  form.elements.tc.value = TIME_CONTROLS.some((t) => t.id === state.tc.id) ? state.tc.id : 'custom';
  $('tc-custom').hidden = form.elements.tc.value !== 'custom';
  $('level').value = String(state.level);
  $('start-shown').hidden = !shownStartAllowed;
  // Only one way to start: nothing to choose.
  $('start-choices').hidden = !shownStartAllowed && $('start-960').hidden;
  form.elements.start.value = shownStartAllowed ? 'shown' : 'standard';
  showLevelText();
  $('new-dialog').showModal();
}

function readTimeControl() {
  const form = $('new-form');
  const id = form.elements.tc.value;
  if (id !== 'custom') return timeControl(id);
  const minutes = Math.min(180, Math.max(0.25, Number($('tc-minutes').value) || 5));
  const increment = Math.min(60, Math.max(0, Math.round(Number($('tc-increment').value) || 0)));
  return { id: `${minutes}+${increment}`, minutes, increment, name: `${minutes} + ${increment}`, kind: 'Custom' };
}

// The new game dialog closed: when by its Start button, the game chosen.
export function startChosenGame() {
  if ($('new-dialog').returnValue !== 'start') return;
  const form = $('new-form');
  const color = form.elements.color.value;
  settings.set('color', color);
  state.tc = readTimeControl();
  settings.set('tc', state.tc.id);
  if (state.tc.kind === 'Custom') {
    settings.set('tc-minutes', state.tc.minutes);
    settings.set('tc-increment', state.tc.increment);
  }
  state.level = Number($('level').value);
  settings.set('level', state.level);
  const start = form.elements.start.value;
  if (start === 'shown') {
    const ply = shownPly();
    newGame({ color, start: shownStart(), moves: gameMoves(shownGame()).slice(0, ply), fresh: false, variant: shownVariant() });
  } else if (start === '960') {
    const number = Math.floor(Math.random() * 960);
    newGame({ color, start: chess960Fen(number), variant: '960', number });
  } else newGame({ color });
}

export function buildTimeChoices() {
  const box = $('tc-choices');
  for (const t of [...TIME_CONTROLS, { id: 'custom', name: 'Custom', kind: 'Your own' }]) {
    const label = document.createElement('label');
    const input = document.createElement('input');
    input.type = 'radio';
    input.name = 'tc';
    input.value = t.id;
    input.addEventListener('change', () => {
      $('tc-custom').hidden = t.id !== 'custom';
      showLevelText();
    });
    const kind = document.createElement('small');
    kind.textContent = t.kind;
    label.append(input, ` ${t.name} `, kind);
    box.append(label);
  }
  if (!TIME_CONTROLS.some((t) => t.id === state.tc.id)) {
    const minutes = Number(settings.get('tc-minutes', '5'));
    const increment = Number(settings.get('tc-increment', '3'));
    $('tc-minutes').value = String(minutes);
    $('tc-increment').value = String(increment);
    state.tc = { id: `${minutes}+${increment}`, minutes, increment, name: `${minutes} + ${increment}`, kind: 'Custom' };
  }
}

function levelNote(i) {
  const timed = $('new-dialog').open ? readTimeControl().minutes > 0 : state.tc.minutes > 0;
  const plan = levelPlan(i, engine ? engine.options : new Map(), timed ? 'wtime' : null);
  return `${LEVELS[i].about}; ${plan.text}`;
}

export function showLevelText() {
  const i = Number($('level').value);
  $('level-text').textContent = `${LEVELS[i].name}: ${levelNote(i)}.`;
  const body = $('level-table').tBodies[0];
  body.textContent = '';
  LEVELS.forEach((l, n) => {
    const tr = document.createElement('tr');
    const th = document.createElement('th');
    th.scope = 'row';
    th.textContent = `${n + 1} ${l.name}`;
    const td = document.createElement('td');
    td.textContent = levelNote(n);
    tr.append(th, td);
    body.append(tr);
  });
}

// ---------------------------------------------------------------- the editor

export const editor = new Editor($('editor-board'), $('palette'), () => editorFen());

export function editorFen() {
  const turn = $('editor-form').elements['editor-turn'].value;
  const castling = [...'KQkq'].filter((f) => $(`castle-${f}`).checked).join('') || '-';
  const fen = `${editor.placement()} ${turn} ${castling} - 0 1`;
  $('editor-fen').textContent = fen;
  $('editor-error').textContent = '';
  return fen;
}

export function openEditor() {
  const fen = shownFen().split(' ');
  editor.setPlacement(fen[0]);
  $('editor-form').elements['editor-turn'].value = fen[1];
  for (const f of 'KQkq') $(`castle-${f}`).checked = fen[2].includes(f);
  editorFen();
  $('editor-dialog').showModal();
}

export function editorDone(how) {
  const r = readFen(editorFen());
  if (r.error) {
    $('editor-error').textContent = r.error;
    return;
  }
  $('editor-dialog').close();
  bringIn({ start: r.fen, moves: [] }, how);
}
