// The site's service worker, so that a page visited once plays again without a network.
// With the network every request goes to it as before and the answer is kept; without it
// the kept answer is given. So a rebuilt site is never served stale, and a game's page,
// script, program and data (and the index) are there offline after one visit. The page
// (web/kestrix.js) registers this file when the site serves it beside the page, and hands
// it the addresses it loaded before the worker took over, to keep them too.
'use strict';

const CACHE = 'kestrix-site';

self.addEventListener('install', () => self.skipWaiting());
self.addEventListener('activate', (event) => event.waitUntil(self.clients.claim()));

function sameSite(url) {
  return new URL(url, self.location.href).origin === self.location.origin;
}

self.addEventListener('fetch', (event) => {
  const request = event.request;
  if (request.method !== 'GET' || !sameSite(request.url)) return;
  event.respondWith(fetch(request).then((response) => {
    if (response.ok) {
      const copy = response.clone();
      event.waitUntil(caches.open(CACHE).then((cache) => cache.put(request, copy)));
    }
    return response;
  }, () => caches.match(request).then((kept) => kept || Response.error())));
});

// {keep: [addresses]}: the page's own loads from before the worker controlled it. Answers
// {kept: count} on the message's port once they are in the cache.
self.addEventListener('message', (event) => {
  const urls = (event.data && Array.isArray(event.data.keep) ? event.data.keep : [])
                   .filter((url) => typeof url === 'string' && sameSite(url));
  const reply = (message) => { if (event.ports[0]) event.ports[0].postMessage(message); };
  event.waitUntil(caches.open(CACHE)
                      .then((cache) => Promise.all(urls.map((url) => cache.add(url).then(() => 1, () => 0))))
                      .then((added) => reply({kept: added.reduce((a, b) => a + b, 0)}),
                            () => reply({kept: 0})));
});
