// The browser checks of the web build: the pages of build-web served by
// python3 -m http.server on 127.0.0.1, opened in headless Chromium driven by
// puppeteer-core, input given through the DevTools protocol as a person
// would, the canvas read back from screenshots.
//
// Usage: node checks.mjs --root BUILD_WEB --tools DIR --assets DIR [--only NAME]
//   --root    the web build (index.html, tests/web/error_probe.html)
//   --tools   where puppeteer-core is installed (DIR/node_modules)
//   --assets  the program's pictures (0.bmp ... 5.bmp)
// Prints PASS or FAIL per check and renderer, then "N passed, N failed".
// Exits 0 only when every check passed.

import { spawn } from 'node:child_process';
import { createRequire } from 'node:module';
import fs from 'node:fs';
import os from 'node:os';
import path from 'node:path';
import zlib from 'node:zlib';

const CLIENT_W = 536, CLIENT_H = 348; // the program's client area
const CELL = 32, PICTURE = 16;        // cell and picture sizes, pixels
const COLUMNS = 17, ROWS = 11;        // cells seen, whole or in part
const MAP_W = 40, VIEW_W = 17;        // bounded map and view, in cells
const MAX_OFFSET_X = MAP_W - VIEW_W;  // 23
const CHECK_SECONDS = 90;

function parseArgs(argv) {
    const args = {};
    for (let i = 0; i < argv.length; i += 2) {
        if (!argv[i].startsWith('--') || i + 1 >= argv.length) throw new Error(`bad argument ${argv[i]}`);
        args[argv[i].slice(2)] = argv[i + 1];
    }
    for (const name of ['root', 'tools', 'assets'])
        if (!args[name]) throw new Error(`--${name} is missing`);
    return args;
}

class CheckFailure extends Error {}

function check(condition, reason) {
    if (!condition) throw new CheckFailure(typeof reason === 'function' ? reason() : reason);
}

const sleep = ms => new Promise(resolve => setTimeout(resolve, ms));

async function waitFor(predicate, seconds, what) {
    const deadline = Date.now() + seconds * 1000;
    for (;;) {
        const value = await predicate();
        if (value) return value;
        if (Date.now() >= deadline)
            throw new CheckFailure(`timed out after ${seconds} s waiting for ${typeof what === 'function' ? what() : what}`);
        await sleep(30);
    }
}

// --- pictures ---------------------------------------------------------------

// A BMP of 1, 4 or 8 bits per pixel with its palette, or 24 bits, as rows of
// R, G, B from the top.
function decodeBmp(file) {
    const b = fs.readFileSync(file);
    check(b.toString('latin1', 0, 2) === 'BM', `${file} is not a BMP`);
    const offset = b.readUInt32LE(10), headerSize = b.readUInt32LE(14);
    const width = b.readInt32LE(18), rawHeight = b.readInt32LE(22), bits = b.readUInt16LE(28);
    const height = Math.abs(rawHeight), stride = Math.floor((width * bits + 31) / 32) * 4;
    const colours = b.readUInt32LE(46) || (bits <= 8 ? 1 << bits : 0);
    const palette = [];
    for (let i = 0; i < colours; i++) {
        const p = 14 + headerSize + 4 * i;
        palette.push([b[p + 2], b[p + 1], b[p]]);
    }
    const rgb = Buffer.alloc(width * height * 3);
    for (let y = 0; y < height; y++) {
        const row = offset + (rawHeight > 0 ? height - 1 - y : y) * stride;
        for (let x = 0; x < width; x++) {
            let c;
            if (bits === 24) c = [b[row + 3 * x + 2], b[row + 3 * x + 1], b[row + 3 * x]];
            else {
                const bit = x * bits, byte = b[row + (bit >> 3)];
                c = palette[(byte >> (8 - bits - (bit & 7))) & ((1 << bits) - 1)];
            }
            rgb.set(c, 3 * (y * width + x));
        }
    }
    return { width, height, rgb };
}

// A PNG of 8-bit RGB or RGBA, not interlaced (what Chromium's screenshots
// are), as rows of R, G, B.
function decodePng(buffer) {
    let pos = 8, width = 0, height = 0, depth = 0, type = 0, interlace = 0;
    const data = [];
    while (pos + 8 <= buffer.length) {
        const length = buffer.readUInt32BE(pos), kind = buffer.toString('latin1', pos + 4, pos + 8);
        const body = buffer.subarray(pos + 8, pos + 8 + length);
        if (kind === 'IHDR') {
            width = body.readUInt32BE(0);
            height = body.readUInt32BE(4);
            [depth, type, interlace] = [body[8], body[9], body[12]];
        } else if (kind === 'IDAT') data.push(body);
        else if (kind === 'IEND') break;
        pos += 12 + length;
    }
    check(depth === 8 && (type === 2 || type === 6) && !interlace, `a PNG of depth ${depth}, type ${type}`);
    const bpp = type === 6 ? 4 : 3, stride = width * bpp;
    const raw = zlib.inflateSync(Buffer.concat(data));
    const rgb = Buffer.alloc(width * height * 3);
    let previous = Buffer.alloc(stride);
    for (let y = 0; y < height; y++) {
        const filter = raw[y * (stride + 1)], line = raw.subarray(y * (stride + 1) + 1, (y + 1) * (stride + 1));
        const current = Buffer.alloc(stride);
        for (let i = 0; i < stride; i++) {
            const a = i >= bpp ? current[i - bpp] : 0, b = previous[i], c = i >= bpp ? previous[i - bpp] : 0;
            let predicted = 0;
            if (filter === 1) predicted = a;
            else if (filter === 2) predicted = b;
            else if (filter === 3) predicted = (a + b) >> 1;
            else if (filter === 4) {
                const p = a + b - c, pa = Math.abs(p - a), pb = Math.abs(p - b), pc = Math.abs(p - c);
                predicted = pa <= pb && pa <= pc ? a : pb <= pc ? b : c;
            }
            current[i] = (line[i] + predicted) & 0xFF;
        }
        for (let x = 0; x < width; x++)
            current.copy(rgb, 3 * (y * width + x), x * bpp, x * bpp + 3);
        previous = current;
    }
    return { width, height, rgb };
}

// The view as cells: for each row and column seen, the index of the picture
// at the cell's top-left corner, the rest of the cell black. Returns
// { cells } or { error } naming the first cell that is neither.
function decodeGrid(image, pictures) {
    const pixel = (x, y) => image.rgb.subarray(3 * (y * image.width + x), 3 * (y * image.width + x) + 3);
    const cells = [];
    for (let row = 0; row < ROWS; row++) {
        const line = [];
        for (let column = 0; column < COLUMNS; column++) {
            const x0 = column * CELL, y0 = row * CELL;
            const index = pictures.findIndex(p => {
                for (let y = 0; y < PICTURE; y++)
                    for (let x = 0; x < PICTURE; x++)
                        if (!pixel(x0 + x, y0 + y).equals(p.rgb.subarray(3 * (y * PICTURE + x), 3 * (y * PICTURE + x) + 3)))
                            return false;
                return true;
            });
            if (index < 0) return { error: `cell (${column}, ${row}) shows no picture at its corner` };
            for (let y = y0; y < Math.min(y0 + CELL, CLIENT_H); y++)
                for (let x = x0; x < Math.min(x0 + CELL, CLIENT_W); x++)
                    if ((x >= x0 + PICTURE || y >= y0 + PICTURE) && pixel(x, y).some(v => v !== 0))
                        return { error: `cell (${column}, ${row}) is not black at pixel (${x}, ${y}): ${[...pixel(x, y)]}` };
            line.push(index);
        }
        cells.push(line);
    }
    return { cells };
}

// The columns of a view, each as one string of its rows' pictures.
const columnsOf = cells => Array.from({ length: COLUMNS }, (_, c) => cells.map(line => line[c]).join(''));

// --- the server -------------------------------------------------------------

function startServer(root) {
    return new Promise((resolve, reject) => {
        const server = spawn('python3', ['-u', '-m', 'http.server', '--bind', '127.0.0.1', '--directory', root, '0'],
                             { stdio: ['ignore', 'pipe', 'pipe'] });
        let text = '';
        const timer = setTimeout(() => reject(new Error(`the server did not start: ${text}`)), 15000);
        server.stdout.on('data', chunk => {
            text += chunk;
            const m = /port (\d+)/.exec(text);
            if (m) {
                clearTimeout(timer);
                resolve({ process: server, origin: `http://127.0.0.1:${m[1]}` });
            }
        });
        server.stderr.on('data', () => {}); // one line per request
        server.on('exit', code => reject(new Error(`the server ended (${code}): ${text}`)));
    });
}

// --- a page under test ------------------------------------------------------

// Instruments a page before its own scripts run: a count of the browser's
// frames, the frames at which keys went down and up (seen before the canvas
// sees them), and a count of the frame callbacks the program asks for.
function instrument() {
    const request = window.requestAnimationFrame.bind(window);
    window.__frames = 0;
    window.__programFrames = 0;
    window.__keys = [];
    const count = () => {
        window.__frames++;
        request(count);
    };
    request(count);
    window.requestAnimationFrame = callback => {
        window.__programFrames++;
        return request(callback);
    };
    for (const type of ['keydown', 'keyup'])
        window.addEventListener(type, e => window.__keys.push({ type, code: e.code, frame: window.__frames }), true);
}

class PageSession {
    constructor(browser, origin, pictures) {
        Object.assign(this, { browser, origin, pictures, problems: [], notes: [], dialogs: [], lines: [] });
    }

    async open(file, expectDialogs = false) {
        this.page = await this.browser.newPage();
        const page = this.page;
        page.on('console', message => {
            const text = message.text();
            if (message.type() === 'error' || message.type() === 'assert') this.problems.push(`console ${message.type()}: ${text}`);
            else if (message.type() === 'warn' || message.type() === 'warning') this.notes.push(`console warning: ${text}`);
            else this.lines.push(text);
        });
        page.on('pageerror', error => this.problems.push(`page error: ${error.message}`));
        page.on('requestfailed', request => this.problems.push(`request failed: ${request.url()}`));
        page.on('response', response => {
            if (response.status() >= 400) this.problems.push(`HTTP ${response.status()} for ${response.url()}`);
        });
        page.on('dialog', async dialog => {
            this.dialogs.push({ type: dialog.type(), message: dialog.message() });
            if (!expectDialogs) this.problems.push(`unexpected ${dialog.type()}: ${JSON.stringify(dialog.message())}`);
            await dialog.accept();
        });
        await page.evaluateOnNewDocument(instrument);
        await page.goto(`${this.origin}/${file}`, { waitUntil: 'load', timeout: 30000 });
    }

    async close() {
        if (this.page) await this.page.close().catch(() => {});
    }

    evaluate(fn, ...args) {
        return this.page.evaluate(fn, ...args);
    }

    async image(clip) {
        return decodePng(Buffer.from(await this.page.screenshot({ type: 'png', clip })));
    }

    // The view once two screenshots in a row decode into the same cells.
    async view(what = 'a settled picture grid') {
        let previous = null, last = null;
        return waitFor(async () => {
            last = decodeGrid(await this.image({ x: 0, y: 0, width: CLIENT_W, height: CLIENT_H }), this.pictures);
            const key = last.cells ? JSON.stringify(last.cells) : null;
            const settled = key !== null && key === previous;
            previous = key;
            return settled ? last.cells : null;
        }, 20, () => `${what} (last: ${last && last.error ? last.error : 'changing'})`);
    }

    // Holds a key for about `frames` of the browser's frames; returns the
    // number of frames that began while it was down, counted from the
    // page's own key events.
    async holdKey(key, frames) {
        const before = await this.evaluate(() => window.__keys.length);
        await this.page.keyboard.down(key);
        await waitFor(() => this.evaluate((n, want) => {
            const down = window.__keys.slice(n).find(k => k.type === 'keydown');
            return down && window.__frames - down.frame >= want;
        }, before, frames), 10, `${frames} frames with ${key} down`);
        await this.page.keyboard.up(key);
        const keys = await waitFor(async () => {
            const seen = await this.evaluate(n => window.__keys.slice(n), before);
            return seen.some(k => k.type === 'keyup') ? seen : null;
        }, 10, `the release of ${key} to reach the page`);
        const down = keys.find(k => k.type === 'keydown'), up = keys.find(k => k.type === 'keyup');
        return up.frame - down.frame;
    }

    // Waits until the program asks for frames again, a few within 0.2 s.
    runsFrames(what) {
        return waitFor(async () => (await this.programFrames(0.2)) >= 3, 10, what);
    }

    async programFrames(seconds) {
        const before = await this.evaluate(() => window.__programFrames);
        await sleep(seconds * 1000);
        return (await this.evaluate(() => window.__programFrames)) - before;
    }

    active() {
        return this.evaluate(() => document.activeElement === document.getElementById('canvas'));
    }
}

// --- the checks -------------------------------------------------------------

// The page is the program's client area as a canvas at the page's top-left,
// on black, nothing else in the way; the canvas shows the picture grid.
async function pageShowsTheGridOnBlack(s, renderer) {
    await s.open('index.html');
    const cells = await s.view();
    const layout = await s.evaluate(() => {
        const canvas = document.getElementById('canvas'), r = canvas.getBoundingClientRect();
        const points = [[1, 1], [535, 1], [1, 347], [535, 347], [268, 174]];
        return {
            tag: canvas.tagName, rect: [r.left, r.top, r.width, r.height], size: [canvas.width, canvas.height],
            hit: points.every(([x, y]) => document.elementFromPoint(x, y) === canvas),
            shown: [...document.body.querySelectorAll('*')].filter(e => e.tagName !== 'SCRIPT' && e !== canvas &&
                   e.getBoundingClientRect().width * e.getBoundingClientRect().height > 0).map(e => e.tagName),
            background: getComputedStyle(document.body).backgroundColor,
            webgl: !canvas.getContext('2d'), title: document.title,
            focused: document.activeElement === canvas, viewport: [innerWidth, innerHeight],
        };
    });
    check(layout.tag === 'CANVAS', 'no canvas with id "canvas"');
    check(JSON.stringify(layout.rect) === JSON.stringify([0, 0, CLIENT_W, CLIENT_H]),
          `the canvas is at ${layout.rect}, not 0,0 ${CLIENT_W} x ${CLIENT_H}`);
    check(JSON.stringify(layout.size) === JSON.stringify([CLIENT_W, CLIENT_H]), `the canvas has ${layout.size} pixels`);
    check(layout.hit, 'something lies over the canvas');
    check(layout.shown.length === 0, `the page shows more than the canvas: ${layout.shown}`);
    check(layout.background === 'rgb(0, 0, 0)', `the page's background is ${layout.background}`);
    check(layout.webgl === renderer.webgl, `the program drew ${layout.webgl ? 'with' : 'without'} WebGL`);
    check(layout.title === 'Form1', `the page's title is "${layout.title}", not the form's caption`);
    check(layout.focused, 'the shown form did not take the focus');
    const values = new Set(cells.flat());
    check([...values].every(v => v >= 0 && v <= 3), `pictures ${[...values]} shown; the map holds 0 to 3`);
    check(values.size >= 3, `only pictures ${[...values]} on a random map`);
    // Around the canvas the page is black.
    const [w, h] = layout.viewport, all = await s.image({ x: 0, y: 0, width: w, height: h });
    for (let y = 0; y < h; y++)
        for (let x = y < CLIENT_H ? CLIENT_W : 0; x < w; x++) {
            const i = 3 * (y * all.width + x);
            check(all.rgb[i] === 0 && all.rgb[i + 1] === 0 && all.rgb[i + 2] === 0,
                  () => `the page is not black at (${x}, ${y})`);
        }
    // A resize of the browser's window clears the canvas: it is drawn again.
    await s.page.setViewport({ width: 700, height: 500 });
    check(JSON.stringify(await s.view('the grid after a resize')) === JSON.stringify(cells),
          'the view changed when the browser window was resized');
}

// A held arrow scrolls one cell per frame; right stops at OffsetX 23 (first
// column shown 22: offsets 0 and 1 both show column 0 first), left comes
// back to 0. Every view must agree with the columns seen before.
async function arrowsScrollACellPerFrame(s) {
    await s.open('index.html');
    const start = await s.view();
    const map = new Map(columnsOf(start).map((column, c) => [c, column]));
    let offset = 0;
    const expectView = async (what) => {
        const first = Math.max(offset - 1, 0);
        const columns = columnsOf(await s.view(what));
        columns.forEach((column, c) => {
            const known = map.get(first + c);
            check(known === undefined || known === column,
                  () => `${what}: OffsetX should be ${offset}, showing map column ${first} first, but screen column ${c} is not map column ${first + c}`);
            map.set(first + c, column);
        });
        check(map.has(first) && first + COLUMNS - 1 < MAP_W, `${what}: first column ${first} is off the map`);
    };
    const step = async (key, frames, what) => {
        const held = await s.holdKey(key, frames);
        check(held >= frames, `${key} was down ${held} frames, fewer than the ${frames} held`);
        offset = Math.min(Math.max(offset + (key === 'ArrowRight' ? held : -held), 0), MAX_OFFSET_X);
        await expectView(`${what} (${key} down ${held} frames)`);
        return held;
    };
    // Right in short steps, each checked against the columns seen before,
    // until the edge; then on at the edge: nothing moves.
    while (offset < MAX_OFFSET_X) await step('ArrowRight', 5, 'scrolling right');
    check(offset === MAX_OFFSET_X, `OffsetX ${offset}`);
    const atEdge = JSON.stringify(await s.view());
    await step('ArrowRight', 8, 'held at the right edge');
    check(JSON.stringify(await s.view()) === atEdge, 'the view moved past the right edge');
    // Left, a step, then all the way back: the first view again.
    await step('ArrowLeft', 4, 'scrolling left');
    await step('ArrowLeft', 30, 'scrolling back to the left edge');
    check(offset === 0, `OffsetX ${offset} after scrolling back`);
    check(JSON.stringify(await s.view()) === JSON.stringify(start), 'the view at OffsetX 0 is not the first one');
}

// A click on the canvas gives it the focus. Without the focus (or while the
// page is hidden) the program is inactive: keys move nothing and it asks
// for no frames; with the focus back it runs again.
async function aClickGivesTheCanvasTheFocus(s) {
    await s.open('index.html');
    const start = JSON.stringify(await s.view());
    check(await s.active(), 'the canvas lacks the focus after start');
    await s.runsFrames('the active program to run frames');

    await s.page.mouse.click(700, 500); // the page beside the canvas
    check(!(await s.active()), 'a click beside the canvas left it the focus');
    await sleep(100);
    check(await s.programFrames(0.5) === 0, 'the inactive program still runs frames');
    await s.holdKey('ArrowRight', 6);
    check(JSON.stringify(await s.view()) === start, 'keys moved the view while the canvas lacked the focus');

    await s.page.mouse.click(300, 200);
    check(await s.active(), 'a click on the canvas did not give it the focus');
    await s.runsFrames('the program to run frames with the focus back');
    await s.holdKey('ArrowRight', 6);
    check(JSON.stringify(await s.view()) !== start, 'keys move nothing after a click on the canvas');

    // Another tab in front hides the page; back in front it runs again.
    const other = await s.browser.newPage();
    try {
        await other.bringToFront();
        await waitFor(() => s.evaluate(() => document.visibilityState === 'hidden'), 10, 'the page to be hidden');
    } finally {
        await other.close();
    }
    await s.page.bringToFront();
    await waitFor(() => s.evaluate(() => document.visibilityState === 'visible'), 10, 'the page to be shown');
    await s.runsFrames('the program to run frames once the page is shown again');
    const moved = JSON.stringify(await s.view());
    await s.holdKey('ArrowLeft', 6);
    check(JSON.stringify(await s.view()) !== moved, 'keys move nothing once the page is shown again');
}

// An error raised while an event is handled is shown by the browser's alert,
// captioned with the program's title and with a full stop added, as the
// desktop's message box; the program goes on.
async function anErrorIsReportedByAnAlert(s) {
    await s.open('tests/web/error_probe.html', true);
    await waitFor(() => s.lines.includes('Ready'), 20, 'the probe to be ready');
    for (const [x, y, message] of [[70, 40, 'Cell 2, 1.'], [100, 200, 'Cell 3, 6.']]) {
        const seen = s.dialogs.length;
        await s.page.mouse.click(x, y);
        await waitFor(() => s.dialogs.length > seen, 10, `an alert for the press at (${x}, ${y})`);
        check(s.dialogs.length === seen + 1, `${s.dialogs.length - seen} alerts for one press`);
        const got = s.dialogs[seen];
        check(got.type === 'alert' && got.message === `error_probe\n\n${message}`,
              `a ${got.type} saying ${JSON.stringify(got.message)}, not an alert saying "error_probe\\n\\n${message}"`);
    }
}

async function aPngAndALineOfTextAreDrawn(s) {
    // The probe's sprite: 8 x 8, its left half opaque red with a blue
    // top-left pixel, its right half green at half alpha; drawn over black
    // at (32, 32), and flipped horizontally at (64, 32).
    await s.open('tests/web/picture_probe.html', true);
    await waitFor(() => s.lines.includes('Ready'), 20, 'the probe to be ready');
    // Each printed line reaches the page as a message of its own: the
    // extent may come a little after "Ready".
    const size = await waitFor(() => s.lines.find(l => l.startsWith('Text ')), 10,
                               'the probe to print the text extent');
    const [, tw, th] = size.split(' ').map(Number);
    check(tw > 0 && th > 0, `the text's extent is ${tw} x ${th}`);
    const near = (got, want) => got.every((v, k) => Math.abs(v - want[k]) <= 3);
    const frame = await waitFor(async () => {
        const img = await s.image({ x: 0, y: 0, width: CLIENT_W, height: CLIENT_H });
        const at = (x, y) => [...img.rgb.slice(3 * (y * img.width + x), 3 * (y * img.width + x) + 3)];
        return near(at(33, 33), [255, 0, 0]) ? { img, at } : null;
    }, 20, 'the sprite on the canvas');
    const { img, at } = frame;
    const want = [
        [32, 32, [0, 0, 255]], [35, 36, [255, 0, 0]], [36, 36, [0, 128, 0]], [39, 39, [0, 128, 0]],
        [71, 32, [0, 0, 255]], [68, 36, [255, 0, 0]], [64, 36, [0, 128, 0]], [67, 39, [0, 128, 0]],
        [40, 40, [0, 0, 0]], [50, 20, [0, 0, 0]],
    ];
    for (const [x, y, rgb] of want)
        check(near(at(x, y), rgb), () => `(${x}, ${y}) is ${at(x, y)}, not ${rgb}`);
    // The text lights pixels, all of them inside its extent from (8, 300).
    let lit = 0;
    for (let y = 200; y < CLIENT_H; y++)
        for (let x = 0; x < CLIENT_W; x++) {
            const [r, g, b] = at(x, y);
            if (r + g + b === 0) continue;
            lit++;
            check(x >= 8 && x < 8 + tw && y >= 300 && y < 300 + th,
                  () => `a lit pixel at (${x}, ${y}), outside the text's ${tw} x ${th} at (8, 300)`);
            check(r === g && g === b, () => `the white text is ${[r, g, b]} at (${x}, ${y})`);
        }
    check(lit > 50, `the text lit ${lit} pixels`);
    check(img.width === CLIENT_W, 'the screenshot has the wrong size');
}

const RENDERERS = [
    { name: 'WebGL', webgl: true, args: ['--use-angle=swiftshader', '--enable-unsafe-swiftshader'] },
    { name: 'no WebGL', webgl: false, args: ['--disable-3d-apis'] },
];
const CHECKS = [
    { name: 'page_shows_the_grid_on_black', run: pageShowsTheGridOnBlack, renderers: ['WebGL', 'no WebGL'] },
    { name: 'arrows_scroll_a_cell_per_frame_to_the_edge_and_back', run: arrowsScrollACellPerFrame, renderers: ['WebGL', 'no WebGL'] },
    { name: 'a_click_gives_the_canvas_the_focus', run: aClickGivesTheCanvasTheFocus, renderers: ['WebGL'] },
    { name: 'an_error_is_reported_by_an_alert', run: anErrorIsReportedByAnAlert, renderers: ['WebGL'] },
    { name: 'a_png_and_a_line_of_text_are_drawn', run: aPngAndALineOfTextAreDrawn, renderers: ['WebGL', 'no WebGL'] },
];

async function launch(puppeteer, renderer) {
    const profile = fs.mkdtempSync(path.join(os.tmpdir(), 'mapgame-chromium-'));
    const browser = await puppeteer.launch({
        executablePath: process.env.CHROMIUM || '/usr/bin/chromium',
        headless: true, // --headless=new
        userDataDir: profile,
        defaultViewport: { width: 800, height: 600 },
        args: ['--no-sandbox', '--disable-quic', '--no-first-run', '--disable-background-networking',
               '--disable-component-update', '--disable-sync', '--disable-default-apps', ...renderer.args],
        timeout: 30000,
    });
    return { browser, profile };
}

async function main() {
    const args = parseArgs(process.argv.slice(2));
    const require = createRequire(path.join(path.resolve(args.tools), 'package.json'));
    const puppeteer = require('puppeteer-core');
    const pictures = [0, 1, 2, 3, 4, 5].map(i => decodeBmp(path.join(args.assets, `${i}.bmp`)));
    const server = await startServer(path.resolve(args.root));
    let passed = 0, failed = 0;
    try {
        for (const renderer of RENDERERS) {
            const checks = CHECKS.filter(c => c.renderers.includes(renderer.name) && (!args.only || c.name === args.only));
            if (!checks.length) continue;
            const { browser, profile } = await launch(puppeteer, renderer);
            try {
                for (const c of checks) {
                    const label = `${c.name} [${renderer.name}]`, started = Date.now();
                    const session = new PageSession(browser, server.origin, pictures);
                    let timer;
                    try {
                        await Promise.race([
                            c.run(session, renderer),
                            new Promise((_, reject) => { timer = setTimeout(() => reject(new CheckFailure(`no result within ${CHECK_SECONDS} s`)), CHECK_SECONDS * 1000); }),
                        ]);
                        await sleep(100); // a late console message still counts
                        check(session.problems.length === 0, () => `the console got errors:\n    ${session.problems.join('\n    ')}`);
                        passed++;
                        console.log(`PASS ${label} (${((Date.now() - started) / 1000).toFixed(1)} s)`);
                    } catch (error) {
                        failed++;
                        const extra = session.problems.length ? `\n    console: ${session.problems.join('\n    console: ')}` : '';
                        console.log(`FAIL ${label}: ${error instanceof CheckFailure ? error.message : error.stack}${extra}`);
                    } finally {
                        clearTimeout(timer);
                        for (const note of new Set(session.notes)) console.log(`  note: ${note}`);
                        await session.close();
                    }
                }
            } finally {
                await browser.close().catch(() => {});
                fs.rmSync(profile, { recursive: true, force: true });
            }
        }
    } finally {
        server.process.kill();
    }
    console.log(`${passed} passed, ${failed} failed`);
    process.exitCode = failed === 0 && passed > 0 ? 0 : 1;
}

main().catch(error => {
    console.log(`FAIL browser checks: ${error.stack}`);
    console.log('0 passed, 1 failed');
    process.exitCode = 1;
});
