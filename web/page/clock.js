// Time controls and the two clocks of a game. The clock knows nothing of the
// board: the page presses it after each move, and asks it whose flag fell.
// Time is read from a function (performance.now in the page), so that tests
// can run it on a clock of their own.

export const TIME_CONTROLS = [
  { id: '1+0', minutes: 1, increment: 0, name: '1 + 0', kind: 'Bullet' },
  { id: '3+2', minutes: 3, increment: 2, name: '3 + 2', kind: 'Blitz' },
  { id: '5+3', minutes: 5, increment: 3, name: '5 + 3', kind: 'Blitz' },
  { id: '10+5', minutes: 10, increment: 5, name: '10 + 5', kind: 'Rapid' },
  { id: '15+10', minutes: 15, increment: 10, name: '15 + 10', kind: 'Rapid' },
  // No clocks: the engine thinks its level's time a move, as it always did.
  { id: 'move', minutes: 0, increment: 0, name: 'Time a move', kind: 'No clock' },
];

export const DEFAULT_TIME_CONTROL = '5+3';

export function timeControl(id) {
  return TIME_CONTROLS.find((t) => t.id === id) || TIME_CONTROLS.find((t) => t.id === DEFAULT_TIME_CONTROL);
}

export class Clock {
  // base and increment in milliseconds.
  constructor(base, increment, now) {
    this.now = now;
    this.increment = increment;
    this.left = { w: base, b: base };
    this.running = null; // the side whose time runs
    this.since = 0; // when it began to run
  }

  // Milliseconds left for side, now; never below zero.
  remaining(side) {
    const spent = this.running === side ? this.now() - this.since : 0;
    return Math.max(0, this.left[side] - spent);
  }

  // Lets side's time run (after a take-back, or at the first move).
  start(side) {
    this.stop();
    this.running = side;
    this.since = this.now();
  }

  // Stops the clock that runs, keeping its time.
  stop() {
    if (!this.running) return;
    this.left[this.running] = this.remaining(this.running);
    this.running = null;
  }

  // side has moved: its increment is added and the other side's time runs.
  // A side whose flag fell before its move gains nothing.
  press(side) {
    const flagged = this.remaining(side) <= 0;
    this.stop();
    if (!flagged) this.left[side] += this.increment;
    this.start(side === 'w' ? 'b' : 'w');
  }

  // The side whose time has run out, or null.
  flagged() {
    for (const side of ['w', 'b']) if (this.remaining(side) <= 0) return side;
    return null;
  }

  // The clocks as a UCI go command gives them to the engine.
  goText() {
    const ms = (side) => Math.max(1, Math.floor(this.remaining(side)));
    return `wtime ${ms('w')} btime ${ms('b')} winc ${this.increment} binc ${this.increment}`;
  }
}

// "4:59", "0:42", and tenths in the last 20 seconds: "0:09.4". A clock shows
// the time down to the next whole second, so it reads 0:00 only at the flag.
export function clockText(ms) {
  if (ms < 20000) {
    const tenths = Math.ceil(ms / 100);
    const s = Math.floor(tenths / 10);
    return `0:${String(s).padStart(2, '0')}.${tenths % 10}`;
  }
  const total = Math.ceil(ms / 1000);
  const h = Math.floor(total / 3600);
  const m = Math.floor((total % 3600) / 60);
  const s = String(total % 60).padStart(2, '0');
  return h ? `${h}:${String(m).padStart(2, '0')}:${s}` : `${m}:${s}`;
}
