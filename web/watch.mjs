// Watches the whole show in headless Chromium on the real clock and reports how it played:
// the frame rate, and how far the music position the picture was drawn for lies from the
// music being heard when the frame is shown.
//
// The page's watch functions (see platform/page_hooks.h) give every presented frame with its
// music position, and every music position the sound output renders with its frame count.
// The audio output's own timing says when those frames are heard: SDL fills a
// ScriptProcessorNode, and each of its audioprocess events carries the audio-context time at
// which the buffer being filled will play. A frame's "heard" time is its event's playback
// time plus its offset in the buffer; "now" for a presented frame is the context time being
// output at that moment (getOutputTimestamp). Only frames for which the program read the
// music since the previous frame are compared.
//
// Usage: node web/watch.mjs URL CHROMIUM USER_DATA_DIR [SECONDS_LIMIT]
// Escape is held from tick 31500, as in a headless run, so the end scroller ends.
// (puppeteer-core on NODE_PATH). Prints a report; exits 1 when the show does not end.
import { createRequire } from 'node:module';

const require = createRequire(import.meta.url);
const puppeteer = require('puppeteer-core');
const [url, chromium, userDataDir, limitArg] = process.argv.slice(2);
const kBanner = 'VRK Engine - The BRISAN Vere Devudov';
const limitSeconds = Number(limitArg || 900);
const kEscapeTick = 31500;  // a headless run holds Escape from here

// Runs in the page before its own scripts.
function instrument() {
  const W = (window.vrkWatch = {
    presents: [],  // [wall ms, tick, position, row, reports, heard context time]
    changes: [],   // [heard context time, position, row]: music heard from then on
    musicTimes: [], // heard context time of every remembered position
    events: 0, pulls: 0, contextRate: 0, bufferFrames: 0, latencies: null, 
  });
  W.gl = 0;
  for (const name of ['texImage2D', 'texSubImage2D', 'drawArrays', 'drawElements', 'clear']) {
    const f = WebGLRenderingContext.prototype[name];
    WebGLRenderingContext.prototype[name] = function (...a) {
      const t = performance.now();
      try { return f.apply(this, a); } finally { W.gl += performance.now() - t; }
    };
  }
  let context = null;
  let event = null;   // the audioprocess event being filled: { playbackTime, outputStart }
  let output = 0;     // context frames the events before this one output
  let pulled = 0;     // sound kit frames SDL pulled so far
  let pull = null;    // the pull being rendered: { start (kit frames before it), moduleStart }
  let kitRate = 48000;      // frames a second the sound kit renders for the output
  const kChunk = 128;      // kit frames rendered between two remembered positions
  W.audio = 0;
  const descriptor = Object.getOwnPropertyDescriptor(ScriptProcessorNode.prototype, 'onaudioprocess');
  const create = AudioContext.prototype.createScriptProcessor;
  AudioContext.prototype.createScriptProcessor = function (...args) {
    const node = create.apply(this, args);
    context = this;
    output = 0;
    pulled = 0;
    W.contextRate = this.sampleRate;
    let handler = null;
    Object.defineProperty(node, 'onaudioprocess', {
      get() { return handler; },
      set(h) {
        handler = h;
        descriptor.set.call(node, h && ((e) => {
          const t = performance.now();
          W.events++;
          W.bufferFrames = e.outputBuffer.length;
          // A buffer that starts after the previous one ended leaves a gap in the sound.
          event = { playbackTime: e.playbackTime, outputStart: output };
          try { h(e); } finally {
            event = null;
            pull = null;
            output += e.outputBuffer.length;
            W.audio += performance.now() - t;
          }
        }));
      },
    });
    return node;
  };
  // The context time being heard now.
  function heardNow() {
    const stamp = context.getOutputTimestamp();
    if (!stamp || !stamp.performanceTime) return context.currentTime - (context.outputLatency || 0);
    return stamp.contextTime + (performance.now() - stamp.performanceTime) / 1000;
  }
  window.vrkOnPull = (frames, rate) => {
    if (rate) kitRate = W.kitRate = rate;
    pull = { start: pulled, moduleStart: null };
    pulled += frames;
  };
  // SDL's stream turns kit frame k (counted since the output opened) into context frame
  // k * contextRate / kitRate (the same frame when the kit renders at the context's rate),
  // and event outputs are contiguous from the first one.
  window.vrkOnMusic = (frame, position, row) => {
    if (!event || !pull || !context) return;
    if (pull.moduleStart === null) { pull.moduleStart = frame - kChunk; W.pulls++; }
    const k = pull.start + (frame - pull.moduleStart);
    const t = event.playbackTime + (k * context.sampleRate / kitRate - event.outputStart) / context.sampleRate;
    W.musicTimes.push(t);
    const last = W.changes[W.changes.length - 1];
    if (!last || last[1] !== position || last[2] !== row) W.changes.push([t, position, row]);
  };
  window.vrkOnPresent = (tick, position, row, reports) => {
    W.presents.push([performance.now(), tick, position, row, reports, context ? heardNow() : -1]);
    if (context && !W.latencies) W.latencies = [context.baseLatency || 0, context.outputLatency || 0];
  };
}

function fail(message) {
  console.error('web watch: ' + message);
  process.exit(1);
}

// Index of the last element of the sorted array `a` (by key(x)) with key <= t, or -1.
function lastAtOrBefore(a, t, key) {
  let lo = 0, hi = a.length;
  while (lo < hi) {
    const mid = (lo + hi) >> 1;
    if (key(a[mid]) <= t) lo = mid + 1; else hi = mid;
  }
  return lo - 1;
}

function percentile(sorted, p) {
  if (!sorted.length) return NaN;
  return sorted[Math.min(sorted.length - 1, Math.floor(p * sorted.length))];
}

// Compares each frame's music position with the music heard when it was shown.
function syncReport(W) {
  const { presents, changes, musicTimes } = W;
  const rows = { 0: 0, 1: 0, more: 0 };
  const early = [], late = [];
  let compared = 0, previousReports = -1;
  const odd = [];  // frames more than one row off or early by over 50 ms, for a closer look
  for (const [, tick, position, row, reports, now] of presents) {
    const fresh = reports !== previousReports;
    previousReports = reports;
    if (!fresh || now < 0) continue;
    // Music must be playing around this moment: a remembered position within 20 ms each side.
    const m = lastAtOrBefore(musicTimes, now, (x) => x);
    if (m < 0 || now - musicTimes[m] > 0.02 || m + 1 >= musicTimes.length || musicTimes[m + 1] - now > 0.02) continue;
    const h = lastAtOrBefore(changes, now, (c) => c[0]);
    if (h < 0) continue;
    compared++;
    if (changes[h][1] === position && changes[h][2] === row) { rows[0]++; continue; }
    // The nearest stretch where the shown position is heard (within 40 rows either way).
    let best = null;
    for (let d = 1; d <= 40 && !best; d++) {
      for (const i of [h + d, h - d]) {
        if (i < 0 || i >= changes.length || changes[i][1] !== position || changes[i][2] !== row) continue;
        best = { i, d };
        break;
      }
    }
    if (!best) { rows.more++; late.push(Infinity); odd.push([tick, position, row, changes[h][1], changes[h][2], 'far']); continue; }
    if (best.d === 1) rows[1]++; else rows.more++;
    if (best.d > 1 || (best.i > h && changes[best.i][0] - now > 0.05)) {
      odd.push([tick, position, row, changes[h][1], changes[h][2], best.d, ((changes[best.i][0] - now) * 1000).toFixed(0)]);
    }
    if (best.i > h) early.push((changes[best.i][0] - now) * 1000);        // drawn before it is heard
    else late.push((now - changes[best.i + 1][0]) * 1000);             // drawn after it stopped
  }
  early.sort((a, b) => a - b);
  late.sort((a, b) => a - b);
  return { compared, rows, early, late, odd };
}

function frameReport(W) {
  const p = W.presents;
  if (p.length < 2) fail('the page presented ' + p.length + ' frames');
  const seconds = (p[p.length - 1][0] - p[0][0]) / 1000;
  const ticks = p[p.length - 1][1] - p[0][1];
  // Frames in each whole second of the run, to see the slowest stretches.
  const perSecond = new Map();
  for (const [wall] of p) {
    const s = Math.floor((wall - p[0][0]) / 1000);
    perSecond.set(s, (perSecond.get(s) || 0) + 1);
  }
  const counts = [...perSecond.values()].sort((a, b) => a - b);
  return { frames: p.length, seconds, ticks, counts };
}

const browser = await puppeteer.launch({
  executablePath: chromium,
  headless: true,
  userDataDir,
  args: ['--headless', '--no-sandbox', 
         // WebGL and compositing in the GPU process, in software: as a desktop browser draws.
         '--enable-unsafe-swiftshader', '--use-angle=swiftshader', '--disable-background-networking',
         '--disable-component-update', '--disable-sync', '--no-first-run',
         '--disable-background-timer-throttling', '--disable-renderer-backgrounding'],
});
try {
  const page = await browser.newPage();
  await page.setViewport({ width: Number(process.env.VRK_WATCH_WIDTH || 960), height: Number(process.env.VRK_WATCH_HEIGHT || 720) });
  const consoleLines = [];
  page.on('console', (message) => consoleLines.push(message.text()));
  page.on('pageerror', (error) => consoleLines.push('page error: ' + error.message));
  await page.evaluateOnNewDocument(instrument);
  await page.goto(url + (process.env.VRK_WATCH_QUERY || ''), { waitUntil: 'load' });
  const started = Date.now();
  const metricsStart = await page.metrics();
  await page.click('#gate');
  // Enter accepts the sound set-up screen once the program shows it (the page's loading
  // text, shown from the click, is cleared then).
  for (let i = 0; i < 1200; i++) {
    if (await page.evaluate(() => document.getElementById('status').style.display === 'none')) break;
    await new Promise((r) => setTimeout(r, 50));
  }
  await page.focus('#canvas');
  await page.keyboard.press('Enter');
  let ended = false;
  // The end scroller runs until the viewer leaves: Escape is held from the tick where a
  // headless run holds it.
  let nextProgress = Date.now() + 60000;
  let escapeDown = false;
  while (!ended && Date.now() - started < limitSeconds * 1000) {
    await new Promise((r) => setTimeout(r, 1000));
    // The end: the banner on the console and the page's end screen (the program exited).
    ended = consoleLines.some((line) => line.includes(kBanner)) &&
      await page.evaluate(() => getComputedStyle(document.getElementById('ended')).display !== 'none');
    const last = await page.evaluate(() => window.vrkWatch.presents[window.vrkWatch.presents.length - 1]);
    if (!escapeDown && last && last[1] >= kEscapeTick) {
      await page.keyboard.down('Escape');
      escapeDown = true;
    }
    if (Date.now() >= nextProgress && last) {
      nextProgress += 60000;
      console.log(`${((Date.now() - started) / 1000).toFixed(0)} s: tick ${last[1]}, music position ${last[2]} row ${last[3]}`);
    }
  }
  if (escapeDown) await page.keyboard.up('Escape');
  const metricsEnd = await page.metrics();
  const W = await page.evaluate(() => window.vrkWatch);
  const f = frameReport(W);
  const s = syncReport(W);
  const ms = (x) => (Number.isFinite(x) ? x.toFixed(1) : 'none');
  console.log(`show: ${((Date.now() - started) / 1000).toFixed(1)} s from the click to ${ended ? 'the banner' : 'the time limit'}`);
  console.log(`frames: ${f.frames} presented over ${f.seconds.toFixed(1)} s and ${f.ticks} ticks: ` +
              `${(f.frames / f.seconds).toFixed(1)} per second, ${(100 * f.frames / f.ticks).toFixed(1)} % of ticks; ` +
              `per whole second min ${f.counts[0]}, 5th percentile ${percentile(f.counts, 0.05)}, ` +
              `median ${percentile(f.counts, 0.5)}, max ${f.counts[f.counts.length - 1]}`);
  const script = metricsEnd.ScriptDuration - metricsStart.ScriptDuration;
  const tasks = metricsEnd.TaskDuration - metricsStart.TaskDuration;
  console.log(`time: the page's main thread was busy ${tasks.toFixed(1)} s (${(1000 * tasks / f.frames).toFixed(2)} ms ` +
              `per frame), running script ${script.toFixed(1)} s; in that, WebGL calls ${(W.gl / 1000).toFixed(1)} s ` +
              `and sound rendering ${(W.audio / 1000).toFixed(1)} s`);
  console.log(`audio: context ${W.contextRate} Hz, music rendered at ${W.kitRate} Hz, ${W.bufferFrames} frames per buffer, ${W.events} buffers, ` +
              `${W.pulls} with music; base latency ${ms(1000 * (W.latencies || [NaN])[0])} ms, output latency ${ms(1000 * (W.latencies || [0, NaN])[1])} ms`);
  console.log(`sync: ${s.compared} frames compared; same row ${s.rows[0]}, one row apart ${s.rows[1]}, ` +
              `more ${s.rows.more}; picture early by up to ${ms(s.early[s.early.length - 1])} ms ` +
              `(median ${ms(percentile(s.early, 0.5))}, ${s.early.length} frames), late by up to ` +
              `${ms(s.late[s.late.length - 1])} ms (median ${ms(percentile(s.late, 0.5))}, ${s.late.length} frames)`);
  if (process.env.VRK_WATCH_SAVE) {
    const fs = await import('node:fs');
    fs.writeFileSync(process.env.VRK_WATCH_SAVE, JSON.stringify(W));
  }
  if (process.env.VRK_WATCH_DEBUG) {
    const hist = new Map();
    for (let i = 1; i < W.presents.length; i++) {
      const d = W.presents[i][1] - W.presents[i - 1][1];
      hist.set(d, (hist.get(d) || 0) + 1);
    }
    console.log('odd frames [tick, shown position, row, heard position, row, rows apart, ms]: ' + JSON.stringify(s.odd.slice(0, 40)));
    console.log('tick steps between frames: ' + JSON.stringify([...hist].sort((a, b) => a[0] - b[0])));
  }
  const errors = consoleLines.filter((line) => line.startsWith('page error'));
  if (errors.length) fail(errors.join('\n'));
  if (!ended) {
    console.log('the last lines on the console:\n' + consoleLines.slice(-10).join('\n'));
    fail('the show did not end within ' + limitSeconds + ' s');
  }
} finally {
  await browser.close();
}
