// The page's service worker: on install it copies every file of one build (the page, the
// program, the pack, the manifest and icons) into a cache named after the build, checking each
// file's SHA-256 against the list below, so a cache never holds files of two builds; the files
// of the build are then always served from it, offline too. A new build (another list, so
// another worker) fills its own cache and, once active, deletes the older ones. Other files of
// the site (a script the page was given) come from the network, a copy kept for offline use.
'use strict';
const BUILD = '@BUILD@';
const FILES = /*@FILES@*/ {};
const CACHE = 'nursery-' + BUILD;

const scope = () => new URL(self.registration.scope);
const hex = (buffer) => Array.from(new Uint8Array(buffer), (b) => b.toString(16).padStart(2, '0')).join('');
const TYPES = {'.html': 'text/html', '.js': 'text/javascript', '.wasm': 'application/wasm', '.data': 'application/octet-stream',
               '.png': 'image/png', '.svg': 'image/svg+xml', '.webmanifest': 'application/manifest+json'};
const typeOf = (name) => TYPES[(/\.[^.]*$/.exec(name) || [''])[0]] || 'application/octet-stream';

// The file's bytes, checked against the build's list (a revalidated copy from the browser's
// HTTP cache is as good as a fresh one when its hash agrees).
async function fetchChecked(name) {
  const response = await fetch(new Request(new URL(name, scope()), {cache: 'no-cache'}));
  if (!response.ok) throw new Error(`${name}: ${response.status}`);
  const bytes = await response.arrayBuffer();
  if (hex(await crypto.subtle.digest('SHA-256', bytes)) !== FILES[name]) throw new Error(`${name} is not of build ${BUILD}`);
  return new Response(bytes, {status: 200, headers: {'Content-Type': typeOf(name)}});
}

self.addEventListener('install', (event) => {
  event.waitUntil((async () => {
    const copies = [];
    for (const name of Object.keys(FILES)) copies.push([name, await fetchChecked(name)]);
    // Only a whole build goes into the cache.
    const cache = await caches.open(CACHE);
    for (const [name, response] of copies) await cache.put(new URL(name, scope()), response);
    await self.skipWaiting();
  })());
});

self.addEventListener('activate', (event) => {
  event.waitUntil((async () => {
    for (const name of await caches.keys()) if (name.startsWith('nursery-') && name !== CACHE) await caches.delete(name);
    await self.clients.claim();
  })());
});

// The name of a request inside the site ("index.html" for the site's own folder), or null.
function nameOf(request) {
  const url = new URL(request.url), base = scope();
  if (url.origin !== base.origin || !url.pathname.startsWith(base.pathname)) return null;
  return decodeURIComponent(url.pathname.slice(base.pathname.length)) || 'index.html';
}

self.addEventListener('fetch', (event) => {
  const name = event.request.method === 'GET' ? nameOf(event.request) : null;
  if (name === null || name === 'sw.js') return;
  event.respondWith((async () => {
    const cache = await caches.open(CACHE);
    if (Object.prototype.hasOwnProperty.call(FILES, name)) {
      const hit = await cache.match(new URL(name, scope()));
      if (hit) return hit;
      return fetch(event.request);  // before the cache is filled
    }
    try {
      const response = await fetch(event.request);
      if (response.ok) await cache.put(new URL(name, scope()), response.clone());
      return response;
    } catch (e) {
      const kept = await cache.match(new URL(name, scope()));
      if (kept) return kept;
      throw e;
    }
  })());
});

// The page asks for files it was given (its script) to be kept for offline use.
self.addEventListener('message', (event) => {
  const urls = (event.data && event.data.keep) || [];
  event.waitUntil((async () => {
    const cache = await caches.open(CACHE);
    for (const url of urls) {
      const name = nameOf(new Request(url));
      if (name === null || FILES[name]) continue;
      const response = await fetch(url);
      if (response.ok) await cache.put(new URL(name, scope()), response);
    }
    if (event.source) event.source.postMessage({kept: urls});
  })());
});
