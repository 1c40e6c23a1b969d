// The board: cm-chessboard, with the markers and arrows the page draws on it.
// It imports only the state, so that the board is made before any other part
// of the page is read (the set-up editor's board comes after it).
import { Chessboard, COLOR } from 'cm-chessboard/src/Chessboard.js';
import { Markers } from 'cm-chessboard/src/extensions/markers/Markers.js';
import { Arrows, ARROW_TYPE } from 'cm-chessboard/src/extensions/arrows/Arrows.js';
import { PromotionDialog } from 'cm-chessboard/src/extensions/promotion-dialog/PromotionDialog.js';
import { STANDARD_FEN } from './game.js';
import { $, state } from './state.js';

export const CHECK_MARKER = { class: 'marker-check', slice: 'markerSquare' };
export const LAST_MARKER = { class: 'marker-last', slice: 'markerSquare' };
export const HINT_ARROW = ARROW_TYPE.info;
export const BEST_ARROW = ARROW_TYPE.default;

export const board = new Chessboard($('board'), {
  position: STANDARD_FEN,
  orientation: state.player === 'w' ? COLOR.white : COLOR.black,
  assetsUrl: './',
  style: { pieces: { file: 'pieces.svg' }, animationDuration: 150 },
  extensions: [
    { class: Markers, props: { autoMarkers: null, sprite: 'markers.svg' } },
    { class: Arrows, props: { sprite: 'arrows.svg' } },
    { class: PromotionDialog },
  ],
});
