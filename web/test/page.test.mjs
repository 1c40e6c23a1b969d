// The page in headless Chromium, played as a person would: by clicks (and a
// drag and a tap) on the board. Needs a built site (web/build.sh) and
// Debian's chromium. Screenshots go to KELVARIS_WEB_SCREENSHOTS (default
// build-web/screenshots).
import { test, before, after } from 'node:test';
import assert from 'node:assert/strict';
import { existsSync, mkdirSync, mkdtempSync, readdirSync, readFileSync, rmSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { join, resolve } from 'node:path';
import { Chess } from 'chess.js';
import { SITE } from './worker_engine.mjs';
import { serve } from './serve.mjs';
import { launch } from './chromium.mjs';
import { parseOption } from '../page/uci.js';
import { levelPlan } from '../page/levels.js';

const SHOTS = process.env.KELVARIS_WEB_SCREENSHOTS || resolve(SITE, '..', 'screenshots');
// Only turns a hang into a failure.
const HANG = { timeout: 120000 };
const FASTEST = 0;
const SLOWEST = 7;

let server;
let url;
let browser;
let page;
const problems = [];

before(async () => {
  assert.ok(existsSync(resolve(SITE, 'index.html')), `no site in ${SITE}: run web/build.sh first`);
  mkdirSync(SHOTS, { recursive: true });
  ({ server, url } = await serve(SITE));
  browser = await launch();
  page = await browser.newPage();
  page.on('pageerror', (e) => problems.push(`page error: ${e.message}`));
  page.on('console', (m) => {
    if (m.type() === 'error') problems.push(`console: ${m.text()}`);
  });
  page.on('requestfailed', (r) => problems.push(`request failed: ${r.url()}`));
  page.on('request', (r) => {
    if (!r.url().startsWith(url) && !r.url().startsWith('data:') && !r.url().startsWith('blob:')) problems.push(`left the site: ${r.url()}`);
  });
  // The engine's lines, as the page receives them.
  await page.evaluateOnNewDocument(() => {
    window.kelvarisLog = [];
  });
  await page.setViewport({ width: 1100, height: 850 });
});

after(async () => {
  if (browser) await browser.close();
  if (server) server.close();
});

// ---------------------------------------------------------------- helpers

const shot = (name) => page.screenshot({ path: join(SHOTS, `${name}.png`) });
const state = () => page.evaluate(() => document.body.dataset.state);
const fen = () => page.$eval('#board', (b) => b.dataset.fen);
const history = () => page.$$eval('#moves span', (s) => s.map((x) => x.dataset.uci));
const engineLine = () => page.$eval('#engine-line', (e) => e.textContent.trim());
const learnt = () => page.$eval('#learnt', (e) => Number(e.dataset.count));
const log = () => page.evaluate(() => window.kelvarisLog.slice());

async function waitState(...states) {
  await page.waitForFunction((s) => s.includes(document.body.dataset.state), HANG, states);
  return state();
}

async function square(sq) {
  const el = await page.$(`#board rect[data-square="${sq}"]`);
  const box = await el.boundingBox();
  return { x: box.x + box.width / 2, y: box.y + box.height / 2 };
}

async function click(sq) {
  const p = await square(sq);
  await page.mouse.click(p.x, p.y);
}

async function drag(from, to) {
  const a = await square(from);
  const b = await square(to);
  await page.mouse.move(a.x, a.y);
  await page.mouse.down();
  await page.mouse.move(b.x, b.y, { steps: 6 });
  await page.mouse.up();
}

async function choosePromotion(uci, color) {
  const piece = `${color}${uci[4]}`;
  const button = await page.waitForSelector(`.promotion-dialog-button-group[data-piece="${piece}"] rect`, { visible: true, ...HANG });
  const box = await button.boundingBox();
  await page.mouse.click(box.x + box.width / 2, box.y + box.height / 2);
}

async function selectLevel(index) {
  await page.select('#level', String(index));
}

async function newGameAs(color) {
  if ((await page.$eval('#color', (s) => s.value)) !== color) await page.select('#color', color);
  else await page.click('#new');
  await waitState('idle', 'thinking');
}

// Makes the person's move (uci) by clicks, or as given, and waits for the
// engine's answer or the end; returns the moves on the page.
async function play(ref, uci, how = 'click') {
  const plies = ref.history().length;
  const color = ref.turn();
  if (how === 'drag') await drag(uci.slice(0, 2), uci.slice(2, 4));
  else {
    await click(uci.slice(0, 2));
    await click(uci.slice(2, 4));
  }
  if (uci.length === 5) await choosePromotion(uci, color);
  ref.move({ from: uci.slice(0, 2), to: uci.slice(2, 4), promotion: uci[4] });
  // The engine's reply, or the end of the game.
  await page.waitForFunction(
    (n) => {
      const count = document.querySelectorAll('#moves span').length;
      const s = document.body.dataset.state;
      return (count === n + 2 && s === 'idle') || (count > n && s === 'over');
    },
    HANG,
    plies,
  );
  const moves = await history();
  assert.equal(moves[plies], uci, 'the page took the move as made');
  return moves;
}

// Checks the engine's reply (the move after the person's) against the rules
// and plays it on the reference board.
async function takeReply(ref, moves) {
  const plies = ref.history().length;
  if (moves.length === plies) return null;
  assert.equal(moves.length, plies + 1, 'one engine move a turn');
  const reply = moves[plies];
  const legal = ref.moves({ verbose: true }).map((m) => m.from + m.to + (m.promotion || ''));
  assert.ok(legal.includes(reply), `the engine's ${reply} is legal in ${ref.fen()}`);
  ref.move({ from: reply.slice(0, 2), to: reply.slice(2, 4), promotion: reply[4] });
  assert.equal(await fen(), ref.fen(), 'the page shows the position of the game');
  return reply;
}

function seeded(seed) {
  return () => {
    seed = (seed * 1103515245 + 12345) & 0x7fffffff;
    return seed / 0x80000000;
  };
}

function endReason(chess) {
  if (chess.isCheckmate()) return /Checkmate: (White|Black) wins/;
  if (chess.isStalemate()) return /Stalemate/;
  if (chess.isInsufficientMaterial()) return /neither side can mate/;
  if (chess.isThreefoldRepetition()) return /threefold repetition/;
  if (chess.isDrawByFiftyMoves()) return /fifty-move rule/;
  return null;
}

// ---------------------------------------------------------------- tests

let finished = null; // the game of the whole-game test: its PGN and moves

test('the page loads the engine and waits for the person to move', async () => {
  await page.goto(url);
  assert.equal(await waitState('idle'), 'idle');
  assert.equal(await fen(), new Chess().fen());
  assert.equal(await learnt(), 0);
  assert.match(await page.$eval('#status', (s) => s.textContent), /Your move/);
  const levels = await page.$$eval('#level option', (o) => o.map((x) => x.textContent));
  assert.equal(levels.length, SLOWEST + 1);
  // What the first level limits, by what this engine offers.
  const options = new Map(
    (await log())
      .map(parseOption)
      .filter(Boolean)
      .map((o) => [o.name.toLowerCase(), o]),
  );
  await selectLevel(FASTEST);
  assert.equal(await page.$eval('#level-text', (e) => e.textContent), `Beginner: ${levelPlan(FASTEST, options).text}.`);
  await shot('start');
});

test('a new game during the engine search drops that search', async () => {
  await selectLevel(SLOWEST);
  await newGameAs('w');
  const ref = new Chess();
  await drag('e2', 'e4');
  ref.move('e4');
  await waitState('thinking');
  // The engine's line shows: it is well into its search.
  await page.waitForFunction(() => /depth \d+/.test(document.getElementById('engine-stats').textContent), HANG);
  await shot('thinking');
  const sent = (await log()).length;
  await page.click('#new');
  await waitState('idle');
  assert.equal(await fen(), new Chess().fen());
  // The dropped search's bestmove comes, and changes nothing.
  await page.waitForFunction((n) => window.kelvarisLog.slice(n).some((l) => l.startsWith('bestmove')), HANG, sent);
  assert.deepEqual(await history(), []);
  assert.equal(await fen(), new Chess().fen());
  assert.equal(await state(), 'idle');
});

test('a whole game by clicks at the fastest level, with a take-back', async () => {
  await selectLevel(FASTEST);
  await newGameAs('w');
  const ref = new Chess();
  const random = seeded(7);
  const opening = ['e2e4', 'g1f3', 'b1c3'];
  let tookBack = false;
  let moves = [];
  for (let turn = 0; (await state()) !== 'over'; turn++) {
    let uci;
    if (opening.length) uci = opening.shift();
    else {
      const legal = ref.moves({ verbose: true });
      const m = legal[Math.floor(random() * legal.length)];
      uci = m.from + m.to + (m.promotion || '');
    }
    moves = await play(ref, uci);
    await takeReply(ref, moves);
    if (!tookBack && ref.history().length === 6) {
      // Back to before the person's third move.
      await shot('before-takeback');
      await page.click('#takeback');
      await page.waitForFunction(() => document.querySelectorAll('#moves span').length === 4, HANG);
      ref.undo();
      ref.undo();
      assert.equal(await fen(), ref.fen());
      assert.equal(await state(), 'idle');
      tookBack = true;
      opening.push('f1c4');
    }
    assert.ok(turn < 600, 'the game ends');
  }
  assert.ok(tookBack);
  assert.ok(ref.isGameOver(), 'the game is over by the rules');
  assert.deepEqual(await history(), ref.history({ verbose: true }).map((m) => m.from + m.to + (m.promotion || '')));
  const announced = await page.$eval('#result', (e) => (e.hidden ? '' : e.textContent));
  assert.match(announced, endReason(ref));
  await shot('game-over');

  // Its PGN: the moves played, the engine under its own name.
  await page.click('details.pgn summary');
  const pgn = await page.$eval('#pgn', (t) => t.value);
  const replay = new Chess();
  replay.loadPgn(pgn);
  assert.deepEqual(replay.history(), ref.history());
  assert.match(pgn, /\[Black "Kelvari[^"]*"\]/);
  assert.match(pgn, /\[White "Player"\]/);
  assert.equal(await learnt(), 1);

  // The download holds the same text.
  const dir = mkdtempSync(join(tmpdir(), 'kelvaris-download-'));
  try {
    const cdp = await page.createCDPSession();
    await cdp.send('Browser.setDownloadBehavior', { behavior: 'allow', downloadPath: dir });
    await page.click('#download');
    for (let i = 0; i < 600 && !readdirSync(dir).some((f) => f.endsWith('.pgn')); i++) await new Promise((r) => setTimeout(r, 50));
    const file = readdirSync(dir).find((f) => f.endsWith('.pgn'));
    assert.ok(file, 'a .pgn file was downloaded');
    assert.equal(readFileSync(join(dir, file), 'utf8'), pgn);
  } finally {
    rmSync(dir, { recursive: true, force: true });
  }
  finished = { pgn, moves: ref.history({ verbose: true }).map((m) => m.from + m.to + (m.promotion || '')) };
});

test('after a reload the engine plays the learnt game from its book', async () => {
  assert.ok(finished, 'the whole game was played');
  await page.reload();
  await waitState('idle');
  assert.equal(await learnt(), 1);
  await selectLevel(FASTEST);
  const ref = new Chess();
  // The person plays the learnt game's first moves; the engine answers each
  // as it did then, from its book.
  const plies = Math.min(6, finished.moves.length - (finished.moves.length % 2 ? 1 : 0));
  for (let i = 0; i < plies; i += 2) {
    const moves = await play(ref, finished.moves[i]);
    const reply = await takeReply(ref, moves);
    assert.equal(reply, finished.moves[i + 1], `reply ${i / 2 + 1} as in the learnt game`);
    assert.match(await engineLine(), /^book/, 'the engine said it played from its book');
  }
  await shot('book');
});

test('forgetting the learnt games empties the engine book', async () => {
  await page.click('#forget');
  await page.waitForFunction(() => document.getElementById('learnt').dataset.count === '0', HANG);
  await page.reload();
  await waitState('idle');
  assert.equal(await learnt(), 0);
  await selectLevel(FASTEST);
  const ref = new Chess();
  const moves = await play(ref, finished.moves[0]);
  await takeReply(ref, moves);
  assert.doesNotMatch(await engineLine(), /^book/);
});

test('on a phone-sized screen the board fits and takes a tap', async () => {
  await page.setViewport({ width: 375, height: 740, deviceScaleFactor: 2, isMobile: true, hasTouch: true });
  await page.reload();
  await waitState('idle');
  const layout = await page.evaluate(() => {
    const b = document.getElementById('board').getBoundingClientRect();
    const buttons = [...document.querySelectorAll('.controls button')].map((x) => x.getBoundingClientRect());
    return {
      scroll: document.documentElement.scrollWidth,
      width: window.innerWidth,
      board: [b.left, b.right, b.width],
      buttons: buttons.every((r) => r.left >= 0 && r.right <= window.innerWidth),
    };
  });
  assert.ok(layout.scroll <= layout.width, `no sideways scrolling (${layout.scroll} > ${layout.width})`);
  assert.ok(layout.board[0] >= 0 && layout.board[1] <= layout.width && layout.board[2] >= 300, `the board fits: ${layout.board}`);
  assert.ok(layout.buttons, 'every button on screen');
  await selectLevel(FASTEST);
  const from = await square('d2');
  const to = await square('d4');
  await page.touchscreen.tap(from.x, from.y);
  await page.touchscreen.tap(to.x, to.y);
  await page.waitForFunction(() => document.querySelectorAll('#moves span').length === 2 && document.body.dataset.state === 'idle', HANG);
  assert.equal((await history())[0], 'd2d4');
  await shot('phone');
  await page.setViewport({ width: 1100, height: 850 });
});

test('nothing went wrong on the page and nothing was fetched from elsewhere', () => {
  assert.deepEqual(problems, []);
});
