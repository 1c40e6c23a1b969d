// The web build against the native one, in one run (bench/web_bench.sh
// builds both and calls this):
//   - bench (the same program, linked as the worker is) natively, in a node
//     worker thread and in a Chromium Web Worker: nodes per second and the
//     signature, which must be the same everywhere;
//   - the engine itself (kelvaris.js, the worker the page runs) searching the
//     bench positions over UCI with go depth, against the native engine: the
//     node counts must agree, the ratio is what a player gets;
//   - the page's size, as served and gzipped;
//   - the time from loading the page to the engine's first move (engine
//     playing White at the fastest level and at the default one).
// Runs alternate between the builds; medians of the ratios are printed.
//
//   node bench/web_bench.mjs --native DIR --web DIR [--runs N] [--loads N] [--part speed,page]
import { spawn } from 'node:child_process';
import { Worker } from 'node:worker_threads';
import { mkdtempSync, readdirSync, readFileSync, rmSync, statSync, symlinkSync } from 'node:fs';
import { gzipSync } from 'node:zlib';
import { tmpdir } from 'node:os';
import { join, resolve } from 'node:path';
import { fileURLToPath } from 'node:url';

const root = resolve(fileURLToPath(new URL('..', import.meta.url)));
const { serve } = await import(join(root, 'web', 'test', 'serve.mjs'));
const { launch, findChromium, chromiumVersion } = await import(join(root, 'web', 'test', 'chromium.mjs'));

const args = Object.fromEntries(
  process.argv
    .slice(2)
    .reduce((pairs, a, i, all) => (a.startsWith('--') ? [...pairs, [a.slice(2), all[i + 1]]] : pairs), []),
);
const nativeDir = args.native;
const webDir = args.web;
const runs = Number(args.runs || 3);
// speed: bench and the engine's search; page: its size and load time.
const parts = (args.part || 'speed,page').split(',');
const loads = Number(args.loads || 5);
if (!nativeDir || !webDir) {
  console.error('usage: node bench/web_bench.mjs --native BUILD-DIR --web BUILD-WEB-DIR [--runs N] [--loads N]');
  process.exit(2);
}
const site = join(webDir, 'site');

const median = (xs) => {
  const s = [...xs].sort((a, b) => a - b);
  return s.length % 2 ? s[(s.length - 1) / 2] : (s[s.length / 2 - 1] + s[s.length / 2]) / 2;
};
const fmt = (x, d = 3) => x.toFixed(d);

// ---------------------------------------------------------------- transports
// Each runs one program and hands its lines to onLine; send() posts a line.

function nativeProcess(exe, onLine, argv = []) {
  const p = spawn(exe, argv, { stdio: ['pipe', 'pipe', 'inherit'] });
  let buf = '';
  p.stdout.setEncoding('utf8');
  p.stdout.on('data', (d) => {
    buf += d;
    for (let k; (k = buf.indexOf('\n')) >= 0; buf = buf.slice(k + 1)) onLine(buf.slice(0, k));
  });
  const ended = new Promise((r) => p.on('exit', r));
  return { send: (l) => p.stdin.write(l + '\n'), ended, close: () => p.stdin.end() };
}

function nodeWorker(script, onLine) {
  const w = new Worker(script);
  w.on('message', (m) => typeof m === 'string' && onLine(m));
  const ended = new Promise((r) => w.on('exit', r));
  return { send: (l) => w.postMessage(l), ended, close: () => w.terminate() };
}

let browser;
let benchPage;
async function chromiumWorker(script, onLine) {
  const id = `w${Math.random().toString(36).slice(2)}`;
  await benchPage.evaluate(
    (id, script) => {
      const w = new Worker(script);
      window[id] = w;
      w.onmessage = (e) => window.benchLine(id, e.data);
      w.onerror = (e) => window.benchLine(id, `worker error: ${e.message}`);
    },
    id,
    script,
  );
  chromiumListeners.set(id, onLine);
  let ended;
  const done = new Promise((r) => (ended = r));
  chromiumEnds.set(id, ended);
  return {
    send: (l) => benchPage.evaluate((id, l) => window[id].postMessage(l), id, l),
    ended: done,
    close: async () => {
      await benchPage.evaluate((id) => window[id].terminate(), id);
      ended();
    },
  };
}
const chromiumListeners = new Map();
const chromiumEnds = new Map();

// Lines as a queue to wait on.
function lineQueue() {
  const lines = [];
  let wake = null;
  return {
    push(l) {
      lines.push(l);
      if (wake) wake();
    },
    async next(re) {
      for (;;) {
        while (lines.length) {
          const l = lines.shift();
          if (re.test(l)) return l;
        }
        await new Promise((r) => (wake = r));
        wake = null;
      }
    },
  };
}

// ---------------------------------------------------------------- bench

async function runBench(kind) {
  const q = lineQueue();
  const out = [];
  const onLine = (l) => {
    out.push(l);
    q.push(l);
  };
  let t;
  if (kind === 'native') t = nativeProcess(join(nativeDir, 'bench', 'bench'), onLine);
  else if (kind === 'node') t = nodeWorker(join(webDir, 'bench', 'bench.js'), onLine);
  else t = await chromiumWorker('/bench/bench.js', onLine);
  // The worker builds start at their first message; the command line is empty.
  if (kind !== 'native') await t.send({ arguments: [] });
  await q.next(/^Time: /);
  if (kind === 'chromium') await t.close();
  else await t.ended;
  const signature = Number(/^Bench: (\d+) nodes$/m.exec(out.join('\n'))[1]);
  const nps = Number(/Nodes\/second: (\d+)/.exec(out.join('\n'))[1]);
  return { signature, nps };
}

// ---------------------------------------------------------------- engine search

function benchPositions() {
  const text = readFileSync(join(root, 'bench', 'bench_positions.h'), 'utf8');
  return [...text.matchAll(/\{"([^"]+)", "([^"]+)", (\d+)\}/g)].map((m) => ({ name: m[1], fen: m[2], depth: Number(m[3]) }));
}

async function runEngine(kind, positions) {
  const q = lineQueue();
  let t;
  if (kind === 'native') t = nativeProcess(join(nativeDir, 'kelvaris'), (l) => q.push(l));
  else if (kind === 'node') t = nodeWorker(join(site, 'kelvaris.js'), (l) => q.push(l));
  else t = await chromiumWorker('/site/kelvaris.js', (l) => q.push(l));
  await t.send('uci');
  await q.next(/^uciok$/);
  // The browser build starts with smaller tables; counts compare at one size.
  await t.send('setoption name Hash value 48');
  let nodes = 0;
  let ms = 0;
  const counts = [];
  for (const p of positions) {
    await t.send('ucinewgame');
    await t.send(`position fen ${p.fen}`);
    await t.send(`go depth ${p.depth}`);
    const line = await q.next(/^info nodes \d+ nps \d+ time \d+/);
    const [, n, , time] = line.split(' ').filter((_, i) => i % 2 === 0).map(Number);
    counts.push(n);
    nodes += n;
    ms += time;
    await q.next(/^bestmove /);
  }
  await t.send('quit');
  if (kind === 'chromium') await t.close();
  else await t.ended;
  return { nodes, ms, nps: (nodes * 1000) / Math.max(1, ms), counts };
}

// ---------------------------------------------------------------- the page

function pageSize() {
  const rows = readdirSync(site)
    .filter((f) => statSync(join(site, f)).isFile())
    .map((f) => {
      const body = readFileSync(join(site, f));
      return { f, bytes: body.length, gz: gzipSync(body, { level: 9 }).length };
    });
  return rows;
}

// A page of its own each time, in a browser context of its own (no service
// worker has kept the site), with the HTTP cache (and with it the compiled
// wasm) off; the page's storage holds only its settings, no learnt games, and
// no clocks: the level's time a move.
async function firstMove(url, level) {
  const context = await browser.createBrowserContext();
  const page = await context.newPage();
  try {
    await page.setCacheEnabled(false);
    page.on('error', (e) => console.error(`the page crashed: ${e.message}`));
    await page.evaluateOnNewDocument((level) => {
      localStorage.setItem('kelvaris.color', 'b');
      localStorage.setItem('kelvaris.level', String(level));
      localStorage.setItem('kelvaris.tc', 'move');
    }, level);
    await page.goto(url);
    await page.waitForFunction(() => document.querySelectorAll('#moves button.move').length >= 1, { timeout: 120000 });
    return await page.evaluate(() => performance.now());
  } finally {
    await context.close();
  }
}

// ---------------------------------------------------------------- run

const chromium = findChromium();
console.log(`native: ${nativeDir}; web: ${webDir}; ${chromiumVersion(chromium)}; node ${process.version}`);
// One folder served: the site and the bench build beside it.
const served = mkdtempSync(join(tmpdir(), 'kelvaris-web-bench-'));
symlinkSync(resolve(site), join(served, 'site'));
symlinkSync(resolve(webDir, 'bench'), join(served, 'bench'));
const { server, url } = await serve(served);
browser = await launch();
benchPage = await browser.newPage();
await benchPage.exposeFunction('benchLine', (id, line) => {
  const f = chromiumListeners.get(id);
  if (typeof line === 'string' && line.startsWith('worker error')) {
    console.error(line);
    process.exit(1);
  }
  if (f && typeof line === 'string') f(line);
});
await benchPage.goto(`${url}site/licenses.txt`);

let failed = false;
try {
  if (parts.includes('speed')) await speed();
  if (parts.includes('page')) await pageFigures();
  if (failed) process.exitCode = 1;
} finally {
  await browser.close();
  server.close();
  rmSync(served, { recursive: true, force: true });
}

async function speed() {
  const ratios = { node: [], chromium: [] };
  const signatures = new Set();
  console.log('\nbench (nodes/second)        native       node   chromium   node/native chromium/native');
  for (let r = 1; r <= runs; r++) {
    const n = await runBench('native');
    const w = await runBench('node');
    const c = await runBench('chromium');
    for (const x of [n, w, c]) signatures.add(x.signature);
    ratios.node.push(w.nps / n.nps);
    ratios.chromium.push(c.nps / n.nps);
    console.log(
      `  run ${r}                 ${String(n.nps).padStart(10)} ${String(w.nps).padStart(10)} ${String(c.nps).padStart(10)}` +
        `   ${fmt(w.nps / n.nps).padStart(11)} ${fmt(c.nps / n.nps).padStart(15)}`,
    );
  }
  console.log(`  median ratio: node ${fmt(median(ratios.node))}, chromium ${fmt(median(ratios.chromium))}`);
  console.log(`  signature: ${[...signatures].join(', ')}${signatures.size === 1 ? ' (the same in all three)' : '  DIFFERENT'}`);

  const positions = benchPositions();
  const eratios = { node: [], chromium: [] };
  let countsAgree = true;
  console.log(`\nengine, go depth on the ${positions.length} bench positions (nodes/second)`);
  for (let r = 1; r <= runs; r++) {
    const n = await runEngine('native', positions);
    const w = await runEngine('node', positions);
    const c = await runEngine('chromium', positions);
    if (JSON.stringify(n.counts) !== JSON.stringify(w.counts) || JSON.stringify(n.counts) !== JSON.stringify(c.counts)) countsAgree = false;
    eratios.node.push(w.nps / n.nps);
    eratios.chromium.push(c.nps / n.nps);
    console.log(
      `  run ${r} (${n.nodes} nodes)  ${String(Math.round(n.nps)).padStart(10)} ${String(Math.round(w.nps)).padStart(10)} ${String(Math.round(c.nps)).padStart(10)}` +
        `   ${fmt(w.nps / n.nps).padStart(11)} ${fmt(c.nps / n.nps).padStart(15)}`,
    );
  }
  console.log(`  median ratio: node ${fmt(median(eratios.node))}, chromium ${fmt(median(eratios.chromium))}`);
  console.log(`  node counts per position: ${countsAgree ? 'the same in all three' : 'DIFFERENT'}`);
  if (signatures.size !== 1 || !countsAgree) failed = true;
}

async function pageFigures() {
  const rows = pageSize();
  console.log('\npage size (as served / gzip -9)');
  for (const { f, bytes, gz } of rows) console.log(`  ${f.padEnd(16)} ${String(bytes).padStart(8)} ${String(gz).padStart(8)}`);
  const total = rows.reduce((s, x) => [s[0] + x.bytes, s[1] + x.gz], [0, 0]);
  console.log(`  ${`${rows.length} files`.padEnd(16)} ${String(total[0]).padStart(8)} ${String(total[1]).padStart(8)}`);

  console.log(`\npage load to the engine's first move (ms; no HTTP cache, the engine plays White)`);
  for (const [name, level] of [
    ['fastest level', 0],
    ['default level', 2],
  ]) {
    const times = [];
    for (let i = 0; i < loads; i++) times.push(await firstMove(`${url}site/`, level));
    console.log(`  ${name}: median ${Math.round(median(times))}, from ${Math.round(Math.min(...times))} to ${Math.round(Math.max(...times))} (${loads} loads)`);
  }
}
