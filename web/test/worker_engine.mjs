// The engine's worker script run as a node worker thread, read line by line:
// what the tests and the benchmark talk to.
import { Worker } from 'node:worker_threads';
import { resolve } from 'node:path';
import { fileURLToPath } from 'node:url';

const here = fileURLToPath(new URL('.', import.meta.url));

// The built site: KELVARIS_WEB_SITE, else build-web/site at the top of the tree.
export const SITE = process.env.KELVARIS_WEB_SITE || resolve(here, '..', '..', 'build-web', 'site');

// Generous: this only turns a hang into a failure, it measures nothing.
const HANG_MS = 120000;

export class WorkerEngine {
  constructor(script = resolve(SITE, 'kelvaris.js')) {
    this.worker = new Worker(script, { stdout: false, stderr: true });
    this.lines = [];
    this.cursor = 0;
    this.wake = null;
    this.errors = [];
    this.stderr = '';
    this.worker.stderr.setEncoding('utf8');
    this.worker.stderr.on('data', (d) => (this.stderr += d));
    this.worker.on('message', (m) => {
      if (typeof m === 'string') this.lines.push(m);
      else this.lines.push({ object: m });
      if (this.wake) this.wake();
    });
    this.worker.on('error', (e) => {
      this.errors.push(e);
      if (this.wake) this.wake();
    });
    this.exit = new Promise((r) => this.worker.on('exit', r)).then((code) => {
      this.exitCode = code;
      if (this.wake) this.wake();
      return code;
    });
  }

  send(message) {
    this.worker.postMessage(message);
  }

  // The next line (from where the last one read was found) that matches;
  // every line passed over stays in this.lines.
  async expect(match, what = String(match)) {
    const test = typeof match === 'function' ? match : (l) => (match instanceof RegExp ? match.test(l) : l === match);
    const deadline = Date.now() + HANG_MS;
    for (;;) {
      while (this.cursor < this.lines.length) {
        const line = this.lines[this.cursor++];
        if (typeof line === 'string' && test(line)) return line;
      }
      if (this.errors.length) throw new Error(`the worker failed waiting for ${what}: ${this.errors[0].message}\n${this.stderr}`);
      if (this.exitCode !== undefined) throw new Error(`the worker ended (${this.exitCode}) waiting for ${what}; it said:\n${this.lines.slice(-20).join('\n')}`);
      const left = deadline - Date.now();
      if (left <= 0) throw new Error(`no ${what} in ${HANG_MS / 1000} s; the last lines:\n${this.lines.slice(-20).join('\n')}`);
      await new Promise((r) => {
        const t = setTimeout(r, left);
        this.wake = () => {
          clearTimeout(t);
          this.wake = null;
          r();
        };
      });
    }
  }

  // The lines since the last one expect() returned, without waiting.
  seen() {
    return this.lines.slice(this.cursor).filter((l) => typeof l === 'string');
  }

  // Resolves with the exit code, failing rather than hanging.
  async ended() {
    const t = new Promise((_, reject) => setTimeout(() => reject(new Error('the worker did not end')), HANG_MS).unref());
    return Promise.race([this.exit, t]);
  }

  terminate() {
    return this.worker.terminate();
  }
}
