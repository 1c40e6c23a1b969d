// The engine's one way to read its input in the web build (emscripten
// --js-library). The bytes come from kelvarisInput, which worker.js fills
// with the lines the page posts.
//
//   int kelvaris_web_read(char* buf, int max, int wait)
//
// Copies up to max bytes that have arrived into buf and returns how many, or
// -1 once the input is closed and drained. wait == 1 sleeps (Asyncify) until
// something arrives. wait == 0 never waits for input, but lets the worker's
// event loop run once first: that is how a line posted during a search gets
// in at all.
mergeInto(LibraryManager.library, {
  kelvaris_web_read__deps: ['$Asyncify'],
  kelvaris_web_read: function (buf, max, wait) {
    return Asyncify.handleSleep(function (wakeUp) {
      var take = function () {
        return kelvarisInput.take(buf, max);
      };
      if (wait) {
        kelvarisInput.whenReady(function () {
          wakeUp(take());
        });
      } else {
        kelvarisInput.yieldOnce(function () {
          wakeUp(take());
        });
      }
    });
  },
});
