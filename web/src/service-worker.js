// Keeps the playground's files so that it works offline once loaded. Every build names its cache
// after a hash of the files, so a new build replaces the old files as a whole once it is installed.
/* global CACHE_VERSION, CACHED_FILES */
const cacheName = `tarn-playground-${CACHE_VERSION}`;

self.addEventListener("install", (event) => {
  event.waitUntil(
    caches.open(cacheName).then((cache) => cache.addAll(CACHED_FILES)).then(() => self.skipWaiting()),
  );
});

self.addEventListener("activate", (event) => {
  event.waitUntil(
    caches
      .keys()
      .then((names) => Promise.all(names.filter((name) => name !== cacheName).map((name) => caches.delete(name))))
      .then(() => self.clients.claim()),
  );
});

// The page's files come with the two headers that make it cross-origin isolated, which a plain
// static server does not send: only an isolated page may share memory with its worker, and the
// worker waits on that memory for the input typed in the terminal. Every file is the page's own,
// so requiring that everything loaded be the page's own (or say it may be) takes nothing away.
function isolated(response) {
  if (response.type === "opaque" || response.status === 0) return response;
  const headers = new Headers(response.headers);
  headers.set("Cross-Origin-Opener-Policy", "same-origin");
  headers.set("Cross-Origin-Embedder-Policy", "require-corp");
  return new Response(response.body, { status: response.status, statusText: response.statusText, headers });
}

// From the cache first; the network only for what the cache does not hold.
self.addEventListener("fetch", (event) => {
  if (event.request.method !== "GET") return;
  event.respondWith(
    caches
      .open(cacheName)
      .then((cache) => cache.match(event.request, { ignoreSearch: true }).then((hit) => hit || fetch(event.request)))
      .then(isolated),
  );
});
