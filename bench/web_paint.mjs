// SPDX-FileCopyrightText: 2026 The key-converter authors
// SPDX-License-Identifier: MIT

// The web benchmark's browser side (bench/web.sh): loads the program's page
// and the web floor's in turn in headless Chromium, alternated, and prints
// the medians of their first complete paint after navigation:
//   cold       a fresh browser profile;
//   warm       the same browser loading the page again (the program's page
//              from its service worker's cache, the floor's from the HTTP
//              cache);
//   20 Mbit/s  a fresh profile, Chromium's network throttled to 20 Mbit/s.
// First complete paint: the first animation frame whose window pixels equal
// the picture the page settles on (no change for a second), timed from the
// navigation's start. Also the bytes the first load transfers, served with
// brotli and with gzip (the files it asked for, compressed ahead).
// Usage: node bench/web_paint.mjs BASE_URL SITE_DIR FONTS_DIR ROUNDS
import fs from "node:fs";
import os from "node:os";
import path from "node:path";
import zlib from "node:zlib";
import { createRequire } from "node:module";

// The browser tests' own client, installed from their lockfile (tests/web).
const require = createRequire(new URL("../tests/web/package.json", import.meta.url));
const puppeteer = require("puppeteer-core");

const [base, siteDir, fontsDir, roundsText] = process.argv.slice(2);
const rounds = Number(roundsText);
const pages = ["program", "floor"];
const kinds = ["cold", "warm", "20 Mbit/s"];

// Runs in the page before its scripts: hashes the pixels of Qt's window
// canvases at every frame and notes when they last changed.
const probe = () => {
    const state = { frames: [], settled: false };
    globalThis.__paint = state;
    const canvases = (root, out) => {
        for (const element of root.querySelectorAll("*")) {
            if (element.tagName === "CANVAS" && element.width && element.height)
                out.push(element);
            if (element.shadowRoot)
                canvases(element.shadowRoot, out);
        }
        return out;
    };
    let last = null;
    let changed = 0;
    const frame = (time) => {
        let hash = 2166136261;
        let drawn = false;
        for (const canvas of canvases(document, [])) {
            const context = canvas.getContext("2d");
            if (!context)
                continue;
            const pixels = new Uint32Array(
                context.getImageData(0, 0, canvas.width, canvas.height).data.buffer);
            for (let i = 0; i < pixels.length; i++)
                hash = Math.imul(hash ^ pixels[i], 16777619);
            hash = Math.imul(hash ^ canvas.width ^ (canvas.height << 16), 16777619);
            drawn = true;
        }
        if (drawn && hash !== last) {
            state.frames.push({ time, hash });
            last = hash;
            changed = time;
        }
        if (drawn && time - changed > 1000) {
            state.settled = true;
            return;
        }
        requestAnimationFrame(frame);
    };
    requestAnimationFrame(frame);
};

async function load(browser, url, throttled) {
    const page = await browser.newPage();
    await page.setViewport({ width: 800, height: 600 });
    await page.evaluateOnNewDocument(probe);
    const asked = [];
    page.on("requestfinished", (request) => {
        const url = new URL(request.url());
        if (url.protocol === "http:")
            asked.push(url.pathname);
    });
    if (throttled) {
        const cdp = await page.createCDPSession();
        await cdp.send("Network.enable");
        await cdp.send("Network.emulateNetworkConditions", {
            offline: false, latency: 0,
            downloadThroughput: 20e6 / 8, uploadThroughput: 20e6 / 8 });
    }
    await page.goto(url, { waitUntil: "domcontentloaded", timeout: 120000 });
    await page.waitForFunction(() => globalThis.__paint?.settled, { timeout: 120000, polling: 100 });
    const frames = await page.evaluate(() => globalThis.__paint.frames);
    const final = frames.at(-1).hash;
    const paint = frames.find((f) => f.hash === final).time;
    return { page, paint, asked };
}

function profile() {
    return fs.mkdtempSync(path.join(os.tmpdir(), "web-bench-profile-"));
}

async function launch(dir) {
    return puppeteer.launch({
        executablePath: "/usr/bin/chromium", headless: true, userDataDir: dir,
        args: ["--no-sandbox", "--no-first-run", "--disable-background-networking"] });
}

const times = {};
for (const p of pages)
    for (const k of kinds)
        times[`${p} ${k}`] = [];
const asked = {};

for (let round = -1; round < rounds; round++) { // round -1: warm-up, not counted
    const order = round % 2 ? pages : [...pages].reverse();
    for (const name of order) {
        const url = `${base}/br/${name}/`;
        for (const throttled of [false, true]) {
            const dir = profile();
            const browser = await launch(dir);
            try {
                const first = await load(browser, url, throttled);
                asked[name] ??= first.asked;
                if (round >= 0)
                    times[`${name} ${throttled ? "20 Mbit/s" : "cold"}`].push(first.paint);
                if (!throttled) {
                    if (name === "program")
                        await first.page.waitForFunction(async () => {
                            const names = await caches.keys();
                            return names.length && navigator.serviceWorker.controller;
                        }, { timeout: 60000, polling: 100 });
                    await first.page.close();
                    const again = await load(browser, url, false);
                    if (round >= 0)
                        times[`${name} warm`].push(again.paint);
                }
            } finally {
                await browser.close();
                fs.rmSync(dir, { recursive: true, force: true });
            }
        }
    }
    process.stderr.write(`web bench: round ${round + 1} of ${rounds} done\n`);
}

const median = (values) => {
    const sorted = [...values].sort((a, b) => a - b);
    const middle = sorted.length >> 1;
    return sorted.length % 2 ? sorted[middle] : (sorted[middle - 1] + sorted[middle]) / 2;
};
const ms = (value) => value.toFixed(0);

console.log(`first complete paint after navigation, ms: median (min-max) of ${rounds}`);
for (const k of kinds) {
    const line = pages.map((p) => {
        const v = times[`${p} ${k}`];
        return `${p} ${ms(median(v))} (${ms(Math.min(...v))}-${ms(Math.max(...v))})`;
    });
    const ratio = median(times[`program ${k}`]) / median(times[`floor ${k}`]);
    console.log(`  ${k.padEnd(10)} ${line.join("   ")}   program/floor ${ratio.toFixed(3)}`);
}

// Bytes: each file the first load asked for, compressed as served.
const compressed = (file) => {
    const data = fs.readFileSync(file);
    return {
        br: zlib.brotliCompressSync(data, { params: {
            [zlib.constants.BROTLI_PARAM_QUALITY]: 11,
            [zlib.constants.BROTLI_PARAM_SIZE_HINT]: data.length } }).length,
        gz: zlib.gzipSync(data, { level: 9 }).length,
        raw: data.length,
    };
};
const sum = (files) => files.map(compressed).reduce(
    (a, b) => ({ br: a.br + b.br, gz: a.gz + b.gz, raw: a.raw + b.raw }), { br: 0, gz: 0, raw: 0 });
const filesOf = (name) => [...new Set(asked[name])]
    .map((p) => p.replace(/^\/br\//, ""))
    .map((p) => path.join(siteDir, p.endsWith("/") ? `${p}index.html` : p))
    .filter((file) => fs.existsSync(file)); // not what was not found (the floor's favicon)
const program = sum(filesOf("program"));
const floor = sum(filesOf("floor"));
const fonts = sum(fs.readdirSync(fontsDir).map((f) => path.join(fontsDir, f)));
const kb = (n) => (n / 1024).toFixed(0);
console.log("bytes to transfer on the first load, KiB (raw / gzip -9 / brotli -q 11):");
console.log(`  program          ${kb(program.raw)} / ${kb(program.gz)} / ${kb(program.br)}` +
            `   (${filesOf("program").map((f) => path.basename(f)).join(" ")})`);
console.log(`  floor            ${kb(floor.raw)} / ${kb(floor.gz)} / ${kb(floor.br)}`);
console.log(`  its two fonts    ${kb(fonts.raw)} / ${kb(fonts.gz)} / ${kb(fonts.br)}`);
console.log(`  program / (floor + fonts): gzip ${(program.gz / (floor.gz + fonts.gz)).toFixed(3)}` +
            `, brotli ${(program.br / (floor.br + fonts.br)).toFixed(3)}`);
