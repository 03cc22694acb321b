// Put into a page before its own scripts (playwright's addInitScript): records, in
// milliseconds since the navigation started, the moments of the game's start-up into
// window.__startup, without changing what the page does.
//   instantiate: [start, end] of WebAssembly.instantiate(Streaming)
//   package:     [start, end] of unpacking the .data package into the file system
//   main:        when the runtime was ready and main was called
//   frames:      [start, end] of each animation frame that drew, the first ended by a one-pixel
//                read-back so its GPU work counts
(() => {
  const S = (window.__startup = { package: [], frames: [], draws: 0 });
  const now = () => performance.now();

  const timedPromise = (obj, name) => {
    const f = obj[name];
    if (typeof f !== 'function') return;
    obj[name] = function (...args) {
      const start = now();
      const p = f.apply(this, args);
      p.then(() => { S.instantiate = [start, now()]; }, () => {});
      return p;
    };
  };
  timedPromise(WebAssembly, 'instantiateStreaming');
  timedPromise(WebAssembly, 'instantiate');

  // The package is unpacked either when it arrives or, if it came first, before main runs.
  const timed = (fn) => function (...args) {
    const start = now();
    try { return fn.apply(this, args); } finally { S.package.push([start, now()]); }
  };
  const open = XMLHttpRequest.prototype.open;
  XMLHttpRequest.prototype.open = function (method, url, ...rest) {
    this.__url = String(url);
    return open.call(this, method, url, ...rest);
  };
  const send = XMLHttpRequest.prototype.send;
  XMLHttpRequest.prototype.send = function (body) {
    if (/\.data(\?|$)/.test(this.__url || '') && this.onload) this.onload = timed(this.onload);
    return send.call(this, body);
  };

  const instrument = (m) => {
    if (!m || typeof m !== 'object' || m.__probed) return;
    m.__probed = true;
    const preRun = [];
    preRun.push = function (...fns) { return Array.prototype.push.apply(this, fns.map(timed)); };
    for (const f of [].concat(m.preRun || [])) preRun.push(f);
    m.preRun = preRun;
    const ready = m.onRuntimeInitialized;
    m.onRuntimeInitialized = function () {
      S.main = now();
      if (ready) ready.call(this);
    };
  };
  let moduleObject;
  Object.defineProperty(window, 'Module', {
    configurable: true,
    get() { return moduleObject; },
    set(v) { moduleObject = v; instrument(v); },
  });

  for (const name of ['drawArrays', 'drawElements', 'drawArraysInstanced', 'drawElementsInstanced']) {
    const f = WebGL2RenderingContext.prototype[name];
    WebGL2RenderingContext.prototype[name] = function (...args) {
      S.draws++;
      S.gl = this;
      return f.apply(this, args);
    };
  }
  const raf = window.requestAnimationFrame.bind(window);
  window.requestAnimationFrame = (cb) => raf((t) => {
    const start = now(), draws = S.draws;
    cb(t);
    if (S.main === undefined || S.draws === draws || !S.gl) return;
    if (S.frames.length === 0) S.gl.readPixels(0, 0, 1, 1, S.gl.RGBA, S.gl.UNSIGNED_BYTE, new Uint8Array(4));
    if (S.frames.length < 120) S.frames.push([start, now()]);
  });
})();
