// SPDX-License-Identifier: MIT
// The site's service worker: it keeps the page, its manifest and its icons,
// so that the game plays offline once the page has been visited. Each build
// names its own store (the page's checksum, put in at build time): a new
// page replaces the old one on the next visit, and the old store goes.
var STORE = 'torvane-@TORVANE_SITE_VERSION@';
var FILES = ['index.html', 'manifest.webmanifest', 'icon-192.png', 'icon-512.png'];

self.addEventListener('install', function (e) {
  e.waitUntil(caches.open(STORE).then(function (store) { return store.addAll(FILES); }).then(function () {
    return self.skipWaiting();
  }));
});

self.addEventListener('activate', function (e) {
  e.waitUntil(caches.keys().then(function (names) {
    return Promise.all(names.filter(function (name) { return name.indexOf('torvane-') === 0 && name !== STORE; })
                            .map(function (name) { return caches.delete(name); }));
  }).then(function () { return self.clients.claim(); }));
});

// The kept copy first, whatever the query (a link's ?utm_source=...); the
// page itself for any address of the site's folder the browser opens
// (its start address "./" among them); the network for anything else.
self.addEventListener('fetch', function (e) {
  if (e.request.method !== 'GET') return;
  e.respondWith(caches.open(STORE).then(function (store) {
    return store.match(e.request, { ignoreSearch: true }).then(function (kept) {
      if (kept) return kept;
      if (e.request.mode === 'navigate') {
        return fetch(e.request).catch(function () { return store.match('index.html'); });
      }
      return fetch(e.request);
    });
  }));
});
