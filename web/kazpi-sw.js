// kazpi-sw.js: the page's service worker, so that the game plays offline after a first visit. The page's own
// files (the page, its scripts, its code) go to the network first and fall back to the copy kept from the last
// answer; a pack, whose address names its version (kazpi.data?v=...), comes from the copy kept as soon as
// there is one, and a new version's pack replaces the old one's copy once it has arrived.
var CACHE = 'kazpi';

self.addEventListener('install', function() { self.skipWaiting(); });
self.addEventListener('activate', function(event) { event.waitUntil(self.clients.claim()); });

function keep(request, answer) {
  if (!answer.ok)
    return answer;
  var copy = answer.clone();
  caches.open(CACHE).then(function(cache) {
    return cache.put(request, copy).then(function() {
      // A pack's other versions are dropped once this one is kept.
      var url = new URL(request.url);
      if (!url.searchParams.has('v'))
        return;
      return cache.keys().then(function(kept) {
        return Promise.all(kept.map(function(old) {
          var other = new URL(old.url);
          return other.pathname === url.pathname && other.search !== url.search ? cache.delete(old) : null;
        }));
      });
    });
  }).catch(function() {});
  return answer;
}

// The page's files loaded before this worker took over, fetched once more to be kept.
self.addEventListener('message', function(event) {
  var urls = (event.data && event.data.keep || []).filter(function(url) {
    return new URL(url).origin === self.location.origin;
  });
  event.waitUntil(caches.open(CACHE).then(function(cache) { return cache.addAll(urls); }).catch(function() {}));
});

self.addEventListener('fetch', function(event) {
  var request = event.request;
  var url = new URL(request.url);
  if (request.method !== 'GET' || url.origin !== self.location.origin)
    return;
  if (url.searchParams.has('v')) {
    event.respondWith(caches.match(request).then(function(kept) {
      return kept || fetch(request).then(function(answer) { return keep(request, answer); });
    }));
    return;
  }
  event.respondWith(fetch(request).then(function(answer) { return keep(request, answer); }, function(failure) {
    return caches.match(request).then(function(kept) {
      if (kept)
        return kept;
      throw failure;
    });
  }));
});
