// Move sounds, made in the page with the Web Audio API: short tones and a
// touch of filtered noise, no sound files. Off until the person turns them
// on; the audio context is made at the first sound, after a click.

let context = null;

function audio() {
  if (!context) {
    const Context = window.AudioContext || window.webkitAudioContext;
    if (!Context) return null;
    context = new Context();
  }
  if (context.state === 'suspended') context.resume();
  return context;
}

// A tone of frequency hz that starts at `at` seconds from now and dies away
// in `length` seconds.
function tone(ctx, hz, at, length, volume, type = 'sine') {
  const t = ctx.currentTime + at;
  const osc = ctx.createOscillator();
  const gain = ctx.createGain();
  osc.type = type;
  osc.frequency.setValueAtTime(hz, t);
  gain.gain.setValueAtTime(0.0001, t);
  gain.gain.exponentialRampToValueAtTime(volume, t + 0.005);
  gain.gain.exponentialRampToValueAtTime(0.0001, t + length);
  osc.connect(gain).connect(ctx.destination);
  osc.start(t);
  osc.stop(t + length + 0.02);
}

// A knock: a burst of noise through a band-pass filter, as wood on wood.
function knock(ctx, hz, volume) {
  const length = 0.08;
  const buffer = ctx.createBuffer(1, Math.ceil(ctx.sampleRate * length), ctx.sampleRate);
  const data = buffer.getChannelData(0);
  for (let i = 0; i < data.length; i++) data[i] = (Math.random() * 2 - 1) * Math.pow(1 - i / data.length, 4);
  const source = ctx.createBufferSource();
  source.buffer = buffer;
  const filter = ctx.createBiquadFilter();
  filter.type = 'bandpass';
  filter.frequency.value = hz;
  filter.Q.value = 3;
  const gain = ctx.createGain();
  gain.gain.value = volume;
  source.connect(filter).connect(gain).connect(ctx.destination);
  source.start();
}

const SOUNDS = {
  move: (ctx) => {
    knock(ctx, 1800, 1.2);
    tone(ctx, 520, 0, 0.07, 0.08);
  },
  capture: (ctx) => {
    knock(ctx, 900, 1.8);
    tone(ctx, 300, 0, 0.12, 0.12, 'triangle');
  },
  check: (ctx) => {
    knock(ctx, 1800, 1);
    tone(ctx, 880, 0, 0.12, 0.1);
    tone(ctx, 1175, 0.1, 0.16, 0.1);
  },
  end: (ctx) => {
    tone(ctx, 523, 0, 0.4, 0.12);
    tone(ctx, 659, 0.12, 0.4, 0.12);
    tone(ctx, 784, 0.24, 0.6, 0.12);
  },
  low: (ctx) => tone(ctx, 1400, 0, 0.05, 0.06, 'square'),
};

export class Sounds {
  constructor(enabled) {
    this.enabled = enabled;
    this.played = 0;
  }

  play(name) {
    if (!this.enabled || !SOUNDS[name]) return;
    const ctx = audio();
    if (!ctx) return;
    SOUNDS[name](ctx);
    // How many sounds were made, where the page's tests can read it.
    document.body.dataset.sounds = String(++this.played);
  }

  // The sound for a chess.js move.
  forMove(move, check) {
    this.play(check ? 'check' : move.captured ? 'capture' : 'move');
  }
}
