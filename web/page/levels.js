// The page's levels, from a beginner's to full strength. Each level limits the
// engine in the strongest way the engine itself offers: UCI_LimitStrength with
// UCI_Elo when it advertises them, else Skill Level, else the search alone
// (plies or time per move). The options are read from the engine's "option"
// lines, never assumed.

export const LEVELS = [
  { name: 'Beginner', go: { depth: 1 }, time: 300 },
  { name: 'Novice', go: { depth: 2 }, time: 300 },
  { name: 'Casual', go: { depth: 3 }, time: 500 },
  { name: 'Club', go: { depth: 5, movetime: 1000 }, time: 700 },
  { name: 'Strong club', go: { depth: 7, movetime: 1500 }, time: 1000 },
  { name: 'Expert', go: { movetime: 1000 }, time: 1500 },
  { name: 'Master', go: { movetime: 2500 }, time: 2500 },
  { name: 'Full strength', go: { movetime: 5000 }, time: 5000 },
];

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

// What level index asks of an engine whose options are given (a Map from the
// lower-case name to a parsed option, as UciEngine keeps them):
//   { setoptions: [[name, value], ...], go: 'depth 3', text: 'looks 3 plies ahead' }
export function levelPlan(index, options) {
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
    const time = `thinks ${seconds(level.time)} a move`;
    return { setoptions, go: `movetime ${level.time}`, text: text ? `${text}, ${time}` : time };
  }
  return { setoptions, go: goText(level.go), text: limitText(level.go) };
}
