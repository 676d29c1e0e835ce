// Browser smoke test of the page: headless Chromium opens it, clicks the start screen, and
// checks that the canvas shows a picture (from screenshots: a WebGL canvas reads back black
// from script), that after Enter on the sound set-up screen sound reaches the output (an
// analyser beside every connection to it), and that Escape held ends the show with the
// banner on the console.
// Usage: node web/smoke.mjs URL CHROMIUM USER_DATA_DIR (puppeteer-core on NODE_PATH).
import { createRequire } from 'node:module';

const require = createRequire(import.meta.url);
const puppeteer = require('puppeteer-core');
const [url, chromium, userDataDir] = process.argv.slice(2);
const kBanner = 'VRK Engine - The BRISAN Vere Devudov';

function fail(message) {
  console.error('web smoke test: ' + message);
  process.exit(1);
}

// Counts the screenshot's pixels that are not black, decoding the PNG in the page itself.
async function litPixels(page, png) {
  return page.evaluate(async (b64) => {
    const image = new Image();
    image.src = 'data:image/png;base64,' + b64;
    await image.decode();
    const c = document.createElement('canvas');
    c.width = image.width;
    c.height = image.height;
    const g = c.getContext('2d');
    g.drawImage(image, 0, 0);
    const d = g.getImageData(0, 0, c.width, c.height).data;
    let lit = 0;
    for (let i = 0; i < d.length; i += 4) if (d[i] + d[i + 1] + d[i + 2] > 24) lit++;
    return lit;
  }, Buffer.from(png).toString('base64'));
}

const consoleLines = [];

async function waitFor(what, seconds, probe) {
  for (let t = 0; t < seconds * 2; t++) {
    if (await probe()) return;
    await new Promise((r) => setTimeout(r, 500));
  }
  console.error('the last lines on the console:\n' + consoleLines.slice(-15).join('\n'));
  fail(what + ' (waited ' + seconds + ' s)');
}

const browser = await puppeteer.launch({
  executablePath: chromium,
  headless: true,
  userDataDir,
  args: ['--headless', '--no-sandbox', '--disable-gpu', '--disable-background-networking',
         '--disable-component-update', '--disable-sync', '--no-first-run'],
});
try {
  const page = await browser.newPage();
  await page.setViewport({ width: 960, height: 720 });
  page.on('console', (message) => consoleLines.push(message.text()));
  page.on('pageerror', (error) => consoleLines.push('page error: ' + error.message));
  await page.evaluateOnNewDocument(() => {
    window.vrkPeak = 0;
    window.vrkShowFrames = 0;
    window.vrkOnPresent = () => { window.vrkShowFrames++; };
    const connect = AudioNode.prototype.connect;
    AudioNode.prototype.connect = function (target, ...rest) {
      if (target instanceof AudioDestinationNode) {
        const analyser = this.context.createAnalyser();
        connect.call(this, analyser);
        const samples = new Float32Array(analyser.fftSize);
        setInterval(() => {
          analyser.getFloatTimeDomainData(samples);
          for (const s of samples) window.vrkPeak = Math.max(window.vrkPeak, Math.abs(s));
        }, 50);
      }
      return connect.call(this, target, ...rest);
    };
  });
  await page.goto(url, { waitUntil: 'load' });
  await page.click('#gate');
  const canvas = await page.$('#canvas');
  let lit = 0;
  await waitFor('the canvas stays black', 90, async () => {
    lit = await litPixels(page, await canvas.screenshot({ type: 'png' }));
    return lit > 0;
  });
  console.log('picture: ' + lit + ' lit pixels on the canvas');
  // The sound set-up screen comes first: Enter accepts the preselected output. On a loaded
  // machine a press in the page's first moments can be lost before it reaches the program,
  // so Enter is pressed again (at most twice) while no frame of the show has come.
  await page.focus('#canvas');
  await page.keyboard.press('Enter');
  let peak = 0;
  let waited = 0;
  let presses = 1;
  await waitFor('the sound stays silent', 60, async () => {
    peak = await page.evaluate(() => window.vrkPeak);
    if (++waited % 10 === 0 && presses < 3 && !(await page.evaluate(() => window.vrkShowFrames > 0))) {
      console.log('no frame of the show 5 s after Enter: pressed again');
      await page.keyboard.press('Enter');
      presses++;
    }
    return peak > 0.001;
  });
  console.log('sound: peak ' + peak.toFixed(3));
  await page.keyboard.down('Escape');
  await waitFor('no end banner after Escape', 180, async () =>
    consoleLines.some((line) => line.includes(kBanner)) &&
    await page.evaluate(() => getComputedStyle(document.getElementById('ended')).display !== 'none'));
  await page.keyboard.up('Escape');
  const errors = consoleLines.filter((line) => line.startsWith('page error'));
  if (errors.length) fail(errors.join('\n'));
  console.log('end: the banner is on the console and the page shows the end');
} finally {
  await browser.close();
}
