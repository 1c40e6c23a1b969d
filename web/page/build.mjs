// Bundles the page into a site folder: index.html, app.js, app.css, the
// sprites the board draws with, the icons, the web app manifest, the service
// worker that keeps the site for offline use, and licenses.txt. The engine's
// kelvaris.js and kelvaris.wasm are there already (web/build.sh copies them
// first), since the service worker lists every file with its content's hash.
//   node web/page/build.mjs SITE-DIR
import { build } from 'esbuild';
import { createHash } from 'node:crypto';
import { copyFileSync, mkdirSync, readdirSync, readFileSync, statSync, writeFileSync } from 'node:fs';
import { createRequire } from 'node:module';
import { dirname, join } from 'node:path';
import { fileURLToPath } from 'node:url';
import { iconPng, iconSvg } from './icon.mjs';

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
copyFileSync(join(board, 'assets', 'extensions', 'arrows', 'arrows.svg'), join(site, 'arrows.svg'));
writeFileSync(join(site, 'icon.svg'), iconSvg());
for (const size of [192, 512]) writeFileSync(join(site, `icon-${size}.png`), iconPng(size));
writeFileSync(
  join(site, 'manifest.webmanifest'),
  JSON.stringify(
    {
      name: 'kelvaris chess',
      short_name: 'kelvaris',
      description: 'Play chess against the kelvaris engine, or analyse a position; it runs on your device, also offline.',
      start_url: './',
      scope: './',
      display: 'standalone',
      orientation: 'any',
      background_color: '#f6f4ef',
      theme_color: '#2f6f5e',
      icons: [
        { src: 'icon.svg', sizes: 'any', type: 'image/svg+xml', purpose: 'any' },
        { src: 'icon-192.png', sizes: '192x192', type: 'image/png', purpose: 'any' },
        { src: 'icon-512.png', sizes: '512x512', type: 'image/png', purpose: 'any' },
        // The pawn keeps inside the middle 60 %: a round mask leaves it whole.
        { src: 'icon-512.png', sizes: '512x512', type: 'image/png', purpose: 'maskable' },
      ],
    },
    null,
    2,
  ) + '\n',
);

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

// The service worker last, with every other file of the site and a version
// made of their contents: a changed file is a new cache.
const files = readdirSync(site)
  .filter((f) => f !== 'sw.js' && statSync(join(site, f)).isFile())
  .sort();
const hash = createHash('sha256');
for (const f of files) hash.update(f).update(readFileSync(join(site, f)));
const sw = readFileSync(join(here, 'sw.js'), 'utf8')
  .replace('@VERSION@', hash.digest('hex').slice(0, 16))
  .replace('@FILES@', JSON.stringify(['./', ...files]));
writeFileSync(join(site, 'sw.js'), sw);
