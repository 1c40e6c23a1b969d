// The page's levels, from a beginner's to full strength. Each level limits the
// engine in the strongest way the engine itself offers: UCI_LimitStrength with
// UCI_Elo when it advertises them, else Skill Level, else the search alone
// (plies or time per move). The options are read from the engine's "option"
// lines, never assumed.

// about: who the level suits, for the level notes.
export const LEVELS = [
  { name: 'Beginner', go: { depth: 1 }, time: 300, about: 'for someone who has just learnt the moves: it leaves pieces hanging' },
  { name: 'Novice', go: { depth: 2 }, time: 300, about: 'sees simple threats, still blunders often' },
  { name: 'Casual', go: { depth: 3 }, time: 500, about: 'a sound casual player who misses tactics now and then' },
  { name: 'Club', go: { depth: 5, movetime: 1000 }, time: 700, about: 'a club player: few outright blunders' },
  { name: 'Strong club', go: { depth: 7, movetime: 1500 }, time: 1000, about: 'a strong club player' },
  { name: 'Expert', go: { movetime: 1000 }, time: 1500, about: 'an expert: hard to beat without a plan' },
  { name: 'Master', go: { movetime: 2500 }, time: 2500, about: 'master strength' },
  { name: 'Full strength', go: { movetime: 5000 }, time: 5000, about: 'the engine at its best, nothing held back' },
];

// The search the strongest level asks for, where the engine offers a choice
// (a combo option "Search"); the levels below keep the one they were
// measured with.
export const STRONGEST_SEARCH = 'extended';
export const MEASURED_SEARCH = 'classic';

const FULL = LEVELS.length - 1;

function goText(go) {
  return Object.entries(go)
    .map(([k, v]) => `${k} ${v}`)
    .join(' ');
}

function seconds(ms) {
  return `${(ms / 1000).toLocaleString('en', { maximumFractionDigits: 1 })} s`;
}

function limitText(go) {
  const parts = [];
  if (go.depth) parts.push(go.depth === 1 ? 'looks 1 ply ahead' : `looks ${go.depth} plies ahead`);
  if (go.movetime) parts.push(`${go.depth ? 'at most ' : 'thinks '}${seconds(go.movetime)} a move`);
  return parts.join(', ');
}

// The spin option's value for a level: the first level gets min, full
// strength max, the ones between are spread evenly.
function spread(option, index, step) {
  const v = option.min + ((option.max - option.min) * index) / FULL;
  return Math.min(option.max, Math.max(option.min, Math.round(v / step) * step));
}

function spin(options, name) {
  const o = options.get(name.toLowerCase());
  return o && o.type === 'spin' && Number.isFinite(o.min) && Number.isFinite(o.max) && o.max > o.min ? o : null;
}

function searchChoice(options, full) {
  const o = options.get('search');
  if (!o || o.type !== 'combo') return null;
  const want = full ? STRONGEST_SEARCH : MEASURED_SEARCH;
  const value = o.vars.find((v) => v.toLowerCase() === want);
  return value ? [o.name, value] : null;
}

// What level index asks of an engine whose options are given (a Map from the
// lower-case name to a parsed option, as UciEngine keeps them):
//   { setoptions: [[name, value], ...], go: 'depth 3', text: 'looks 3 plies ahead' }
// With clocks (clockGo, the go command's wtime ... binc) the engine manages
// its own time; a level that limits plies keeps that limit.
export function levelPlan(index, options, clockGo = null) {
  const plan = strengthPlan(index, options, clockGo);
  const search = searchChoice(options, index >= FULL);
  if (search) {
    plan.setoptions.push(search);
    if (index >= FULL && search[1].toLowerCase() === STRONGEST_SEARCH) plan.text = `${plan.text}, with its ${search[1]} search`;
  }
  return plan;
}

function strengthPlan(index, options, clockGo) {
  const level = LEVELS[Math.min(FULL, Math.max(0, index))];
  const elo = spin(options, 'UCI_Elo');
  const limit = options.get('uci_limitstrength');
  const skill = spin(options, 'Skill Level');
  const setoptions = [];
  const full = index >= FULL;
  let text;
  if (elo && limit && limit.type === 'check') {
    setoptions.push([limit.name, full ? 'false' : 'true']);
    if (!full) {
      const value = spread(elo, index, 50);
      setoptions.push([elo.name, value]);
      text = `plays at Elo ${value}`;
    }
    if (skill) setoptions.push([skill.name, skill.max]);
  } else if (skill) {
    const value = full ? skill.max : spread(skill, index, 1);
    setoptions.push([skill.name, value]);
    if (!full) text = `Skill Level ${value} of ${skill.max}`;
  }
  if (setoptions.length) {
    if (clockGo) return { setoptions, go: clockGo, text: text ? `${text}, on the clock` : 'no limit but the clock' };
    const time = `thinks ${seconds(level.time)} a move`;
    return { setoptions, go: `movetime ${level.time}`, text: text ? `${text}, ${time}` : time };
  }
  if (clockGo) {
    const go = level.go.depth ? `${clockGo} depth ${level.go.depth}` : clockGo;
    return { setoptions, go, text: level.go.depth ? limitText({ depth: level.go.depth }) : 'no limit but the clock' };
  }
  return { setoptions, go: goText(level.go), text: limitText(level.go) };
}
