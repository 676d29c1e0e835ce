// Browser smoke test of the page: headless Chromium opens it, clicks the start screen,
// presses Enter once as soon as the sound set-up screen is drawn (the page's status line
// goes from loading to empty) and checks that the press is taken (the page says the show is
// starting), that the canvas shows a picture (from screenshots: a WebGL canvas reads back
// black from script), that sound reaches the output (an analyser beside every connection to
// it), and that Escape held ends the show with the banner on the console.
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
    // Every text of the page's status line ('' when hidden), in order.
    window.vrkStatusTexts = [];
    document.addEventListener('DOMContentLoaded', () => {
      const status = document.getElementById('status');
      new MutationObserver(() => window.vrkStatusTexts.push(status.style.display === 'none' ? '' : status.textContent))
        .observe(status, { attributes: true, childList: true, characterData: true, subtree: true });
    });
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
  // Enter once, at the first moment the set-up screen is drawn: the page's loading text has
  // been shown and cleared. A press the program does not take fails the test.
  const statusTexts = () => page.evaluate(() => window.vrkStatusTexts);
  for (let t = 0; ; t++) {
    const texts = await statusTexts();
    const loading = texts.findIndex((text) => text.startsWith('Loading'));
    if (loading >= 0 && texts.slice(loading + 1).includes('')) break;
    if (t > 9000) fail('the sound set-up screen was not drawn (status texts: ' + JSON.stringify(texts) + ')');
    await new Promise((r) => setTimeout(r, 10));
  }
  await page.focus('#canvas');
  await page.keyboard.press('Enter');
  await waitFor('the Enter pressed on the sound set-up screen was not taken', 60, async () =>
    (await statusTexts()).some((text) => text.startsWith('Starting the show')));
  console.log('set-up screen: Enter pressed as soon as it was drawn is taken');
  const canvas = await page.$('#canvas');
  let lit = 0;
  await waitFor('the canvas stays black', 90, async () => {
    lit = await litPixels(page, await canvas.screenshot({ type: 'png' }));
    return lit > 0;
  });
  console.log('picture: ' + lit + ' lit pixels on the canvas');
  let peak = 0;
  await waitFor('the sound stays silent', 60, async () => {
    peak = await page.evaluate(() => window.vrkPeak);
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
