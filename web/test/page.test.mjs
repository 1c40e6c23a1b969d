// The page in headless Chromium, played as a person would: by clicks (and a
// drag and a tap) on the board. Needs a built site (web/build.sh) and
// Debian's chromium. Screenshots go to KELVARIS_WEB_SCREENSHOTS (default
// build-web/screenshots).
import { test, before, after } from 'node:test';
import assert from 'node:assert/strict';
import { existsSync, mkdirSync, mkdtempSync, readdirSync, readFileSync, rmSync, writeFileSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { join, resolve } from 'node:path';
import { Chess } from 'chess.js';
import { SITE } from './worker_engine.mjs';
import { serve } from './serve.mjs';
import { launch } from './chromium.mjs';
import { parseOption } from '../page/uci.js';
import { LEVELS, levelPlan } from '../page/levels.js';
import { Chess960Game, chess960Rank } from '../page/chess960.js';

const SHOTS = process.env.KELVARIS_WEB_SCREENSHOTS || resolve(SITE, '..', 'screenshots');
// Only turns a hang into a failure.
const HANG = { timeout: Number(process.env.KELVARIS_WEB_HANG_MS || 120000) };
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
    window.kelvarisSent = [];
  });
  await page.setViewport(DESKTOP);
});

after(async () => {
  if (browser) await browser.close();
  if (server) server.close();
});

// ---------------------------------------------------------------- helpers

// A phone's screen, with touch; its size alone for the screenshots, since a
// change of touch or mobile emulation reloads the page.
const PHONE = { width: 390, height: 844, deviceScaleFactor: 1, isMobile: true, hasTouch: true };
const PHONE_SIZE = { width: 390, height: 844 };
const DESKTOP = { width: 1366, height: 768 };
const shot = (name) => page.screenshot({ path: join(SHOTS, `${name}.png`) });
// The page as it is now at both sizes: a phone's and a laptop's.
async function shots(name) {
  const size = page.viewport();
  await page.setViewport(PHONE_SIZE);
  await settle();
  await shot(`${name}-390x844`);
  await page.setViewport(DESKTOP);
  await settle();
  await shot(`${name}-1366x768`);
  await page.setViewport(size);
  await settle();
}
// Two frames: the board has redrawn itself for a new size.
const settle = () => page.evaluate(() => new Promise((r) => requestAnimationFrame(() => requestAnimationFrame(r))));
const state = () => page.evaluate(() => document.body.dataset.state);
const fen = () => page.$eval('#board', (b) => b.dataset.fen);
const history = () => page.$$eval('#moves button.move', (s) => s.map((x) => x.dataset.uci));
const engineLine = () => page.$eval('#engine-line', (e) => e.textContent.trim());
const status = () => page.$eval('#status', (e) => e.textContent);
const learnt = () => page.$eval('#learnt', (e) => Number(e.dataset.count));
const log = () => page.evaluate(() => window.kelvarisLog.slice());
const sent = () => page.evaluate(() => window.kelvarisSent.slice());
const moveCount = () => page.$$eval('#moves button.move', (s) => s.length);

async function waitState(...states) {
  await page.waitForFunction((s) => s.includes(document.body.dataset.state), HANG, states);
  return state();
}

// A square's middle, found and measured in one step: the board draws its
// squares anew just after a new game has begun, and a square found before
// that has no box once the test measures it (seen on a busy machine).
async function square(sq) {
  const middle = await page.waitForFunction(
    (s) => {
      const r = document.querySelector(`#board rect[data-square="${s}"]`)?.getBoundingClientRect();
      return r && r.width > 0 ? { x: r.x + r.width / 2, y: r.y + r.height / 2 } : null;
    },
    HANG,
    sq,
  );
  return middle.jsonValue();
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

// Waits for the game started by what f does (a click that closes the new
// game dialog) to be under way.
async function nextGame(f) {
  const before = await page.evaluate(() => document.body.dataset.game || '0');
  await f();
  await page.waitForFunction((n) => document.body.dataset.game !== n && ['idle', 'thinking'].includes(document.body.dataset.state), HANG, before);
}

// A new game from the dialog: color 'w', 'b' or 'random', a time control's
// id ('move' is the level's time a move) or { minutes, increment }.
async function newGame({ color = 'w', level = FASTEST, tc = 'move' } = {}) {
  await page.click('#new');
  await page.waitForSelector('#new-dialog[open]', HANG);
  await page.click(`#new-form input[name="color"][value="${color}"]`);
  if (typeof tc === 'string') await page.click(`#new-form input[name="tc"][value="${tc}"]`);
  else {
    await page.click('#new-form input[name="tc"][value="custom"]');
    await setValue('#tc-minutes', String(tc.minutes));
    await setValue('#tc-increment', String(tc.increment));
  }
  await page.select('#level', String(level));
  await nextGame(() => page.click('#new-start'));
}

async function setValue(selector, value) {
  await page.$eval(
    selector,
    (e, v) => {
      e.value = v;
      e.dispatchEvent(new Event('input', { bubbles: true }));
      e.dispatchEvent(new Event('change', { bubbles: true }));
    },
    value,
  );
}

// Pastes text into the FEN or the PGN field of the position dialog and
// presses one of its buttons; returns the complaint shown, if any.
async function bringIn(field, text, button) {
  await page.click('#position');
  await page.waitForSelector('#position-dialog[open]', HANG);
  await page.$eval(field, (e, t) => {
    e.value = t;
    e.dispatchEvent(new Event('input'));
  }, text);
  await page.click(button);
  return page.$eval('#position-error', (e) => e.textContent);
}

// Makes the person's move (uci) by clicks, or as given, and waits for the
// engine's answer or the end; returns the moves on the page.
async function play(ref, uci, how = 'click') {
  const plies = ref.history().length;
  const color = ref.turn();
  const before = await moveCount();
  if (how === 'drag') await drag(uci.slice(0, 2), uci.slice(2, 4));
  else if (how === 'type') {
    await page.type('#move-input', ref.move({ from: uci.slice(0, 2), to: uci.slice(2, 4), promotion: uci[4] }).san);
    ref.undo();
    await page.keyboard.press('Enter');
  } else {
    await click(uci.slice(0, 2));
    await click(uci.slice(2, 4));
  }
  if (uci.length === 5) await choosePromotion(uci, color);
  ref.move({ from: uci.slice(0, 2), to: uci.slice(2, 4), promotion: uci[4] });
  // The engine's reply, or the end of the game.
  await page
    .waitForFunction(
      (n) => {
        const count = document.querySelectorAll('#moves button.move').length;
        const s = document.body.dataset.state;
        return (count === n + 2 && s === 'idle') || (count > n && s === 'over');
      },
      HANG,
      before,
    )
    .catch(async (e) => {
      const seen = await page.evaluate(() => [document.body.dataset.state, document.getElementById('status').textContent, document.getElementById('board').dataset.fen]);
      throw new Error(`${uci} in ${ref.fen()}: no answer (${e.message}); the page: ${seen.join(' | ')}; sent: ${(await sent()).slice(-4).join(' | ')}`);
    });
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
  assert.match(await status(), /Your move/);
  const levels = await page.$$eval('#level option', (o) => o.map((x) => x.textContent));
  assert.equal(levels.length, SLOWEST + 1);
  // What the first level is and limits, by what this engine offers, in the
  // new game dialog, as it changes with the time control.
  const options = new Map(
    (await log())
      .map(parseOption)
      .filter(Boolean)
      .map((o) => [o.name.toLowerCase(), o]),
  );
  await page.click('#new');
  await page.select('#level', String(FASTEST));
  await page.click('#new-form input[name="tc"][value="move"]');
  assert.equal(await page.$eval('#level-text', (e) => e.textContent), `Beginner: ${LEVELS[FASTEST].about}; ${levelPlan(FASTEST, options).text}.`);
  await page.click('#new-form input[name="tc"][value="3+2"]');
  assert.match(await page.$eval('#level-text', (e) => e.textContent), new RegExp(`${levelPlan(FASTEST, options, 'wtime').text}\\.$`));
  assert.equal(await page.$$eval('#level-table tbody tr', (r) => r.length), SLOWEST + 1);
  await shots('new-game');
  await page.click('#new-form button[value="cancel"]');
  await shots('start');
});

test('a new game during the engine search drops that search', async () => {
  await newGame({ level: SLOWEST });
  const ref = new Chess();
  await drag('e2', 'e4');
  ref.move('e4');
  await waitState('thinking');
  // The engine's line shows: it is well into its search.
  await page.waitForFunction(() => /depth \d+/.test(document.getElementById('engine-stats').textContent), HANG);
  await shots('thinking');
  const lines = (await log()).length;
  await newGame({ level: FASTEST });
  assert.equal(await fen(), new Chess().fen());
  // The dropped search's bestmove comes, and changes nothing.
  await page.waitForFunction((n) => window.kelvarisLog.slice(n).some((l) => l.startsWith('bestmove')), HANG, lines);
  assert.deepEqual(await history(), []);
  assert.equal(await fen(), new Chess().fen());
  assert.equal(await state(), 'idle');
});

test('a whole game by clicks at the fastest level, with a take-back', async () => {
  await newGame({ level: FASTEST, tc: 'move' });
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
      await page.click('#takeback');
      await page.waitForFunction(() => document.querySelectorAll('#moves button.move').length === 4, HANG);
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
  await shots('game-over');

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
  await page.click('details.pgn summary');
  finished = { pgn, moves: ref.history({ verbose: true }).map((m) => m.from + m.to + (m.promotion || '')) };
});

test('the move list shows any position of the game, by click and by keys', async () => {
  assert.ok(finished, 'the whole game was played');
  const ref = new Chess();
  const fens = [ref.fen()];
  for (const m of finished.moves) {
    ref.move({ from: m.slice(0, 2), to: m.slice(2, 4), promotion: m[4] });
    fens.push(ref.fen());
  }
  const shown = async () => [await fen(), await page.$eval('#moves [aria-current="step"]', (b) => Number(b.dataset.ply)).catch(() => 0)];
  await page.click('#moves button.move[data-ply="3"]');
  assert.deepEqual(await shown(), [fens[3], 3]);
  await shots('review');
  await page.keyboard.press('ArrowLeft');
  assert.deepEqual(await shown(), [fens[2], 2]);
  await page.keyboard.press('Home');
  assert.deepEqual(await shown(), [fens[0], 0]);
  assert.ok(await page.$eval('#prev', (b) => b.disabled));
  await page.click('#next');
  await page.keyboard.press('ArrowRight');
  assert.deepEqual(await shown(), [fens[2], 2]);
  // The last move of the position shown is marked on the board.
  const marked = await page.$$eval('#board .marker-last', (m) => m.length);
  assert.equal(marked, 2);
  await page.keyboard.press('End');
  assert.deepEqual(await shown(), [fens.at(-1), fens.length - 1]);
  assert.ok(await page.$eval('#next', (b) => b.disabled));
});

test('after a reload the engine plays the learnt game from its book', async () => {
  assert.ok(finished, 'the whole game was played');
  await page.reload();
  await waitState('idle');
  assert.equal(await learnt(), 1);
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
});

test('forgetting the learnt games empties the engine book', async () => {
  await page.click('#forget');
  await page.waitForFunction(() => document.getElementById('learnt').dataset.count === '0', HANG);
  await page.reload();
  await waitState('idle');
  assert.equal(await learnt(), 0);
  const ref = new Chess();
  const moves = await play(ref, finished.moves[0]);
  await takeReply(ref, moves);
  assert.doesNotMatch(await engineLine(), /^book/);
});

test('a game on the clock: the engine is given both clocks, and a flag ends the game', async () => {
  // A quarter of a minute: the person's clock runs out while they wait.
  await newGame({ color: 'w', level: FASTEST, tc: { minutes: 0.25, increment: 1 } });
  // The person's clock (at the bottom) and the engine's.
  const clocks = () =>
    page.evaluate(() => ['clock-bottom', 'clock-top'].map((id) => document.getElementById(id)).map((x) => (x.hidden ? null : Number(x.dataset.ms))));
  assert.deepEqual(await clocks(), [15000, 15000], 'no clock runs before the first move');
  const ref = new Chess();
  await takeReply(ref, await play(ref, 'e2e4'));
  const go = (await sent()).filter((l) => l.startsWith('go ')).at(-1);
  const given = /^go wtime (\d+) btime (\d+) winc 1000 binc 1000$/.exec(go);
  assert.ok(given, `the engine manages its own time: ${go}`);
  assert.equal(Number(given[1]), 16000, 'White moved first, before any clock ran, and has its increment');
  assert.ok(Number(given[2]) <= 15000 && Number(given[2]) > 5000, `Black's clock ran: ${given[2]}`);
  const [mine, engines] = await clocks();
  assert.ok(mine < 16000 && mine > 5000 && engines > 5000 && engines <= 16000, `${mine} ${engines}`);
  await page.waitForFunction(() => document.getElementById('clock-bottom').classList.contains('running'), HANG);
  await shots('clock-running');
  await waitState('over');
  assert.equal(await page.$eval('#result', (e) => e.textContent), 'Black wins on time');
  const [flagged] = await clocks();
  assert.equal(flagged, 0);
  assert.equal(await page.$eval('#clock-bottom', (e) => e.textContent), '0:00.0');
  assert.ok(await page.$eval('#takeback', (b) => b.disabled), 'no take-back after a flag');
  // After the end the clocks stand.
  const after = await clocks();
  await new Promise((r) => setTimeout(r, 300));
  assert.deepEqual(await clocks(), after);
  assert.ok(!(await page.$eval('#clock-top', (e) => e.classList.contains('running'))));
  await shots('flag');
});

test('a FEN pasted, played on, with a promotion through the chooser', async () => {
  // A FEN with a mistake is answered in the dialog; the board stays.
  const before = await fen();
  assert.match(await bringIn('#fen-input', '8/8/8/8/8/8/8/8 w - - 0 1', '#load-play'), /white king/);
  assert.ok(await page.$eval('#position-dialog', (d) => d.open));
  await shots('fen-error');
  assert.equal(await fen(), before);
  await page.click('#position-dialog button[value="cancel"]');

  const start = '8/1P4k1/8/8/8/8/P5K1/8 w - - 0 1';
  await nextGame(() => bringIn('#fen-input', start, '#load-play'));
  assert.equal(await fen(), start);
  assert.equal(await page.$eval('#name-bottom', (e) => e.textContent), 'You', 'the person plays the side to move');
  const ref = new Chess(start);
  // An under-promotion, so that the chooser's choice shows.
  await takeReply(ref, await play(ref, 'b7b8n', 'drag'));
  assert.equal((await page.$$eval('#moves button.move', (b) => b.map((x) => x.textContent)))[0], 'b8=N');
  assert.equal(ref.get('b8')?.type, 'n');
  // The engine got the position from the FEN, with the move.
  assert.ok((await sent()).includes(`position fen ${start} moves b7b8n`), (await sent()).filter((l) => l.startsWith("position")).slice(-2).join(" | "));
  await shots('promotion');
});

test('a PGN pasted or opened and played on', async () => {
  assert.match(await bringIn('#pgn-input', '1. e4 e5 2. Ke3 *', '#load-play'), /Ke3 is not a legal move/);
  await page.click('#position-dialog button[value="cancel"]');

  // The file is read into the field, and played from there.
  const dir = mkdtempSync(join(tmpdir(), 'kelvaris-pgn-'));
  try {
    const file = join(dir, 'game.pgn');
    writeFileSync(file, '[Event "A game"]\n[White "Anyone"]\n[Black "Someone"]\n\n1. e4 e5 2. Nf3 Nc6 3. Bb5 a6 *\n');
    await page.click('#position');
    await page.waitForSelector('#position-dialog[open]', HANG);
    const input = await page.$('#pgn-file');
    await input.uploadFile(file);
    await page.waitForFunction(() => document.getElementById('pgn-input').value.includes('Bb5'), HANG);
    await shots('pgn-dialog');
    await nextGame(() => page.click('#load-play'));
  } finally {
    rmSync(dir, { recursive: true, force: true });
  }
  const ref = new Chess();
  for (const m of ['e4', 'e5', 'Nf3', 'Nc6', 'Bb5', 'a6']) ref.move(m);
  assert.equal(await fen(), ref.fen());
  assert.equal((await history()).length, 6);
  // A move typed, as from the keyboard.
  await takeReply(ref, await play(ref, 'b5a4', 'type'));
  assert.ok((await sent()).some((l) => l === 'position startpos moves e2e4 e7e5 g1f3 b8c6 f1b5 a7a6 b5a4'));
  await shots('pgn-played');
});

test('analysis: several lines, an evaluation bar and the best move as an arrow', async () => {
  const lineCount = () => page.$$eval('#lines li', (l) => l.length);
  await page.click('#analyse');
  await waitState('analysing');
  await page.select('#multipv', '3');
  await page.waitForFunction(() => document.querySelectorAll('#lines li').length === 3 && /depth \d+/.test(document.getElementById('engine-stats').textContent), HANG);
  assert.equal(await lineCount(), 3);
  const stats = await page.$eval('#engine-stats', (e) => e.textContent);
  assert.match(stats, /depth \d+ · [\d.]+ [kM]?n\/s/, 'depth and speed');
  assert.ok((await sent()).includes('go infinite'));
  assert.ok((await sent()).includes('setoption name MultiPV value 3'));
  // The arrow is the best line's first move, from its square to its square.
  await page.waitForSelector('#board .arrow', HANG);
  // Read at once, from one drawing of the lines: the arrow and the first line.
  const [best, firstLine, shownFen] = await page.evaluate(() => [
    document.getElementById('board').dataset.best,
    document.querySelector('#lines li').textContent,
    document.getElementById('board').dataset.fen,
  ]);
  const here = new Chess(shownFen);
  const legal = here.moves({ verbose: true }).map((m) => m.from + m.to + (m.promotion || ''));
  assert.ok(legal.includes(best), `${best} is a move here`);
  const san = here.move({ from: best.slice(0, 2), to: best.slice(2, 4), promotion: best[4] }).san;
  // "+0.3 e4 e5 ...": the score, then the line, which starts with the arrow's move.
  assert.ok(firstLine.split(' ').slice(1).join(' ').replace(/^\d+(?:\.|…)\s*/, '').startsWith(san), `the first line "${firstLine}" starts with ${san}`);
  assert.ok(await page.$eval('#evalbar', (e) => !e.hidden && Number(e.getAttribute('aria-valuenow')) > 0));
  await shots('analysis');

  // A move on the board, for either side: the lines follow the new position.
  const ref = new Chess(await fen());
  const m = ref.moves({ verbose: true })[0];
  await click(m.from);
  await click(m.to);
  ref.move(m);
  await page.waitForFunction((f) => document.getElementById('board').dataset.fen === f, HANG, ref.fen());
  await page.waitForFunction(() => document.querySelectorAll('#lines li').length === 3, HANG);
  // Five lines.
  await page.select('#multipv', '5');
  await page.waitForFunction(() => document.querySelectorAll('#lines li').length === 5, HANG);
  // Back to the game: the analysis moves are gone.
  await page.click('#back');
  await waitState('idle');
  assert.equal((await history()).length, 8);
  assert.ok(await page.$eval('#lines', (l) => l.hidden));
  assert.ok(await page.$eval('#evalbar', (e) => e.hidden));
});

test('the board played from the keyboard: the arrows to a square, Enter to pick up and put down', async () => {
  await newGame({ color: 'w', level: FASTEST, tc: 'move' });
  await page.focus('#board');
  // The frame starts on e2; a square with no move of the person's says so.
  await page.keyboard.press('ArrowUp');
  await page.keyboard.press('Enter');
  assert.match(await page.$eval('#board-text', (e) => e.textContent), /e3, empty: no move from here/);
  await page.keyboard.press('ArrowDown');
  await page.keyboard.press('Enter');
  assert.equal(await page.$$eval('#board .marker-picked', (m) => m.length), 1);
  for (const key of ['ArrowUp', 'ArrowUp', 'Enter']) await page.keyboard.press(key);
  await page.waitForFunction(() => document.querySelectorAll('#moves button.move').length === 2 && document.body.dataset.state === 'idle', HANG);
  const ref = new Chess();
  ref.move('e4');
  await takeReply(ref, await history());
  assert.equal((await history())[0], 'e2e4');
  // The arrows on the board move the frame, not the review.
  assert.equal(await page.$('#moves [aria-current="step"]').then((b) => b.evaluate((x) => x.dataset.ply)), '2');
  await shots('keyboard');
});

test('a position set up in the editor, by taps and drags, and played', async () => {
  await page.click('#position');
  await page.waitForSelector('#position-dialog[open]', HANG);
  await page.click('#setup-open');
  await page.waitForSelector('#editor-dialog[open]', HANG);
  await page.click('#editor-clear');
  const tap = async (tool, sq) => {
    await page.click(`#palette [data-tool="${tool}"]`);
    await page.click(`#editor-board [data-square="${sq}"]`);
  };
  const dragTo = async (from, to) => {
    const a = await (await page.$(from)).boundingBox();
    const b = to ? await (await page.$(to)).boundingBox() : { x: 2, y: 2, width: 0, height: 0 };
    await page.mouse.move(a.x + a.width / 2, a.y + a.height / 2);
    await page.mouse.down();
    await page.mouse.move(b.x + b.width / 2, b.y + b.height / 2, { steps: 8 });
    await page.mouse.up();
  };
  await tap('wk', 'g1');
  await tap('bk', 'g8');
  await tap('wp', 'a2');
  await tap('wp', 'a2'); // a second tap takes it off
  // Dragged on from the palette, moved, and one dragged off the board.
  await dragTo('#palette [data-tool="wr"]', '#editor-board [data-square="a1"]');
  await dragTo('#editor-board [data-square="a1"]', '#editor-board [data-square="a7"]');
  await dragTo('#palette [data-tool="bq"]', '#editor-board [data-square="d4"]');
  await dragTo('#editor-board [data-square="d4"]', null);
  const setUp = '6k1/R7/8/8/8/8/8/6K1 w - - 0 1';
  assert.equal(await page.$eval('#editor-fen', (e) => e.textContent), setUp);
  await shots('editor');
  // A position that cannot be is refused in the dialog.
  await tap('x', 'g8');
  await page.click('#editor-play');
  assert.match(await page.$eval('#editor-error', (e) => e.textContent), /black king/i);
  await tap('bk', 'g8');
  await nextGame(() => page.click('#editor-play'));
  assert.equal(await fen(), setUp);
  const ref = new Chess(setUp);
  await takeReply(ref, await play(ref, 'a7a8'));
});

test('hints, draw offers the engine answers from its score, and resigning asks first', async () => {
  // No clock: the hint, the offer and the confirmation take their time.
  await newGame({ color: 'w', level: FASTEST, tc: 'move' });
  // The engine a queen up: it declines a draw.
  const ahead = '3qk3/8/8/8/8/8/8/4K3 w - - 0 1';
  await nextGame(() => bringIn('#fen-input', ahead, '#load-play'));
  const ref = new Chess(ahead);
  // A hint: the engine's move for the person, drawn as an arrow, and played.
  await page.click('#hint');
  await page.waitForFunction(() => /^Hint: /.test(document.getElementById('status').textContent), HANG);
  const hint = await page.$eval('#board', (b) => b.dataset.hint);
  assert.ok(ref.moves({ verbose: true }).some((m) => m.from + m.to + (m.promotion || '') === hint), `hint ${hint} is legal`);
  assert.equal(await page.$$eval('#board .arrow', (a) => a.length), 1);
  await shots('hint');
  // Sounds are off until the box is ticked; then a move and its reply sound.
  assert.equal(await page.evaluate(() => document.body.dataset.sounds), undefined);
  await page.click('#sound');
  const ticked = Number(await page.evaluate(() => document.body.dataset.sounds));
  await takeReply(ref, await play(ref, hint));
  assert.equal(await page.$$eval('#board .arrow', (a) => a.length), 0, 'the hint goes with the move');
  assert.equal(Number(await page.evaluate(() => document.body.dataset.sounds)), ticked + 2);
  await page.click('#sound');
  await page.click('#draw');
  await page.waitForFunction(() => /declines the draw/.test(document.getElementById('status').textContent), HANG);
  assert.equal(await state(), 'idle');
  assert.ok(await page.$eval('#draw', (b) => b.disabled), 'not again at once');
  // Resign asks; No keeps the game on.
  await page.click('#resign');
  await page.waitForSelector('#confirm-dialog[open]', HANG);
  await shots('resign-confirm');
  await page.click('#confirm-no');
  assert.equal(await state(), 'idle');
  assert.ok(await page.$eval('#result', (e) => e.hidden));

  // A queen down, the engine takes the draw.
  await nextGame(() => bringIn('#fen-input', '4k3/8/8/8/8/8/3QK3/8 w - - 0 1', '#load-play'));
  await play(new Chess('4k3/8/8/8/8/8/3QK3/8 w - - 0 1'), 'd2d3');
  await page.click('#draw');
  await waitState('over');
  assert.match(await page.$eval('#result', (e) => e.textContent), /Draw agreed/);

  // And Yes resigns.
  await newGame({ color: 'w', level: FASTEST, tc: 'move' });
  await play(new Chess(), 'd2d4');
  await page.click('#resign');
  await page.waitForSelector('#confirm-dialog[open]', HANG);
  await page.click('#confirm-yes');
  await waitState('over');
  assert.equal(await page.$eval('#result', (e) => e.textContent), 'You resigned: Black wins');
  assert.equal(await learnt(), 0, 'a game of two moves is not learnt');
});

test('Chess960: a game from a numbered start, and castling by the king onto its rook', async () => {
  await page.click('#new');
  await page.waitForSelector('#new-dialog[open]', HANG);
  await page.click('#new-form input[name="color"][value="w"]');
  await page.click('#new-form input[name="tc"][value="move"]');
  await page.select('#level', String(FASTEST));
  await page.click('#new-form input[name="start"][value="960"]');
  await nextGame(() => page.click('#new-start'));
  const start = await fen();
  const [placement, , rights] = start.split(' ');
  const back = placement.split('/')[7];
  assert.ok([...Array(960).keys()].some((n) => chess960Rank(n) === back), `${back} is a Chess960 start`);
  assert.equal(placement.split('/')[0], back.toLowerCase());
  assert.match(rights, /^[A-H]{2}[a-h]{2}$/);
  assert.match(await status(), /Chess960, start position \d+/);
  const ref = new Chess960Game(start);
  const first = ref.moves({ verbose: true }).find((m) => m.piece === 'p');
  await playOn(ref, first.from + first.to);
  assert.ok((await sent()).includes('setoption name UCI_Chess960 value true'));
  assert.ok((await sent()).includes(`position fen ${start} moves ${first.from}${first.to}`));
  assert.match(await page.$eval('#pgn', (t) => t.value), /\[Variant "Chess960"\]/);
  await shots('chess960');

  // Both castlings are open here; the king is dragged onto the far rook.
  const castling = '1r2k2r/8/8/8/8/8/8/R3KR2 w FAhb - 0 1';
  await nextGame(() => bringIn('#fen-input', castling, '#load-play'));
  const game = new Chess960Game(castling);
  await playOn(game, 'e1a1', 'drag');
  assert.equal((await page.$$eval('#moves button.move', (b) => b.map((x) => x.textContent)))[0], 'O-O-O');
  assert.ok((await sent()).includes(`position fen ${castling} moves e1a1`));
  // The back rank after O-O-O: king on c1, rook on d1.
  assert.match(game.history({ verbose: true })[0].after, /\/2KR1R2 b /);
});

// A move in a Chess960 game (by the page's rules): the person's, then the
// engine's reply checked against those rules.
async function playOn(ref, uci, how = 'click') {
  const before = await moveCount();
  if (how === 'drag') await drag(uci.slice(0, 2), uci.slice(2, 4));
  else {
    await click(uci.slice(0, 2));
    await click(uci.slice(2, 4));
  }
  ref.move({ from: uci.slice(0, 2), to: uci.slice(2, 4) });
  await page.waitForFunction((n) => document.querySelectorAll('#moves button.move').length === n + 2 && document.body.dataset.state === 'idle', HANG, before);
  const moves = await history();
  assert.equal(moves[before], uci);
  const reply = moves[before + 1];
  assert.ok(ref.moves({ verbose: true }).some((m) => m.from + m.to + (m.promotion || '') === reply), `the engine's ${reply} is legal in ${ref.fen()}`);
  ref.move({ from: reply.slice(0, 2), to: reply.slice(2, 4), promotion: reply[4] });
  assert.equal(await fen(), ref.fen());
}

// Every control the person can reach: buttons, fields, lists, the labels of
// radio buttons and check boxes (their touch targets), and the summaries.
const MEASURE = () => {
  const visible = (e) => {
    const r = e.getBoundingClientRect();
    return r.width > 0 && r.height > 0 && getComputedStyle(e).visibility !== 'hidden' && !e.closest('[hidden], dialog:not([open])');
  };
  const box = (sel) => {
    const e = document.querySelector(sel);
    const r = e.getBoundingClientRect();
    return { sel, top: r.top, left: r.left, bottom: r.bottom, right: r.right, width: r.width, height: r.height };
  };
  const name = (e) =>
    (e.getAttribute('aria-label') ||
      (e.getAttribute('aria-labelledby') && document.getElementById(e.getAttribute('aria-labelledby'))?.textContent) ||
      (e.labels && e.labels[0] && e.labels[0].textContent) ||
      e.textContent ||
      e.title ||
      '').trim();
  const controls = [...document.querySelectorAll('button, select, input, textarea, summary, [role="button"]')].filter(visible);
  const targets = controls.map((e) => (e.matches('input[type="radio"], input[type="checkbox"]') && e.closest('label')) || e);
  return {
    width: innerWidth,
    height: innerHeight,
    scrollWidth: document.documentElement.scrollWidth,
    boxes: ['#board', '#clock-top', '#clock-bottom', '#status', '#moves', '.thinking', '.panel'].map(box),
    small: targets
      .filter((e) => !e.closest('#board'))
      .map((e) => ({ what: e.id || e.className || e.textContent.trim().slice(0, 20), r: e.getBoundingClientRect() }))
      .filter((t) => t.r.height < 44 || t.r.width < 44)
      .map((t) => `${t.what} ${Math.round(t.r.width)}x${Math.round(t.r.height)}`),
    unnamed: controls.filter((e) => !name(e)).map((e) => e.outerHTML.slice(0, 80)),
  };
};

const inside = (b, m) => b.top >= 0 && b.left >= 0 && b.bottom <= m.height && b.right <= m.width;

test('on a phone the board, both clocks, the status and the last moves fit on the screen, and every control is a touch target with a name', async () => {
  await page.setViewport(PHONE);
  await page.reload();
  await waitState('idle');
  await newGame({ color: 'w', level: FASTEST, tc: '3+2' });
  const ref = new Chess();
  // A tap on the board moves.
  for (const [from, to] of [['d2', 'd4'], ['c2', 'c4']]) {
    const a = await square(from);
    const b = await square(to);
    await page.touchscreen.tap(a.x, a.y);
    await page.touchscreen.tap(b.x, b.y);
    ref.move({ from, to });
    await page.waitForFunction((n) => document.querySelectorAll('#moves button.move').length === n && document.body.dataset.state === 'idle', HANG, ref.history().length + 1);
    await takeReply(ref, await history());
  }
  const m = await page.evaluate(MEASURE);
  assert.ok(m.scrollWidth <= m.width, `no sideways scrolling (${m.scrollWidth} > ${m.width})`);
  const [boardBox, top, bottom, statusBox, moves] = m.boxes;
  for (const b of [boardBox, top, bottom, statusBox, moves]) assert.ok(inside(b, m), `${b.sel} on the screen: ${JSON.stringify(b)}`);
  assert.ok(boardBox.width >= 360, `the board takes the width: ${boardBox.width}`);
  // The last move is in the visible part of the strip.
  const last = await page.$eval('#moves', (list) => {
    const b = [...list.querySelectorAll('button.move')].at(-1).getBoundingClientRect();
    const l = list.getBoundingClientRect();
    return b.left >= l.left - 1 && b.right <= l.right + 1;
  });
  assert.ok(last, 'the last move is shown');
  assert.deepEqual(m.small, [], 'touch targets of 44 px at least');
  assert.deepEqual(m.unnamed, [], 'every control has a name');
  await shot('phone-390x844');
  // In analysis the evaluation bar takes its room beside the board.
  await page.click('#analyse');
  await page.waitForFunction(() => document.querySelectorAll('#lines li').length > 0, HANG);
  const a = await page.evaluate(MEASURE);
  assert.ok(a.scrollWidth <= a.width, `no sideways scrolling in analysis (${a.scrollWidth} > ${a.width})`);
  const bar = await page.$eval('#evalbar', (e) => e.getBoundingClientRect().toJSON());
  for (const b of [a.boxes[0], bar]) assert.ok(inside(b, a), `in analysis on the screen: ${JSON.stringify(b)}`);
  await shot('phone-analysis-390x844');
  await page.click('#back');
  await waitState('idle');
  // The dialogs too.
  for (const [open, dialog] of [
    ['#new', '#new-dialog'],
    ['#position', '#position-dialog'],
  ]) {
    await page.click(open);
    await page.waitForSelector(`${dialog}[open]`, HANG);
    const d = await page.evaluate(MEASURE);
    assert.deepEqual(d.small, [], `${dialog}: touch targets of 44 px at least`);
    assert.deepEqual(d.unnamed, [], `${dialog}: every control has a name`);
    await page.click(`${dialog} button[value="cancel"]`);
  }
  await page.click('#position');
  await page.click('#setup-open');
  await page.waitForSelector('#editor-dialog[open]', HANG);
  const e = await page.evaluate(MEASURE);
  assert.deepEqual(e.small, [], 'the editor: touch targets of 44 px at least');
  assert.deepEqual(e.unnamed, [], 'the editor: every control has a name');
  await shot('editor-390x844');
  await page.click('#editor-dialog button[value="cancel"]');

  await page.setViewport(DESKTOP);
  await waitState('idle');
  const d = await page.evaluate(MEASURE);
  const [board2, top2, bottom2, , moves2, thinking2, panel2] = d.boxes;
  for (const b of [board2, top2, bottom2, moves2, thinking2]) assert.ok(inside(b, d), `${b.sel} on the screen at 1366x768: ${JSON.stringify(b)}`);
  assert.ok(panel2.left >= board2.right, 'the panel beside the board');
  assert.ok(thinking2.left >= board2.right && moves2.left >= board2.right, 'the engine line and the moves beside the board');
  assert.ok(board2.width >= 560, `a large board: ${board2.width}`);
  await shot('desktop-1366x768');
});

test('once loaded, the page works offline: the service worker serves it with the server stopped', async () => {
  await page.waitForFunction(() => navigator.serviceWorker && navigator.serviceWorker.controller, HANG);
  // What the browser finds missing to install the page as an app: nothing.
  const cdp = await page.createCDPSession();
  const { installabilityErrors } = await cdp.send('Page.getInstallabilityErrors');
  assert.deepEqual(installabilityErrors, []);
  const games = await learnt();
  await new Promise((r) => {
    server.close(r);
    server.closeAllConnections();
  });
  server = null;
  // Nothing answers at the address now.
  await assert.rejects(fetch(url), 'the server is stopped');
  await page.reload();
  await waitState('idle');
  assert.equal(await learnt(), games, 'the learnt games are still there');
  const ref = new Chess();
  await takeReply(ref, await play(ref, 'e2e4'));
  const manifest = await page.evaluate(async () => (await fetch('manifest.webmanifest')).json());
  assert.equal(manifest.display, 'standalone');
  assert.ok(manifest.icons.some((i) => i.sizes === '512x512'));
  await shots('offline');
});

test('nothing went wrong on the page and nothing was fetched from elsewhere', () => {
  assert.deepEqual(problems, []);
});
