// The engine's worker build, spoken to as a page would: one protocol line a
// message each way. Needs a built site (web/build.sh).
import { test } from 'node:test';
import assert from 'node:assert/strict';
import { existsSync } from 'node:fs';
import { resolve } from 'node:path';
import { Chess } from 'chess.js';
import { SITE, WorkerEngine } from './worker_engine.mjs';
import { parseBestmove, parseInfo, parseOption } from '../page/uci.js';

assert.ok(existsSync(resolve(SITE, 'kelvaris.js')), `no engine build in ${SITE}: run web/build.sh first`);

function uciOf(m) {
  return m.from + m.to + (m.promotion || '');
}

// The legal moves in UCI notation of a position given as a FEN or as
// "startpos" plus moves.
function legalMoves(fen, moves = []) {
  const chess = fen === 'startpos' ? new Chess() : new Chess(fen);
  for (const m of moves) chess.move({ from: m.slice(0, 2), to: m.slice(2, 4), promotion: m[4] });
  return chess.moves({ verbose: true }).map(uciOf);
}

function positionLine(fen, moves = []) {
  const base = fen === 'startpos' ? 'position startpos' : `position fen ${fen}`;
  return moves.length ? `${base} moves ${moves.join(' ')}` : base;
}

async function uciEngine(start) {
  const e = new WorkerEngine();
  if (start) e.send(start);
  e.send('uci');
  await e.expect('uciok');
  return e;
}

test('lines sent before the engine has loaded are answered, in order', async () => {
  const e = new WorkerEngine();
  // Posted at once: the wasm is still compiling when these arrive.
  e.send('uci');
  e.send('isready\nisready');
  const name = await e.expect(/^id name /);
  assert.match(name, /^id name Kelvari/);
  await e.expect('uciok');
  await e.expect('readyok');
  await e.expect('readyok');
  const options = e.lines.filter((l) => l.startsWith('option '));
  assert.ok(options.length > 0, 'the engine names its options');
  for (const l of options) assert.ok(parseOption(l), `an option line the page can read: ${l}`);
  e.send('quit');
  assert.equal(await e.ended(), 0);
  for (const l of e.lines) assert.ok(typeof l === 'string' && !l.includes('\n'), `one line a message: ${JSON.stringify(l)}`);
});

test('input longer than the engine reads at once is read whole, in order', async () => {
  // One message of 100,000 bytes: the engine takes it in pieces, each
  // starting where the last one stopped inside the message.
  const e = await uciEngine();
  const count = 12500;
  e.send(Array.from({ length: count }, (_, i) => (i % 2 ? 'isready' : 'debug off')).join('\n'));
  e.send('position startpos moves e2e4');
  e.send('go depth 1');
  const best = parseBestmove(await e.expect(/^bestmove /));
  assert.ok(legalMoves('startpos', ['e2e4']).includes(best.move), `${best.move} is legal after e2e4`);
  assert.equal(e.lines.filter((l) => l === 'readyok').length, count / 2);
  const others = e.lines.filter((l) => typeof l === 'string' && l.startsWith('info string'));
  assert.deepEqual(others, [], 'every line read as it was sent');
  e.send('quit');
  assert.equal(await e.ended(), 0);
});

test('go movetime answers with a legal move', async () => {
  const cases = [
    { name: 'start', fen: 'startpos', moves: [] },
    { name: 'after moves', fen: 'startpos', moves: ['e2e4', 'e7e5', 'g1f3', 'b8c6', 'f1b5'] },
    { name: 'promotion', fen: '8/1P6/8/8/8/8/6k1/K7 w - - 0 1' },
    { name: 'mate in one', fen: '6k1/5ppp/8/8/8/8/5PPP/3R2K1 w - - 0 1', best: 'd1d8' },
    { name: 'one legal move', fen: '7k/8/8/8/8/8/1q6/K7 w - - 0 1' },
    { name: 'en passant', fen: 'rnbqkbnr/ppp1p1pp/8/3pPp2/8/8/PPPP1PPP/RNBQKBNR w KQkq f6 0 3' },
  ];
  const e = await uciEngine();
  for (const c of cases) {
    e.send(positionLine(c.fen, c.moves));
    e.send('go movetime 150');
    const best = parseBestmove(await e.expect(/^bestmove /));
    assert.ok(legalMoves(c.fen, c.moves).includes(best.move), `${c.name}: ${best.move} is legal`);
    if (c.best) assert.equal(best.move, c.best, c.name);
  }
  // No move at all: mated.
  e.send('position fen 3R2k1/5ppp/8/8/8/8/5PPP/6K1 b - - 0 1');
  e.send('go movetime 150');
  assert.equal(await e.expect(/^bestmove /), 'bestmove 0000');
  e.send('quit');
  assert.equal(await e.ended(), 0);
});

test('the hash tables a page asks for are made, and searched with', async () => {
  // The wasm memory starts small: the tables come by growing it.
  const e = await uciEngine();
  const hash = e.lines.map((l) => (typeof l === 'string' ? parseOption(l) : null)).find((o) => o && o.name === 'Hash');
  assert.ok(hash && hash.type === 'spin', 'the engine offers Hash');
  for (const mb of [16, hash.min, 64]) {
    e.send(`setoption name Hash value ${mb}`);
    e.send('isready');
    await e.expect('readyok');
    assert.deepEqual(
      e.lines.filter((l) => typeof l === 'string' && l.startsWith('info string Hash')),
      [],
      `${mb} MB granted`,
    );
    e.send('position startpos moves e2e4 e7e5');
    e.send('go depth 7');
    const best = parseBestmove(await e.expect(/^bestmove /));
    assert.ok(legalMoves('startpos', ['e2e4', 'e7e5']).includes(best.move), `${mb} MB: ${best.move} is legal`);
  }
  e.send('quit');
  assert.equal(await e.ended(), 0);
});

test('isready and stop are answered during a search', async () => {
  const e = await uciEngine();
  const bestmoves = () => e.lines.filter((l) => typeof l === 'string' && l.startsWith('bestmove')).length;
  for (const go of ['go infinite', 'go movetime 3600000']) {
    const answered = bestmoves();
    e.send('position startpos moves d2d4');
    e.send(go);
    // Searching: an iteration has been reported.
    await e.expect((l) => (parseInfo(l) || {}).depth >= 2, `an iteration of ${go}`);
    e.send('isready');
    await e.expect('readyok');
    assert.equal(bestmoves(), answered, `${go}: readyok came while the search went on`);
    e.send('stop');
    const best = parseBestmove(await e.expect(/^bestmove /));
    assert.ok(legalMoves('startpos', ['d2d4']).includes(best.move), `${go}: ${best.move} is legal`);
  }
  e.send('quit');
  assert.equal(await e.ended(), 0);
});

test('a deep search can wait for input at its deepest plies', async () => {
  // A king and pawn ending reaches 40 plies and more in a moment; the input
  // is polled there, with the whole search on the stack that Asyncify saves.
  const e = await uciEngine();
  const fen = '8/8/8/4k3/8/8/4P3/4K3 w - - 0 1';
  // The ending resolves that fast only with tables the size of the native
  // default; the browser build's own default is smaller.
  e.send('setoption name Hash value 48');
  e.send(positionLine(fen));
  e.send('go depth 60');
  await e.expect((l) => (parseInfo(l) || {}).depth >= 40, 'an iteration of depth 40');
  e.send('isready');
  await e.expect('readyok');
  e.send('stop');
  const best = parseBestmove(await e.expect(/^bestmove /));
  assert.ok(legalMoves(fen).includes(best.move), `${best.move} is legal`);
  e.send('quit');
  assert.equal(await e.ended(), 0);
});

test('the first message can hand the engine its book', async () => {
  // One game with the engine as Black and one as White, openings it would not
  // find by search at depth 1.
  const book = [
    '[Event "t"]\n[White "Player"]\n[Black "Kelvaris 5.3.2 QZ"]\n[Result "0-1"]\n\n1. e4 a6 2. d4 h6 0-1\n',
    '[Event "t"]\n[White "Kelvaris 5.3.2 QZ"]\n[Black "Player"]\n[Result "1-0"]\n\n1. h3 e5 2. a3 d5 1-0\n',
  ].join('\n');
  const e = await uciEngine({ kelbook: book });
  const cases = [
    { moves: ['e2e4'], book: 'a7a6' },
    { moves: ['e2e4', 'a7a6', 'd2d4'], book: 'h7h6' },
    { moves: [], book: 'h2h3' },
    { moves: ['h2h3', 'e7e5'], book: 'a2a3' },
  ];
  for (const c of cases) {
    e.send(positionLine('startpos', c.moves));
    e.send('go depth 1');
    const best = parseBestmove(await e.expect(/^bestmove /));
    assert.equal(best.move, c.book, `after ${c.moves.join(' ') || 'no move'}`);
    assert.ok(e.lines.includes('info string book move'));
  }
  // Out of the book: searched.
  e.send(positionLine('startpos', ['d2d4']));
  e.send('go depth 1');
  await e.expect(/^bestmove /);
  assert.equal(e.lines.filter((l) => l === 'info string book move').length, cases.length);
  e.send('quit');
  assert.equal(await e.ended(), 0);
});

test('closing the input ends the engine, during a search too', async () => {
  const idle = await uciEngine();
  idle.send({ close: true });
  assert.equal(await idle.ended(), 0);

  const busy = await uciEngine();
  busy.send('position startpos');
  busy.send('go infinite');
  await busy.expect((l) => (parseInfo(l) || {}).depth >= 2, 'an iteration');
  busy.send({ close: true });
  assert.equal(await busy.ended(), 0);
});

test('xboard mode plays a move and quits', async () => {
  const e = new WorkerEngine();
  e.send('xboard');
  e.send('protover 2');
  const features = await e.expect(/done=1/);
  assert.match(features, /^feature /);
  e.send('new');
  e.send('sd 4');
  e.send('e2e4');
  const move = (await e.expect(/^move /)).slice(5).trim();
  assert.ok(legalMoves('startpos', ['e2e4']).includes(move), `${move} answers e4`);
  e.send('quit');
  assert.equal(await e.ended(), 0);
});

test('the bench in the worker build takes its command line from the first message', async () => {
  const e = new WorkerEngine(resolve(SITE, '..', 'bench', 'bench.js'));
  // Every position one ply deep: a smoke run, not a measurement.
  e.send({ arguments: ['-99'] });
  const total = await e.expect(/^Bench: \d+ nodes$/);
  assert.ok(Number(total.split(' ')[1]) > 0);
  const rows = e.lines.filter((l) => / depth +1 /.test(l));
  assert.ok(rows.length >= 5, 'every position searched to depth 1');
  assert.equal(await e.ended(), 0);
});
