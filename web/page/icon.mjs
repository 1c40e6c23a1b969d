// The page's icon, drawn here: a white pawn on a green board of four by four
// squares, as SVG and as PNG (for the home screen and the app list). The
// pawn keeps inside the middle 60 %, so that a round mask leaves it whole.
import { deflateSync } from 'node:zlib';

const GREEN = [0x2f, 0x6f, 0x5e];
const LIGHTER = [0x3a, 0x7f, 0x6c];
const WHITE = [0xfb, 0xfa, 0xf6];

// The pawn in a unit square: head, collar, body and base.
const HEAD = { x: 0.5, y: 0.33, r: 0.085 };
const COLLAR = { x: 0.5, y: 0.45, rx: 0.115, ry: 0.032 };
const BODY = { top: 0.45, bottom: 0.67, topHalf: 0.055, bottomHalf: 0.16 };
const BASE = { top: 0.66, bottom: 0.73, half: 0.2 };

function inPawn(x, y) {
  if ((x - HEAD.x) ** 2 + (y - HEAD.y) ** 2 <= HEAD.r ** 2) return true;
  if (((x - COLLAR.x) / COLLAR.rx) ** 2 + ((y - COLLAR.y) / COLLAR.ry) ** 2 <= 1) return true;
  if (y >= BODY.top && y <= BODY.bottom) {
    const t = (y - BODY.top) / (BODY.bottom - BODY.top);
    // Sides that curve in, as a turned piece's.
    const half = BODY.topHalf + (BODY.bottomHalf - BODY.topHalf) * t * t;
    if (Math.abs(x - 0.5) <= half) return true;
  }
  return y >= BASE.top && y <= BASE.bottom && Math.abs(x - 0.5) <= BASE.half;
}

function background(x, y) {
  return (Math.floor(x * 4) + Math.floor(y * 4)) % 2 ? LIGHTER : GREEN;
}

export function iconSvg() {
  const squares = [];
  for (let r = 0; r < 4; r++) for (let f = 0; f < 4; f++) if ((r + f) % 2) squares.push(`<rect x="${f * 25}" y="${r * 25}" width="25" height="25"/>`);
  const body = [];
  for (let i = 0; i <= 16; i++) {
    const t = i / 16;
    const y = (BODY.top + (BODY.bottom - BODY.top) * t) * 100;
    const half = (BODY.topHalf + (BODY.bottomHalf - BODY.topHalf) * t * t) * 100;
    body.push([50 + half, y]);
  }
  const path = [...body.map(([x, y]) => `${x.toFixed(2)},${y.toFixed(2)}`), ...body.reverse().map(([x, y]) => `${(100 - x).toFixed(2)},${y.toFixed(2)}`)].join(' ');
  const hex = (c) => `#${c.map((v) => v.toString(16).padStart(2, '0')).join('')}`;
  return `<svg xmlns="http://www.w3.org/2000/svg" viewBox="0 0 100 100">
<rect width="100" height="100" fill="${hex(GREEN)}"/>
<g fill="${hex(LIGHTER)}">${squares.join('')}</g>
<g fill="${hex(WHITE)}">
<circle cx="${HEAD.x * 100}" cy="${HEAD.y * 100}" r="${HEAD.r * 100}"/>
<ellipse cx="${COLLAR.x * 100}" cy="${COLLAR.y * 100}" rx="${COLLAR.rx * 100}" ry="${COLLAR.ry * 100}"/>
<polygon points="${path}"/>
<rect x="${(0.5 - BASE.half) * 100}" y="${BASE.top * 100}" width="${BASE.half * 200}" height="${(BASE.bottom - BASE.top) * 100}" rx="1.5"/>
</g>
</svg>
`;
}

const CRC = (() => {
  const t = new Uint32Array(256);
  for (let n = 0; n < 256; n++) {
    let c = n;
    for (let k = 0; k < 8; k++) c = c & 1 ? 0xedb88320 ^ (c >>> 1) : c >>> 1;
    t[n] = c >>> 0;
  }
  return t;
})();

function crc32(bytes) {
  let c = 0xffffffff;
  for (const b of bytes) c = CRC[(c ^ b) & 0xff] ^ (c >>> 8);
  return (c ^ 0xffffffff) >>> 0;
}

function chunk(type, data) {
  const out = Buffer.alloc(12 + data.length);
  out.writeUInt32BE(data.length, 0);
  out.write(type, 4, 'ascii');
  data.copy(out, 8);
  out.writeUInt32BE(crc32(out.subarray(4, 8 + data.length)), 8 + data.length);
  return out;
}

// The icon as an RGB PNG of size x size pixels, each pixel the mean of 4 x 4
// samples so that the edges are smooth.
export function iconPng(size) {
  const rows = Buffer.alloc(size * (1 + size * 3));
  const n = 4;
  for (let y = 0; y < size; y++) {
    const row = y * (1 + size * 3);
    rows[row] = 0; // no filter
    for (let x = 0; x < size; x++) {
      const sum = [0, 0, 0];
      for (let sy = 0; sy < n; sy++) {
        for (let sx = 0; sx < n; sx++) {
          const u = (x + (sx + 0.5) / n) / size;
          const v = (y + (sy + 0.5) / n) / size;
          const c = inPawn(u, v) ? WHITE : background(u, v);
          for (let i = 0; i < 3; i++) sum[i] += c[i];
        }
      }
      for (let i = 0; i < 3; i++) rows[row + 1 + x * 3 + i] = Math.round(sum[i] / (n * n));
    }
  }
  const header = Buffer.alloc(13);
  header.writeUInt32BE(size, 0);
  header.writeUInt32BE(size, 4);
  header[8] = 8; // bits a channel
  header[9] = 2; // RGB
  return Buffer.concat([
    Buffer.from([0x89, 0x50, 0x4e, 0x47, 0x0d, 0x0a, 0x1a, 0x0a]),
    chunk('IHDR', header),
    chunk('IDAT', deflateSync(rows, { level: 9 })),
    chunk('IEND', Buffer.alloc(0)),
  ]);
}
