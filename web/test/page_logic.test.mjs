// The page's reading of UCI and its levels, on lines an engine may send: the
// page must use what the engine offers and never count on an option.
import { test } from 'node:test';
import assert from 'node:assert/strict';
import { isMainLine, parseBestmove, parseInfo, parseOption, positionCommand } from '../page/uci.js';
import { LEVELS, levelPlan } from '../page/levels.js';
import { acceptsDraw, canMate, gameEnd, gamePgn, pvToSan, readFen, readPgn, scoreText, whiteShare } from '../page/game.js';
import { Clock, clockText } from '../page/clock.js';
import { readPlacement, writePlacement } from '../page/editor.js';
import { Chess960Game, chess960Fen, chess960Pgn, chess960Rank, isChess960Fen, readChess960Fen } from '../page/chess960.js';
import { WorkerEngine } from './worker_engine.mjs';
import { Chess } from 'chess.js';

test('only the first of several lines is the main line', () => {
  const cases = [
    ['info depth 5 score cp 20 nodes 100 nps 1000 time 100 pv e2e4 e7e5', true],
    ['info depth 5 multipv 1 score cp 20 nodes 100 pv e2e4 e7e5', true],
    ['info depth 5 multipv 2 score cp 10 nodes 100 pv d2d4 d7d5', false],
    ['info depth 5 multipv 12 score cp -40 nodes 100 pv a2a3', false],
  ];
  for (const [line, main] of cases) assert.equal(isMainLine(parseInfo(line)), main, line);
  assert.equal(isMainLine(null), false);
});

test('option lines', () => {
  const cases = [
    ['option name Hash type spin default 16 min 1 max 1024', { name: 'Hash', type: 'spin', default: 16, min: 1, max: 1024 }],
    ['option name Skill Level type spin default 20 min 0 max 20', { name: 'Skill Level', type: 'spin', default: 20, min: 0, max: 20 }],
    ['option name UCI_LimitStrength type check default false', { name: 'UCI_LimitStrength', type: 'check', default: false }],
    ['option name Move Overhead type spin default 50 min 0 max 5000', { name: 'Move Overhead', type: 'spin', default: 50, min: 0, max: 5000 }],
    ['option name Style type combo default Normal var Solid var Normal var Risky', { name: 'Style', type: 'combo', default: 'Normal', vars: ['Solid', 'Normal', 'Risky'] }],
    ['option name Clear Hash type button', { name: 'Clear Hash', type: 'button' }],
    ['option name Default Book type string default <empty>', { name: 'Default Book', type: 'string', default: '<empty>' }],
    ['id name Kelvaris 5.3.2 QZ', null],
    ['option type spin', null],
  ];
  for (const [line, want] of cases) {
    const got = parseOption(line);
    if (want === null) {
      assert.equal(got, null, line);
      continue;
    }
    for (const [k, v] of Object.entries(want)) assert.deepEqual(got[k], v, `${line}: ${k}`);
  }
});

test('info and bestmove lines', () => {
  const cases = [
    [
      'info depth 8 score cp -20 nodes 423516 nps 4235160 time 100 pv e7e6 d2d4',
      { depth: 8, score: { cp: -20 }, nodes: 423516, nps: 4235160, time: 100, pv: ['e7e6', 'd2d4'] },
    ],
    ['info depth 10 score cp 8 lowerbound nodes 5 nps 5 time 1 pv g1f3', { depth: 10, score: { cp: 8, bound: 'lowerbound' }, pv: ['g1f3'] }],
    ['info depth 3 score mate -2 nodes 99 pv e1e2 d8h4', { score: { mate: -2 }, pv: ['e1e2', 'd8h4'] }],
    ['info string book move', { string: 'book move' }],
    ['info nodes 3948844 nps 5135037 time 769', { nodes: 3948844, time: 769 }],
    ['info depth 0 score mate 0', { depth: 0, score: { mate: 0 } }],
  ];
  for (const [line, want] of cases) {
    const got = parseInfo(line);
    for (const [k, v] of Object.entries(want)) assert.deepEqual(got[k], v, `${line}: ${k}`);
  }
  assert.equal(parseInfo('bestmove e2e4'), null);
  assert.deepEqual(parseBestmove('bestmove e7e8q ponder a2a1'), { move: 'e7e8q', ponder: 'a2a1' });
  assert.deepEqual(parseBestmove('bestmove 0000'), { move: null, ponder: null });
  assert.deepEqual(parseBestmove('bestmove (none)'), { move: null, ponder: null });
});

function options(lines) {
  return new Map(lines.map(parseOption).map((o) => [o.name.toLowerCase(), o]));
}

test('levels use the strongest limit the engine offers', () => {
  const none = options(['option name Ponder type check default false']);
  const skill = options(['option name Skill Level type spin default 20 min 0 max 20']);
  const elo = options([
    'option name UCI_LimitStrength type check default false',
    'option name UCI_Elo type spin default 2800 min 1350 max 2850',
    'option name Skill Level type spin default 20 min 0 max 20',
  ]);
  // An Elo option without the switch that enables it is not used.
  const eloAlone = options(['option name UCI_Elo type spin default 2800 min 1350 max 2850']);
  const first = 0;
  const full = LEVELS.length - 1;

  assert.deepEqual(levelPlan(first, none), { setoptions: [], go: 'depth 1', text: 'looks 1 ply ahead' });
  assert.deepEqual(levelPlan(full, none).setoptions, []);
  assert.match(levelPlan(full, none).go, /^movetime \d+$/);
  assert.deepEqual(levelPlan(first, eloAlone), levelPlan(first, none));

  assert.deepEqual(levelPlan(first, skill).setoptions, [['Skill Level', 0]]);
  assert.deepEqual(levelPlan(full, skill).setoptions, [['Skill Level', 20]]);
  assert.match(levelPlan(first, skill).text, /^Skill Level 0 of 20, thinks/);

  assert.deepEqual(levelPlan(first, elo).setoptions, [
    ['UCI_LimitStrength', 'true'],
    ['UCI_Elo', 1350],
    ['Skill Level', 20],
  ]);
  assert.deepEqual(levelPlan(full, elo).setoptions, [
    ['UCI_LimitStrength', 'false'],
    ['Skill Level', 20],
  ]);
  // Every level asks for a stronger or equal game than the one below it.
  let last = 0;
  for (let i = 0; i < full; i++) {
    const value = levelPlan(i, elo).setoptions.find(([n]) => n === 'UCI_Elo')[1];
    assert.ok(value >= 1350 && value <= 2850 && value >= last, `level ${i + 1}: Elo ${value}`);
    last = value;
  }
  for (let i = 0; i <= full; i++) {
    for (const o of [none, skill, elo]) {
      const plan = levelPlan(i, o);
      assert.match(plan.go, /^(depth \d+|movetime \d+|depth \d+ movetime \d+)$/);
      assert.ok(plan.text.length > 0, 'each level says what it limits');
    }
  }
});

test('what the page shows of a game', () => {
  const start = new Chess().fen();
  assert.equal(pvToSan(start, ['e2e4', 'e7e5', 'g1f3']), '1. e4 e5 2. Nf3');
  assert.equal(pvToSan('rnbqkbnr/pppppppp/8/8/4P3/8/PPPP1PPP/RNBQKBNR b KQkq - 0 1', ['e7e5', 'g1f3']), '1… e5 2. Nf3');
  // The line stops at the first move that is not legal.
  assert.equal(pvToSan(start, ['e2e4', 'e2e4', 'g1f3']), '1. e4');
  assert.equal(pvToSan('8/1P6/8/8/8/8/6k1/K7 w - - 0 1', ['b7b8n']), '1. b8=N');

  assert.equal(scoreText({ cp: 35 }, 'w'), '+0.35');
  assert.equal(scoreText({ cp: 35 }, 'b'), '−0.35');
  assert.equal(scoreText({ cp: 0 }, 'b'), '0.00');
  assert.equal(scoreText({ mate: 3 }, 'w'), '#3');
  assert.equal(scoreText({ mate: 2 }, 'b'), '#−2');

  const ends = [
    ['rnb1kbnr/pppp1ppp/8/4p3/6Pq/5P2/PPPPP2P/RNBQKBNR w KQkq - 1 3', 'checkmate', '0-1'],
    ['7k/5Q2/6K1/8/8/8/8/8 b - - 0 1', 'stalemate', '1/2-1/2'],
    ['8/8/4k3/8/8/3NK3/8/8 w - - 0 1', 'insufficient material', '1/2-1/2'],
    ['8/8/4k3/8/8/3RK3/8/8 w - - 100 80', 'fifty moves', '1/2-1/2'],
    ['8/8/4k3/8/8/3RK3/8/8 w - - 10 80', null, null],
  ];
  for (const [fen, reason, result] of ends) {
    const end = gameEnd(new Chess(fen));
    assert.equal(end && end.reason, reason, fen);
    assert.equal(end && end.result, result, fen);
  }
  const repeated = new Chess();
  for (const m of ['Nf3', 'Nf6', 'Ng1', 'Ng8', 'Nf3', 'Nf6', 'Ng1', 'Ng8']) repeated.move(m);
  assert.equal(gameEnd(repeated).reason, 'repetition');
});

test('levels on the clock, and the search the strongest level asks for', () => {
  const elo = options([
    'option name UCI_LimitStrength type check default false',
    'option name UCI_Elo type spin default 2240 min 1420 max 2240',
    'option name Search type combo default classic var classic var extended',
  ]);
  const none = options(['option name Ponder type check default false']);
  const clock = 'wtime 60000 btime 60000 winc 1000 binc 1000';
  const full = LEVELS.length - 1;
  // With clocks the engine manages its time; a ply limit stays a ply limit.
  assert.equal(levelPlan(0, elo, clock).go, clock);
  assert.equal(levelPlan(full, elo, clock).go, clock);
  assert.equal(levelPlan(0, none, clock).go, `${clock} depth 1`);
  assert.equal(levelPlan(full, none, clock).go, clock);
  // The levels were measured with the classic search; only full strength
  // takes the extended one, and only from an engine that offers it.
  assert.deepEqual(levelPlan(0, elo).setoptions.at(-1), ['Search', 'classic']);
  assert.deepEqual(levelPlan(full, elo).setoptions.at(-1), ['Search', 'extended']);
  assert.match(levelPlan(full, elo).text, /extended search/);
  assert.ok(!levelPlan(full, none).setoptions.length);
  const odd = options(['option name Search type combo default fast var fast var slow']);
  assert.deepEqual(levelPlan(full, odd).setoptions, []);
});

test('the position line for a game', () => {
  const start = 'rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 1';
  assert.equal(positionCommand(null, []), 'position startpos');
  assert.equal(positionCommand(start, ['e2e4']), 'position startpos moves e2e4');
  assert.equal(positionCommand('8/8/4k3/8/8/3RK3/8/8 w - - 0 1', []), 'position fen 8/8/4k3/8/8/3RK3/8/8 w - - 0 1');
  assert.equal(positionCommand('8/8/4k3/8/8/3RK3/8/8 w - - 0 1', ['d3d4']), 'position fen 8/8/4k3/8/8/3RK3/8/8 w - - 0 1 moves d3d4');
});

test('clocks: increments, the flag, what the engine is told, what is shown', () => {
  let t = 0;
  const clock = new Clock(60000, 2000, () => t);
  assert.equal(clock.flagged(), null);
  clock.start('w');
  t = 5000;
  assert.equal(clock.remaining('w'), 55000);
  assert.equal(clock.remaining('b'), 60000);
  clock.press('w');
  assert.equal(clock.remaining('w'), 57000, 'the increment comes after the move');
  assert.equal(clock.running, 'b');
  t = 6500;
  assert.equal(clock.goText(), 'wtime 57000 btime 58500 winc 2000 binc 2000');
  clock.stop();
  t = 100000;
  assert.equal(clock.remaining('b'), 58500, 'a stopped clock keeps its time');
  clock.start('b');
  t = 158500;
  assert.equal(clock.flagged(), 'b');
  clock.press('b');
  assert.equal(clock.remaining('b'), 0, 'no increment after the flag');

  const shown = [
    [300000, '5:00'],
    [299001, '5:00'],
    [59000, '0:59'],
    [20000, '0:20'],
    [19950, '0:20.0'],
    [19900, '0:19.9'],
    [9400, '0:09.4'],
    [50, '0:00.1'],
    [0, '0:00.0'],
    [3600000, '1:00:00'],
  ];
  for (const [ms, text] of shown) assert.equal(clockText(ms), text, `${ms} ms`);
});

test('FEN and PGN as a person gives them', () => {
  const fens = [
    ['rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 1', 'rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 1'],
    // The board alone: White to move, no castling.
    ['4k3/8/8/8/8/8/8/4K2R', '4k3/8/8/8/8/8/8/4K2R w - - 0 1'],
    // Castling rights without their rook are dropped.
    ['4k3/8/8/8/8/8/8/4K2R w KQkq - 0 1', '4k3/8/8/8/8/8/8/4K2R w K - 0 1'],
    ['  4k3/8/8/8/8/8/4Q3/4K3   b  ', '4k3/8/8/8/8/8/4Q3/4K3 b - - 0 1'],
  ];
  for (const [text, fen] of fens) assert.deepEqual(readFen(text), { fen }, text);
  const bad = [
    ['', /empty/],
    ['hello', /Not a position/],
    ['8/8/8/8/8/8/8/8 w - - 0 1', /king/],
    ['kk6/8/8/8/8/8/8/4K3 w', /king/],
    ['P3k3/8/8/8/8/8/8/4K3 w', /pawn|edge/i],
    ['4k3/8/8/8/8/8/4Q3/4K3 w', /not to move \(Black\) is in check/],
    ['4k3/8/8/8/8/8/8/4K3 x', /Not a position/],
  ];
  for (const [text, error] of bad) assert.match(readFen(text).error || '', error, text);

  const game = readPgn('[Event "x"]\n\n1. e4 e5 2. Nf3 {a comment} Nc6 (2... d6) 3. Bb5 *');
  assert.deepEqual(game.moves, ['e2e4', 'e7e5', 'g1f3', 'b8c6', 'f1b5']);
  assert.equal(game.start, new Chess().fen());
  const setUp = readPgn('[SetUp "1"]\n[FEN "4k3/8/8/8/8/8/8/4K2R w K - 0 1"]\n\n1. O-O Kd7 *');
  assert.deepEqual(setUp, { start: '4k3/8/8/8/8/8/8/4K2R w K - 0 1', moves: ['e1g1', 'e8d7'], headers: setUp.headers });
  assert.match(readPgn('1. e4 e5 2. Ke3 *').error, /Ke3 is not a legal move/);
  assert.match(readPgn('1. e4 e5 2. Nf9 *').error, /Not a game/);
  assert.match(readPgn('').error, /empty/);
  // A game from a position is written with it.
  const pgn = gamePgn([['Result', '*']], ['O-O'], '4k3/8/8/8/8/8/8/4K2R w K - 0 1');
  assert.match(pgn, /\[FEN "4k3\/8\/8\/8\/8\/8\/8\/4K2R w K - 0 1"\]/);
  assert.deepEqual(readPgn(pgn).moves, ['e1g1']);
});

test('a flag against a side that cannot mate, draw offers, the evaluation bar', () => {
  const mating = [
    ['4k3/8/8/8/8/8/8/4K3 w - - 0 1', 'w', false],
    ['4k3/8/8/8/8/8/8/3NK3 w - - 0 1', 'w', false],
    ['4k3/8/8/8/8/8/8/3BK3 w - - 0 1', 'w', false],
    ['4k3/8/8/8/8/8/4P3/4K3 w - - 0 1', 'w', true],
    ['4k3/8/8/8/8/8/8/2NNK3 w - - 0 1', 'w', true],
    ['4k3/8/8/8/8/8/8/3RK3 w - - 0 1', 'b', false],
  ];
  for (const [fen, side, want] of mating) assert.equal(canMate(new Chess(fen), side), want, `${fen} ${side}`);

  const offers = [
    [{ cp: -80 }, 10, true],
    [{ cp: -49 }, 10, false],
    [{ cp: 10 }, 20, false],
    [{ cp: 10 }, 60, true],
    [{ cp: 150 }, 90, false],
    [{ mate: -3 }, 10, true],
    [{ mate: 2 }, 90, false],
    [null, 10, false],
  ];
  for (const [score, plies, want] of offers) assert.equal(acceptsDraw(score, plies), want, JSON.stringify([score, plies]));

  assert.equal(whiteShare({ cp: 0 }, 'w'), 0.5);
  assert.ok(whiteShare({ cp: 100 }, 'w') > 0.55 && whiteShare({ cp: 100 }, 'w') < 0.65);
  assert.equal(whiteShare({ cp: 100 }, 'b'), 1 - whiteShare({ cp: 100 }, 'w'));
  assert.equal(whiteShare({ mate: 2 }, 'b'), 0);
  assert.equal(whiteShare({ mate: -2 }, 'b'), 1);
  assert.equal(whiteShare({ mate: 0 }, 'w'), 0, 'White to move and mated');
  assert.equal(whiteShare({ mate: 0 }, 'b'), 1);
});

test('the editor reads and writes the board of a FEN', () => {
  for (const placement of ['rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR', '8/8/8/8/8/8/8/8', '4k3/8/8/3pP3/8/8/8/R3K2R']) {
    assert.equal(writePlacement(readPlacement(placement)), placement);
  }
  assert.deepEqual(readPlacement('4k3/8/8/8/8/8/8/R3K3'), { e8: 'bk', a1: 'wr', e1: 'wk' });
});

test('Chess960 start positions by their numbers', () => {
  assert.equal(chess960Rank(518), 'RNBQKBNR');
  assert.equal(chess960Rank(0), 'BBQNNRKR');
  assert.equal(chess960Rank(959), 'RKRNNQBB');
  assert.equal(chess960Fen(518), 'rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w HAha - 0 1');
  const ranks = new Set();
  for (let n = 0; n < 960; n++) {
    const r = chess960Rank(n);
    ranks.add(r);
    const b = [...r].map((p, i) => (p === 'B' ? i % 2 : -1)).filter((x) => x >= 0);
    assert.deepEqual(b.sort(), [0, 1], `${n} ${r}: bishops on both colours`);
    assert.match(r, /R.*K.*R/, `${n} ${r}: the king between its rooks`);
  }
  assert.equal(ranks.size, 960);
});

function perft(game, depth) {
  if (depth === 0) return 1;
  let n = 0;
  for (const m of game.moves({ verbose: true })) {
    game.move({ from: m.from, to: m.to, promotion: m.promotion });
    n += perft(game, depth - 1);
    game.undo();
  }
  return n;
}

test('Chess960 rules in the page: castling as the engine plays it, counted against its perft', async () => {
  // Positions where castling is near: rooks and kings on other files, paths
  // through attacked squares, a rook beside its king.
  const positions = [
    'bqnb1rkr/pp3ppp/3ppn2/2p5/5P2/P2P4/NPP1P1PP/BQ1BNRKR w HFhf - 2 9',
    '2nnrbkr/p1qppppp/8/1ppb4/6PP/3PP3/PPP2P2/BQNNRBKR w HEhe - 1 9',
    'b1q1rrkb/pppppppp/3nn3/8/P7/1PPP4/4PPPP/BQNNRKRB w GE - 1 9',
    '1r2k2r/8/8/8/8/8/8/R3KR2 w FAhb - 0 1',
  ];
  const engine = new WorkerEngine();
  try {
    engine.send('xboard');
    engine.send('variant fischerandom');
    for (const fen of positions) {
      engine.send(`setboard ${fen}`);
      engine.send('sd 2');
      engine.send('perft');
      await engine.expect(/^Depth: 1 /);
      const count = Number((await engine.expect(/^Depth: 2 /)).split(' ').at(-1));
      assert.equal(perft(new Chess960Game(fen), 2), count, fen);
    }
  } finally {
    engine.terminate();
  }

  const g = new Chess960Game('1r2k2r/8/8/8/8/8/8/R3KR2 w FAhb - 0 1');
  assert.deepEqual(g.moves({ square: 'e1' }).filter((m) => m.startsWith('O')).sort(), ['O-O', 'O-O-O']);
  // The king onto its rook, or to its own new square: the same castling.
  assert.equal(g.move({ from: 'e1', to: 'f1' }).san, 'O-O');
  assert.equal(g.fen(), '1r2k2r/8/8/8/8/8/8/R4RK1 b hb - 1 1');
  g.undo();
  assert.equal(g.move({ from: 'e1', to: 'c1' }).san, 'O-O-O');
  assert.equal(g.fen(), '1r2k2r/8/8/8/8/8/8/2KR1R2 b hb - 1 1');
  assert.equal(uciOfLast(g), 'e1a1');
  // A rook that moves loses its right; a king that moves, both.
  const h = new Chess960Game('1r2k2r/8/8/8/8/8/8/R3KR2 b FAhb - 0 1');
  h.move('Rb7');
  assert.equal(h.fen().split(' ')[2], 'FAh');
  h.move('Ke2');
  assert.equal(h.fen().split(' ')[2], 'h');
  assert.match(chess960Pgn([['Result', '*']], g, '1r2k2r/8/8/8/8/8/8/R3KR2 w FAhb - 0 1'), /\[Variant "Chess960"\][^]*\n\n1\. O-O-O \*$/);

  assert.ok(isChess960Fen('1r2k2r/8/8/8/8/8/8/R3KR2 w FAhb - 0 1'));
  assert.ok(!isChess960Fen('4k3/8/8/8/8/8/8/R3K2R w KQ - 0 1'));
  // Rights without their rook are dropped; a broken board is refused.
  assert.deepEqual(readChess960Fen('1r2k2r/8/8/8/8/8/8/R3KR2 w HFAhgb - 0 1'), { fen: '1r2k2r/8/8/8/8/8/8/R3KR2 w FAhb - 0 1' });
  assert.match(readChess960Fen('1r2k2r/8/8/8/8/8/8/R4R2 w FA - 0 1').error, /king/);
});

function uciOfLast(game) {
  const m = game.history({ verbose: true }).at(-1);
  return m.from + m.to;
}
