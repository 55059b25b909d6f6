// Figures of the web page (build-web), in headless Chromium driven by
// puppeteer-core, the page served by python3 -m http.server on 127.0.0.1:
//   - the page's size: bytes of index.html, the script and the wasm, and
//     what they compress to with gzip;
//   - start time: from the start of navigation to the first presented
//     frame (the first draw onto the canvas's own output: a WebGL draw with
//     no framebuffer bound, or a putImageData without WebGL), the HTTP cache
//     off, median of --loads fresh pages;
//   - CPU, in per cent of one core, of all of the browser's processes
//     together (utime + stime from /proc): an empty page, two floors (a
//     page that asks for every frame and does nothing, and one that also
//     shows a new 536 x 348 picture every frame), the page idle with the focus, the page scrolling (Right and
//     Left held in turn, 0.3 s each, so the view keeps moving), and the page
//     without the focus (the program stands still).
// Each renderer: WebGL (SwiftShader, on the CPU) and without WebGL.
//
// Usage: node bench/web_page.mjs --root build-web --tools build-web/web-tools
//        [--loads 5] [--seconds 5] [--out FILE.json]

import { spawn } from 'node:child_process';
import { createRequire } from 'node:module';
import fs from 'node:fs';
import os from 'node:os';
import path from 'node:path';
import zlib from 'node:zlib';

const args = { loads: '5', seconds: '5' };
for (let i = 2; i + 1 < process.argv.length; i += 2) args[process.argv[i].replace(/^--/, '')] = process.argv[i + 1];
if (!args.root || !args.tools) throw new Error('--root and --tools are needed');
const require = createRequire(path.join(path.resolve(args.tools), 'package.json'));
const puppeteer = require('puppeteer-core');
const CLK_TCK = 100; // Linux's USER_HZ for /proc/PID/stat
const sleep = ms => new Promise(resolve => setTimeout(resolve, ms));
const median = values => [...values].sort((a, b) => a - b)[Math.floor(values.length / 2)];

function startServer(root) {
    return new Promise((resolve, reject) => {
        const server = spawn('python3', ['-u', '-m', 'http.server', '--bind', '127.0.0.1', '--directory', root, '0'],
                             { stdio: ['ignore', 'pipe', 'ignore'] });
        let text = '';
        server.stdout.on('data', chunk => {
            text += chunk;
            const m = /port (\d+)/.exec(text);
            if (m) resolve({ process: server, origin: `http://127.0.0.1:${m[1]}` });
        });
        server.on('exit', code => reject(new Error(`the server ended (${code})`)));
    });
}

// The CPU seconds used so far by a process and all its descendants.
function treeCpuSeconds(root) {
    const stats = new Map();
    for (const name of fs.readdirSync('/proc')) {
        if (!/^\d+$/.test(name)) continue;
        try {
            const fields = fs.readFileSync(`/proc/${name}/stat`, 'utf8').split(') ')[1].split(' ');
            stats.set(Number(name), { ppid: Number(fields[1]), cpu: (Number(fields[11]) + Number(fields[12])) / CLK_TCK });
        } catch { /* the process ended meanwhile */ }
    }
    let total = 0;
    const walk = pid => {
        total += stats.get(pid)?.cpu ?? 0;
        for (const [child, s] of stats) if (s.ppid === pid) walk(child);
    };
    walk(root);
    return total;
}

async function cpuShare(pid, seconds, during) {
    const before = treeCpuSeconds(pid), t0 = Date.now();
    if (during) await during(seconds);
    else await sleep(seconds * 1000);
    const elapsed = (Date.now() - t0) / 1000;
    return (100 * (treeCpuSeconds(pid) - before)) / elapsed;
}

function firstFrameProbe() {
    window.__firstFrame = null;
    const mark = () => { if (window.__firstFrame === null) window.__firstFrame = performance.now(); };
    for (const Context of [window.WebGLRenderingContext, window.WebGL2RenderingContext].filter(Boolean))
        for (const name of ['drawArrays', 'drawElements']) {
            const original = Context.prototype[name];
            Context.prototype[name] = function (...a) {
                if (this.getParameter(this.FRAMEBUFFER_BINDING) === null) mark();
                return original.apply(this, a);
            };
        }
    const put = CanvasRenderingContext2D.prototype.putImageData;
    CanvasRenderingContext2D.prototype.putImageData = function (...a) {
        mark();
        return put.apply(this, a);
    };
}

async function measureRenderer(renderer, origin, loads, seconds) {
    const profile = fs.mkdtempSync(path.join(os.tmpdir(), 'mapgame-bench-'));
    const browser = await puppeteer.launch({
        executablePath: process.env.CHROMIUM || '/usr/bin/chromium', headless: true, userDataDir: profile,
        defaultViewport: { width: 800, height: 600 },
        args: ['--no-sandbox', '--disable-quic', '--no-first-run', '--disable-background-networking',
               '--disable-component-update', '--disable-sync', '--disable-default-apps', ...renderer.args],
    });
    const pid = browser.process().pid, result = { renderer: renderer.name };
    try {
        const starts = [], loaded = [];
        for (let i = 0; i < loads; i++) {
            const page = await browser.newPage();
            await page.setCacheEnabled(false);
            await page.evaluateOnNewDocument(firstFrameProbe);
            await page.goto(`${origin}/index.html`, { waitUntil: 'load' });
            const first = await page.waitForFunction(() => window.__firstFrame, { timeout: 30000, polling: 10 });
            starts.push(await first.jsonValue());
            loaded.push(await page.evaluate(() => performance.getEntriesByType('navigation')[0].loadEventEnd));
            await page.close();
        }
        result.start_ms = starts;
        result.load_event_ms = loaded;

        const blank = await browser.newPage();
        await sleep(1000);
        result.cpu_empty_page = await cpuShare(pid, seconds);
        // Floors: a page that asks for every frame and does nothing, and one
        // that also shows a new 536 x 348 picture every frame.
        await blank.setContent(`<body style="margin:0;background:#000"><canvas id="c" width="536" height="348"></canvas>
            <script>function f() { requestAnimationFrame(f); } f();</script></body>`);
        await sleep(1000);
        result.cpu_floor_frames = await cpuShare(pid, seconds);
        await blank.setContent(`<body style="margin:0;background:#000"><canvas id="c" width="536" height="348"></canvas><script>
            const c = document.getElementById('c'), gl = ${renderer.webgl} && c.getContext('webgl');
            const g = gl ? null : c.getContext('2d'), image = g && g.createImageData(536, 348);
            let n = 0;
            function f() {
                n++;
                if (gl) { gl.clearColor(n & 1, 0, 1, 1); gl.clear(gl.COLOR_BUFFER_BIT); }
                else { image.data.fill(n & 255); g.putImageData(image, 0, 0); }
                requestAnimationFrame(f);
            }
            f();</script></body>`);
        await sleep(1000);
        result.cpu_floor_presents = await cpuShare(pid, seconds);
        await blank.close();

        const page = await browser.newPage();
        await page.goto(`${origin}/index.html`, { waitUntil: 'load' });
        await page.waitForFunction(() => document.activeElement === document.getElementById('canvas'));
        await sleep(1500);
        result.cpu_idle = await cpuShare(pid, seconds);
        let key = 'ArrowRight';
        result.cpu_scrolling = await cpuShare(pid, seconds, async s => {
            const end = Date.now() + s * 1000;
            while (Date.now() < end) {
                await page.keyboard.down(key);
                await sleep(Math.min(300, Math.max(0, end - Date.now())));
                await page.keyboard.up(key);
                key = key === 'ArrowRight' ? 'ArrowLeft' : 'ArrowRight';
            }
        });
        await page.mouse.click(700, 500); // beside the canvas: it loses the focus
        await sleep(500);
        result.cpu_unfocused = await cpuShare(pid, seconds);
        await page.close();
    } finally {
        await browser.close();
        fs.rmSync(profile, { recursive: true, force: true });
    }
    return result;
}

const root = path.resolve(args.root);
const sizes = {};
for (const file of ['index.html', 'mapgame.js', 'mapgame.wasm']) {
    const data = fs.readFileSync(path.join(root, file));
    sizes[file] = { bytes: data.length, gzip: zlib.gzipSync(data, { level: 9 }).length };
}
const server = await startServer(root);
const results = [];
try {
    for (const renderer of [
        { name: 'WebGL (SwiftShader)', webgl: true, args: ['--use-angle=swiftshader', '--enable-unsafe-swiftshader'] },
        { name: 'no WebGL (2D canvas)', webgl: false, args: ['--disable-3d-apis'] },
    ])
        results.push(await measureRenderer(renderer, server.origin, Number(args.loads), Number(args.seconds)));
} finally {
    server.process.kill();
}

for (const [file, s] of Object.entries(sizes)) console.log(`${file.padEnd(13)} ${String(s.bytes).padStart(8)} bytes, ${String(s.gzip).padStart(7)} gzipped`);
const total = Object.values(sizes).reduce((a, s) => a + s.bytes, 0), totalGzip = Object.values(sizes).reduce((a, s) => a + s.gzip, 0);
console.log(`${'total'.padEnd(13)} ${String(total).padStart(8)} bytes, ${String(totalGzip).padStart(7)} gzipped`);
for (const r of results) {
    console.log(`${r.renderer}: start to first frame ${median(r.start_ms).toFixed(0)} ms (median of ${r.start_ms.map(v => v.toFixed(0)).join(', ')}), load event ${median(r.load_event_ms).toFixed(0)} ms`);
    console.log(`  CPU, % of one core, all browser processes: empty page ${r.cpu_empty_page.toFixed(1)}; floors: every frame asked for ${r.cpu_floor_frames.toFixed(1)}, every frame presented ${r.cpu_floor_presents.toFixed(1)}`);
    console.log(`  the page: idle ${r.cpu_idle.toFixed(1)}, scrolling ${r.cpu_scrolling.toFixed(1)}, without the focus ${r.cpu_unfocused.toFixed(1)}`);
}
if (args.out) fs.writeFileSync(args.out, JSON.stringify({ sizes, results }, null, 2));
