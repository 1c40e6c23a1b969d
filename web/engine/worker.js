// The worker side of the web build (emscripten --pre-js): the engine's
// standard input and output become messages, one line each, so a page talks
// to kelvaris as it would to any engine compiled to a Web Worker:
//
//   const engine = new Worker('kelvaris.js');
//   engine.onmessage = (e) => console.log(e.data);   // "uciok", "bestmove e2e4", ...
//   engine.postMessage('uci');
//
// The same script runs as a node worker_threads Worker (tests, benchmarks).
//
// The engine starts at the first message. A string is its first input line.
// An object instead sets up the start and sends no line:
//   { kelbook: 'PGN text' }   the engine's kelbook.pgn, the games it learns from
//   { arguments: ['-sd', '6'] } its command line
// Later objects: { close: true } ends the input (the engine then reads the end
// of input, as when its GUI goes away). Strings may hold several lines.

var kelvarisInBrowser = typeof importScripts == 'function';
var kelvarisPort = (function () {
  if (kelvarisInBrowser) return self;
  if (typeof process == 'object' && process.versions && process.versions.node) {
    var threads = require('worker_threads');
    if (!threads.isMainThread) return threads.parentPort;
  }
  return null;
})();

// What the page has sent and the engine has not read yet, as bytes.
var kelvarisInput = (function () {
  var chunks = [];
  var offset = 0; // bytes of chunks[0] already read
  var closed = false;
  var waiter = null;
  var yielded = null;
  var encoder = new TextEncoder();
  // A zero-delay timer is clamped to 4 ms once nested in a browser, which
  // cost the search about an eighth of its time; a message on a channel of
  // our own comes back at once, behind the messages already waiting. Node
  // drains a port's messages in one go, a reply posted from its handler
  // included, so there the channel would starve the worker's own port:
  // setImmediate runs after node's poll for messages instead.
  var channel = null;
  var later = null;
  if (kelvarisInBrowser || typeof setImmediate != 'function') {
    channel = new MessageChannel();
    channel.port1.onmessage = function () {
      var f = yielded;
      yielded = null;
      f();
    };
    later = function () {
      channel.port2.postMessage(0);
    };
  } else {
    later = function () {
      setImmediate(function () {
        var f = yielded;
        yielded = null;
        f();
      });
    };
  }

  function ready() {
    return chunks.length > 0 || closed;
  }
  function wake() {
    if (waiter && ready()) {
      var f = waiter;
      waiter = null;
      f();
    }
  }
  return {
    push: function (text) {
      var bytes = encoder.encode(text);
      if (bytes.length) chunks.push(bytes);
      wake();
    },
    close: function () {
      closed = true;
      wake();
    },
    take: function (buf, max) {
      if (!chunks.length) return closed ? -1 : 0;
      var n = 0;
      while (n < max && chunks.length) {
        var c = chunks[0];
        var k = Math.min(max - n, c.length - offset);
        HEAPU8.set(c.subarray(offset, offset + k), buf + n);
        n += k;
        offset += k;
        if (offset === c.length) {
          chunks.shift();
          offset = 0;
        }
      }
      return n;
    },
    whenReady: function (f) {
      if (ready()) f();
      else waiter = f;
    },
    yieldOnce: function (f) {
      yielded = f;
      later();
    },
    unref: function () {
      if (channel) channel.port1.close();
    },
  };
})();

(function () {
  var started = false; // the first message has come
  var release = null; // lets the held start go on
  var book = null;

  Module['arguments'] = [];
  Module['print'] = function (line) {
    kelvarisPort.postMessage(line);
  };
  // The protocol is stdout alone, as in a terminal; what the engine writes to
  // stderr is for whoever debugs the worker.
  Module['printErr'] = function (line) {
    console.error(line);
  };
  Module['preRun'] = [
    function () {
      if (started) {
        writeBook();
        return;
      }
      addRunDependency('kelvaris-start');
      release = function () {
        writeBook();
        removeRunDependency('kelvaris-start');
      };
    },
  ];
  // Asyncify saves the call stack in an area it mallocs at every sleep and
  // frees at the wake: a malloc and a free at every input poll of a search.
  // One area, taken at the first sleep, serves every sleep instead.
  Module['onRuntimeInitialized'] = function () {
    var area = 0;
    var stack = 0;
    var allocate = Asyncify.allocateData;
    Asyncify.allocateData = function () {
      if (!area) {
        area = allocate();
        stack = HEAP32[area >> 2];
      } else {
        Asyncify.setDataHeader(area, stack, Asyncify.StackSize);
        Asyncify.setDataRewindFunc(area);
      }
      return area;
    };
    // _free binds itself to the wasm export at its first call.
    _free(0);
    var free = _free;
    _free = function (p) {
      if (p !== area) free(p);
    };
  };
  // main is asleep in its first read when callMain comes back, and emscripten
  // drops what it returns once woken: its return must still end the engine.
  Module['postRun'] = [
    function () {
      if (Asyncify.currData) {
        Asyncify.whenDone().then(function (status) {
          exit(status);
        });
      }
    },
  ];
  Module['onExit'] = function () {
    kelvarisInput.unref();
    if (kelvarisInBrowser) close();
  };
  if (kelvarisPort && !kelvarisInBrowser) {
    // fetch cannot read a file path in node: hand emscripten the bytes.
    Module['wasmBinary'] = require('fs').readFileSync(__filename.replace(/\.js$/, '.wasm'));
  }

  function writeBook() {
    if (book !== null) FS.writeFile('/kelbook.pgn', book);
  }

  function start(settings) {
    started = true;
    if (settings) {
      if (typeof settings.kelbook == 'string') book = settings.kelbook;
      // emscripten took this very array at load time: fill it in place.
      if (Array.isArray(settings.arguments)) {
        settings.arguments.forEach(function (a) {
          Module['arguments'].push(String(a));
        });
      }
    }
    if (release) release();
  }

  function receive(data) {
    if (typeof data == 'string') {
      if (!started) start(null);
      kelvarisInput.push(data + '\n');
      return;
    }
    if (!data || typeof data != 'object') return;
    if (!started) {
      start(data);
      return;
    }
    if (data.close) kelvarisInput.close();
    else if ('kelbook' in data || 'arguments' in data) console.error('kelvaris: the engine has started; start settings come first');
  }

  if (!kelvarisPort) return;
  if (kelvarisInBrowser) {
    self.onmessage = function (e) {
      receive(e.data);
    };
  } else {
    kelvarisPort.on('message', receive);
  }
})();
