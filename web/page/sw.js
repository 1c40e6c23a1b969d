// The page's service worker: it keeps every file of the site in a cache of
// this version, so that the page, once loaded, also starts with no network.
// Files are served from the cache first; a new version of the site (a new
// list or a changed file) is a new cache, filled when this script changes,
// and the old one is dropped.
const VERSION = '@VERSION@';
const FILES = @FILES@;
const CACHE = `kelvaris-${VERSION}`;

self.addEventListener('install', (event) => {
  event.waitUntil(
    caches
      .open(CACHE)
      .then((cache) => cache.addAll(FILES.map((f) => new Request(f, { cache: 'reload' }))))
      .then(() => self.skipWaiting()),
  );
});

self.addEventListener('activate', (event) => {
  event.waitUntil(
    caches
      .keys()
      .then((keys) => Promise.all(keys.filter((k) => k.startsWith('kelvaris-') && k !== CACHE).map((k) => caches.delete(k))))
      .then(() => self.clients.claim()),
  );
});

self.addEventListener('fetch', (event) => {
  const request = event.request;
  if (request.method !== 'GET' || new URL(request.url).origin !== self.location.origin) return;
  event.respondWith(
    caches.open(CACHE).then(async (cache) => {
      // The page itself is asked for as "./" or "index.html", with or
      // without a query.
      const url = new URL(request.url);
      const key = request.mode === 'navigate' ? new URL('./', self.registration.scope).href : url.origin + url.pathname;
      const hit = (await cache.match(key)) || (await cache.match(request, { ignoreSearch: true }));
      return hit || fetch(request);
    }),
  );
});
