// The page's reading of UCI and its levels, on lines an engine may send: the
// page must use what the engine offers and never count on an option.
import { test } from 'node:test';
import assert from 'node:assert/strict';
import { parseBestmove, parseInfo, parseOption } from '../page/uci.js';
import { LEVELS, levelPlan } from '../page/levels.js';
import { gameEnd, pvToSan, scoreText } from '../page/game.js';
import { Chess } from 'chess.js';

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
