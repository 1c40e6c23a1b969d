// The page's side of UCI: reading the engine's lines, and a client that runs
// searches on an engine worker. Nothing here knows about the board.

// "option name Skill Level type spin default 20 min 0 max 20" -> an object;
// null for a line that is no option line. Names may hold blanks, and "var"
// may repeat (combo options).
export function parseOption(line) {
  const words = line.trim().split(/\s+/);
  if (words[0] !== 'option' || words[1] !== 'name') return null;
  const keys = new Set(['type', 'default', 'min', 'max', 'var']);
  const option = { name: '', type: '', vars: [] };
  let key = 'name';
  let value = [];
  const flush = () => {
    const text = value.join(' ');
    if (key === 'var') option.vars.push(text);
    else if (key === 'min' || key === 'max') option[key] = Number(text);
    else if (key === 'default') option.default = text;
    else option[key] = text;
  };
  for (const w of words.slice(2)) {
    // A name may itself contain a key word ("Skill Level type" cannot be
    // told apart, but UCI forbids such names); only the first "type" ends it.
    if (keys.has(w) && (key !== 'name' || w === 'type')) {
      flush();
      key = w;
      value = [];
    } else {
      value.push(w);
    }
  }
  flush();
  if (!option.name) return null;
  if (option.type === 'spin' && option.default !== undefined) option.default = Number(option.default);
  if (option.type === 'check' && option.default !== undefined) option.default = option.default === 'true';
  return option;
}

// "info depth 8 score cp -20 nodes 423516 nps 4235160 time 100 pv e7e6 d2d4"
// -> { depth: 8, score: { cp: -20 }, nodes, nps, time, pv: ['e7e6', 'd2d4'] }.
// Scores are the side to move's. An "info string" line gives { string }.
export function parseInfo(line) {
  const words = line.trim().split(/\s+/);
  if (words[0] !== 'info') return null;
  const info = {};
  for (let i = 1; i < words.length; i++) {
    const w = words[i];
    switch (w) {
      case 'string':
        info.string = words.slice(i + 1).join(' ');
        return info;
      case 'pv':
        info.pv = words.slice(i + 1);
        return info;
      case 'score': {
        const kind = words[i + 1];
        const n = Number(words[i + 2]);
        if ((kind === 'cp' || kind === 'mate') && Number.isFinite(n)) {
          info.score = { [kind]: n };
          i += 2;
          if (words[i + 1] === 'lowerbound' || words[i + 1] === 'upperbound') info.score.bound = words[++i];
        }
        break;
      }
      case 'depth':
      case 'seldepth':
      case 'nodes':
      case 'nps':
      case 'time':
      case 'multipv':
      case 'hashfull': {
        const n = Number(words[i + 1]);
        if (Number.isFinite(n)) info[w] = n;
        i++;
        break;
      }
      default:
        break;
    }
  }
  return info;
}

// An info line of the main line: one without "multipv", or the first of
// several. The others are alternatives, never the line the engine plays.
export function isMainLine(info) {
  return !!info && (info.multipv === undefined || info.multipv === 1);
}

// "bestmove e2e4 ponder e7e5" -> { move: 'e2e4', ponder: 'e7e5' }; a side
// with no move gets move null ("bestmove 0000" or "(none)").
export function parseBestmove(line) {
  const words = line.trim().split(/\s+/);
  if (words[0] !== 'bestmove') return null;
  const move = words[1] && /^[a-h][1-8][a-h][1-8][qrbn]?$/.test(words[1]) ? words[1] : null;
  return { move, ponder: words[2] === 'ponder' ? words[3] || null : null };
}

// The position line for a game from start (a FEN; null or the usual start is
// "startpos", which keeps the engine's book) with its moves.
export const STARTPOS_FEN = 'rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 1';
export function positionCommand(start, moves) {
  const base = !start || start === STARTPOS_FEN ? 'position startpos' : `position fen ${start}`;
  return moves.length ? `${base} moves ${moves.join(' ')}` : base;
}

// A UCI engine in a worker (or anything with postMessage and onmessage).
// Every "go" gets exactly one "bestmove", so searches are answered in the
// order they were started; a cancelled one still takes its bestmove.
export class UciEngine {
  constructor(worker) {
    this.worker = worker;
    this.name = '';
    this.options = new Map();
    this.searches = [];
    this.listeners = new Set();
    this.failed = null;
    this.readyWaiters = [];
    worker.onmessage = (e) => {
      if (typeof e.data === 'string') this.receive(e.data);
    };
    worker.onerror = (e) => this.fail(e.message || 'the engine stopped');
  }

  // Sends the book (before anything else) and the UCI greeting; resolves once
  // the engine has named itself and its options.
  start(book) {
    if (typeof book === 'string' && book) this.worker.postMessage({ kelbook: book });
    this.uciok = new Promise((resolve, reject) => {
      this.onUciok = resolve;
      this.onFail = reject;
    });
    this.send('uci');
    return this.uciok;
  }

  send(line) {
    if (this.onSend) this.onSend(line);
    this.worker.postMessage(line);
  }

  // Lines of the engine, to whoever listens (a log, a test).
  onLine(f) {
    this.listeners.add(f);
  }

  receive(line) {
    for (const f of this.listeners) f(line);
    if (line.startsWith('info')) {
      const search = this.searches[0];
      const info = parseInfo(line);
      if (search && info && !search.cancelled) {
        if (info.string !== undefined) search.strings.push(info.string);
        else if (search.onInfo) search.onInfo(info);
      }
    } else if (line.startsWith('bestmove')) {
      const search = this.searches.shift();
      if (search) search.resolve({ ...parseBestmove(line), cancelled: search.cancelled, strings: search.strings });
    } else if (line.startsWith('id name ')) {
      this.name = line.slice(8).trim();
    } else if (line.startsWith('option ')) {
      const o = parseOption(line);
      if (o) this.options.set(o.name.toLowerCase(), o);
    } else if (line === 'uciok') {
      if (this.onUciok) this.onUciok(this);
    } else if (line === 'readyok') {
      const f = this.readyWaiters.shift();
      if (f) f();
    }
  }

  fail(message) {
    this.failed = message;
    if (this.onFail) this.onFail(new Error(message));
    for (const s of this.searches.splice(0)) s.resolve({ move: null, cancelled: true, failed: message, strings: [] });
  }

  option(name) {
    return this.options.get(name.toLowerCase()) || null;
  }

  setOption(name, value) {
    this.send(value === undefined ? `setoption name ${name}` : `setoption name ${name} value ${value}`);
  }

  isReady() {
    return new Promise((resolve) => {
      this.readyWaiters.push(resolve);
      this.send('isready');
    });
  }

  // Searches the game given as its start (a FEN, or null for the usual start)
  // and its UCI moves; resolves with { move, ponder, cancelled, strings }.
  search(start, moves, goArgs, onInfo) {
    return new Promise((resolve) => {
      if (this.failed) {
        resolve({ move: null, cancelled: true, failed: this.failed, strings: [] });
        return;
      }
      this.searches.push({ resolve, onInfo, cancelled: false, strings: [] });
      this.send(positionCommand(start, moves));
      this.send(`go ${goArgs}`);
    });
  }

  get searching() {
    return this.searches.some((s) => !s.cancelled);
  }

  // Ends every running search; their moves, when they come, are marked
  // cancelled and no info of theirs is passed on.
  cancel() {
    let any = false;
    for (const s of this.searches) {
      if (!s.cancelled) any = true;
      s.cancelled = true;
    }
    if (any) this.send('stop');
  }

  terminate() {
    this.cancel();
    this.worker.terminate();
  }
}
