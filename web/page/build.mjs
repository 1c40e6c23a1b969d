// Bundles the page into a site folder: index.html, app.js, app.css, the two
// sprites the board draws with and licenses.txt. The engine's kelvaris.js and
// kelvaris.wasm go next to them (web/build.sh copies them).
//   node web/page/build.mjs SITE-DIR
import { build } from 'esbuild';
import { copyFileSync, mkdirSync, readFileSync, writeFileSync } from 'node:fs';
import { createRequire } from 'node:module';
import { dirname, join } from 'node:path';
import { fileURLToPath } from 'node:url';

const here = dirname(fileURLToPath(import.meta.url));
const site = process.argv[2];
if (!site) {
  console.error('usage: node web/page/build.mjs SITE-DIR');
  process.exit(2);
}
mkdirSync(site, { recursive: true });
const require = createRequire(join(here, '..', 'package.json'));
const pkgDir = (name) => dirname(require.resolve(`${name}/package.json`));
const board = pkgDir('cm-chessboard');
const chess = pkgDir('chess.js');

await build({
  entryPoints: { app: join(here, 'app.js') },
  bundle: true,
  minify: true,
  format: 'iife',
  target: ['es2020'],
  outdir: site,
  banner: { js: '/* kelvaris web page; third-party licences: licenses.txt */' },
  legalComments: 'none',
  logLevel: 'warning',
});
await build({
  entryPoints: { app: join(here, 'style.css') },
  bundle: true,
  minify: true,
  outdir: site,
  logLevel: 'warning',
});
writeFileSync(join(site, 'index.html'), readFileSync(join(here, 'index.html')));
copyFileSync(join(board, 'assets', 'pieces', 'standard.svg'), join(site, 'pieces.svg'));
copyFileSync(join(board, 'assets', 'extensions', 'markers', 'markers.svg'), join(site, 'markers.svg'));

const version = (dir) => JSON.parse(readFileSync(join(dir, 'package.json'), 'utf8')).version;
writeFileSync(
  join(site, 'licenses.txt'),
  [
    `This page bundles cm-chessboard ${version(board)} and chess.js ${version(chess)}.`,
    '',
    `cm-chessboard (MIT)`,
    '-------------------',
    readFileSync(join(board, 'LICENSE'), 'utf8').trim(),
    '',
    `chess.js (BSD-2-Clause)`,
    '-----------------------',
    readFileSync(join(chess, 'LICENSE'), 'utf8').trim(),
    '',
    'pieces.svg',
    '----------',
    'The chess pieces are copies from Wikimedia Commons by Cburnett and Rfc1394,',
    'modified for cm-chessboard by shaack: Attribution-ShareAlike 3.0 Unported',
    '(CC BY-SA 3.0), https://creativecommons.org/licenses/by-sa/3.0/',
    '',
  ].join('\n'),
);
