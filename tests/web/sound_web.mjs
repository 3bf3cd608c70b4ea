#!/usr/bin/env node
// SPDX-FileCopyrightText: 2026 The key-converter authors
//
// SPDX-License-Identifier: MIT

// The program's sound in Debian's headless Chromium, as the page hands it to
// Web Audio: captured inside the page by a recorder on the way into the audio
// graph's destination (sound_tap.js, evaluated before the page's own
// scripts), and measured as the desktop's recordings are
// (tests/sound/e2e/analyze_sound.py): the program's own samples exactly
// (render_phrase), and as music, its sounds at their pitches. C, Down,
// Return, then P: C major, then A minor; the AudioContext made inside that
// key. P again fades the first play and starts over, Escape fades it out and
// all is silent soon after; G, Down, Return and P: G major, then E minor.
// Then what a browser can do wrong: no Web Audio at all, or a context that
// never runs. Each says so once on the console and in the line below the
// keypad (read from the page's accessibility tree), and nothing is heard
// late.
// Chromium is started here on 127.0.0.1 with a profile of its own, and
// stopped by its pid.
// Usage: node sound_web.mjs [URL | DIST_DIR]   (web_e2e.sh runs it)
//   URL            the page, served on 127.0.0.1 (else PAGE_URL, as
//                  web_e2e.sh sets it; DIST_DIR, the page's folder, is then
//                  not needed)
//   RENDER_PHRASE  (environment) the program's render_phrase; without it,
//                  tests/sound/render_phrase.cpp is built here from the
//                  program's own sound and conversion sources, which are
//                  standard C++ (the samples a desktop build renders are the
//                  WebAssembly build's, bit for bit)

import {execFileSync, spawn, spawnSync} from "node:child_process";
import fs from "node:fs";
import os from "node:os";
import path from "node:path";
import {fileURLToPath} from "node:url";

import puppeteer from "puppeteer-core";

const here = path.dirname(fileURLToPath(import.meta.url));
const source = path.join(here, "..", "..");
const analyzer = path.join(source, "tests", "sound", "e2e", "analyze_sound.py");
const url = /^https?:/.test(process.argv[2] ?? "") ? process.argv[2] : process.env.PAGE_URL;
if (!url) {
    console.error("usage: node sound_web.mjs URL   (or PAGE_URL=URL node sound_web.mjs)");
    process.exit(2);
}

function fail(message) {
    throw new Error(message);
}
const sleep = (ms) => new Promise((done) => setTimeout(done, ms));

// C major, then A minor; G major, then E minor: each triad rising, then
// together.
const cThenA = ["261.626:0.22", "329.628:0.22", "391.995:0.22", "261.626+329.628+391.995:0.6",
                "220.000:0.22", "261.626:0.22", "329.628:0.22", "220.000+261.626+329.628:0.6"];
const gThenE = ["391.995:0.22", "493.883:0.22", "587.330:0.22", "391.995+493.883+587.330:0.6",
                "329.628:0.22", "391.995:0.22", "493.883:0.22", "329.628+391.995+493.883:0.6"];

// The one allowance for a loaded machine: how many times its own CPU time a
// fixed piece of work takes here now (1 on a quiet machine). It stretches the
// time bounds only; a wrong sample fails whatever the load.
function slowdown() {
    const wall = process.hrtime.bigint();
    const cpu = process.cpuUsage();
    let sum = 0;
    for (let i = 0; i < 30_000_000; ++i)
        sum += i % 7;
    const used = process.cpuUsage(cpu);
    const cpuMs = (used.user + used.system) / 1000;
    const wallMs = Number(process.hrtime.bigint() - wall) / 1e6;
    return sum >= 0 && cpuMs > 10 ? Math.max(1, wallMs / cpuMs) : 1;
}

const work = fs.mkdtempSync(path.join(os.tmpdir(), "key-converter-sound-web-"));
let chromium = null;

function stopChromium() {
    if (!chromium || chromium.exitCode !== null || chromium.signalCode !== null)
        return;
    try {
        // Its renderers and helpers are in the group it leads.
        process.kill(-chromium.pid, "SIGTERM");
    } catch {
        /* gone already */
    }
}
process.on("exit", () => {
    if (chromium && chromium.exitCode === null && chromium.signalCode === null) {
        try {
            process.kill(-chromium.pid, "SIGKILL");
        } catch {
            /* gone already */
        }
    }
    fs.rmSync(work, {recursive: true, force: true});
});
for (const signal of ["SIGINT", "SIGTERM", "SIGHUP"])
    process.on(signal, () => process.exit(1));

// Debian's Chromium, headless, on 127.0.0.1, with a profile of its own. The
// tests run as root, as CI does, where Chromium's sandbox cannot start.
async function startChromium() {
    const profile = path.join(work, "profile");
    const found = spawnSync("sh", ["-c", "command -v chromium"], {encoding: "utf8"});
    if (found.status !== 0)
        fail("chromium is not installed");
    chromium = spawn(found.stdout.trim(), [
        "--headless", "--no-sandbox", `--user-data-dir=${profile}`,
        "--remote-debugging-address=127.0.0.1", "--remote-debugging-port=0", "--no-first-run",
        "--no-default-browser-check", "--disable-background-networking", "--disable-component-update",
        "--disable-sync", "--disable-default-apps", "--window-size=1024,768", "about:blank",
    ], {detached: true, stdio: ["ignore", "ignore", fs.openSync(path.join(work, "chromium.log"), "w")]});
    const portFile = path.join(profile, "DevToolsActivePort");
    for (let waited = 0; !fs.existsSync(portFile) || !fs.readFileSync(portFile, "utf8").includes("\n");
         waited += 100) {
        if (waited > 30_000 || chromium.exitCode !== null)
            fail(`chromium did not start: ${fs.readFileSync(path.join(work, "chromium.log"), "utf8")}`);
        await sleep(100);
    }
    const [port, endpoint] = fs.readFileSync(portFile, "utf8").split("\n");
    return puppeteer.connect({browserWSEndpoint: `ws://127.0.0.1:${port}${endpoint}`});
}

const tapSource = fs.readFileSync(path.join(here, "sound_tap.js"), "utf8");

// A page of the program, with `scripts` evaluated before its own; what it
// says on the console is kept.
async function openProgram(browser, scripts) {
    const page = await browser.newPage();
    const said = [];
    page.on("console", (message) => said.push(message.text()));
    page.on("pageerror", (error) => said.push(`page error: ${error.message}`));
    // The recorder's module comes from a blob, which the page's own policy
    // rightly refuses; the program's sound needs nothing of it.
    await page.setBypassCSP(true);
    for (const script of scripts)
        await page.evaluateOnNewDocument(script);
    await page.goto(url, {waitUntil: "load"});
    await waitForWindow(page);
    // Read back without a user's gesture, unlike page.evaluate: the page's
    // sound must have only the keys' gestures to go by.
    const session = await page.createCDPSession();
    const evaluate = async (expression) => {
        const answer = await session.send("Runtime.evaluate",
                                          {expression, returnByValue: true, awaitPromise: true});
        if (answer.exceptionDetails)
            fail(`in the page: ${answer.exceptionDetails.exception?.description ?? expression}`);
        return answer.result.value;
    };
    return {page, said, evaluate, session};
}

// The program has started (the page hides its loading line then) and its
// window, which has the keyboard, is drawn.
async function waitForWindow(page) {
    await page.waitForFunction(() => document.getElementById("status")?.hidden &&
                                     document.getElementById("qt-shadow-container") !== null,
                               {timeout: 60_000});
    await sleep(500);
}

// Qt lists the window's widgets to screen readers once its control for them
// is pressed (named in English by Qt, in Chinese by the page).
async function enableScreenReader(program) {
    const control = (await program.page.$("aria/启用读屏支持")) ?? (await program.page.$("aria/Enable Screen Reader"));
    if (!control)
        fail("the page has no control that turns the screen reader's elements on");
    await control.evaluate((element) => element.click());
    await sleep(300);
}

// The texts the page's accessibility tree holds.
async function accessibleTexts(program) {
    const {nodes} = await program.session.send("Accessibility.getFullAXTree");
    return nodes.filter((node) => !node.ignored && node.role?.value === "StaticText")
        .map((node) => node.name?.value);
}

// Keys, 100 ms apart. Return presses the focused button with Qt's animated
// click, which converts a moment later: P before the result shows would
// rightly play nothing, so a Return is given half a second (stretched for the
// machine's load) before the next key.
const keyNames = {Down: "ArrowDown", Up: "ArrowUp", Return: "Enter", Escape: "Escape"};
async function keys(program, ...names) {
    for (const name of names) {
        await program.page.keyboard.press(keyNames[name] ?? name);
        await sleep(name === "Return" ? 500 * slowdown() : 100);
    }
}

// The program's own samples for a result on show, from render_phrase.
let renderPhrase = process.env.RENDER_PHRASE;
function phraseOf(result) {
    if (!renderPhrase) {
        renderPhrase = path.join(work, "render_phrase");
        const sources = [path.join(source, "tests", "sound", "render_phrase.cpp"),
                         path.join(source, "src", "sound", "phrase.cpp"),
                         ...fs.readdirSync(path.join(source, "src", "conversion"))
                             .filter((name) => name.endsWith(".cpp"))
                             .map((name) => path.join(source, "src", "conversion", name))];
        const built = spawnSync("c++", ["-std=c++17", "-O2", "-I", path.join(source, "src", "sound"),
                                        "-I", path.join(source, "src", "conversion"), ...sources,
                                        "-o", renderPhrase], {encoding: "utf8"});
        if (built.status !== 0)
            fail(`render_phrase could not be built (c++ ${built.error?.message ?? ""}): ${built.stderr}`);
    }
    const file = path.join(work, `${result}.raw`);
    if (!fs.existsSync(file))
        fs.writeFileSync(file, execFileSync(renderPhrase, [result]));
    return file;
}

// Records what `action` makes the page play and measures it against the
// program's own samples (HOW: once, again or stop; analyze_sound.py). Where
// the analysis finds the sound right but late for the machine's load, or
// the recorder's module came too late to hear the phrase's start, the
// listening is made again, up to three in all, each time from `fresh()` as
// the action needs it; anything else fails at once.
async function listen(what, how, fresh, action, result, sounds) {
    let last = "";
    for (let attempt = 1; attempt <= 3; ++attempt) {
        const within = Math.round((how === "again" ? 80 : 100) * slowdown());
        const program = await fresh();
        const mark = await program.evaluate("keyConverterSoundTap.now()");
        const keysBefore = await program.evaluate("keyConverterSoundTap.keys.length");
        await action(program);
        await sleep(4000);
        const heard = await program.evaluate(`keyConverterSoundTap.take(${mark})`);
        const pressed = (await program.evaluate("keyConverterSoundTap.keys")).slice(keysBefore);
        if (!heard.chunks)
            fail(`${what}: nothing reached the audio graph's destination (${JSON.stringify(heard)})`);
        const recording = path.join(work, "heard.raw");
        fs.writeFileSync(recording, Buffer.from(heard.base64, "base64"));
        // The key that asks for the play is the action's last (P, or Return
        // on the menu's item); with a key while it plays, the last two. A
        // held key's repeats ask for nothing.
        const asking = pressed.filter((key) => !key.repeat).slice(how === "once" ? -1 : -2);
        const at = (key) => (key && key.frame !== null ? Math.max(key.frame - heard.begin, 0) : 0);
        const first = at(asking[0]);
        const second = how === "once" ? -1 : at(asking[1]);
        const analysis = spawnSync("/usr/bin/python3", [analyzer, recording, phraseOf(result), how,
                                                        String(first), String(second), String(within),
                                                        ...sounds], {encoding: "utf8"});
        last = analysis.stdout + analysis.stderr;
        const tapLate = heard.starts.length > 0 && heard.firstRecorded > heard.starts[0];
        if (analysis.status === 0) {
            console.log(last.trimEnd().split("\n").map((line) => `${what}: ${line}`).join("\n"));
            return {heard, program};
        }
        // Inside the page no server stands between the program and the
        // recording: silence put in (2), a sound changed or a start not found
        // exactly (3) are the program's own doing, as a wrong sample is (1).
        // Only a late sound (4) may be the machine's load.
        if (analysis.status !== 4 && !tapLate) {
            fs.copyFileSync(recording, path.join(os.tmpdir(), "sound_web-fault.raw"));
            fail(`${what}: not what the program plays (the recording: ${
                path.join(os.tmpdir(), "sound_web-fault.raw")}; with no server in the page, what the analysis puts down to one is the program's):\n${last}`);
        }
        console.log(`- ${what}, listening ${attempt}: ${tapLate ? "the recorder came after the first sound; " : ""}${
            last.split("\n").filter((line) => /^(UNDERRUN|DISTURBED|UNFOUND|LATE)/.test(line)).join(" ")}`);
        await program.page.close();
    }
    fail(`${what}: in none of three listenings was the phrase heard exactly and on time:\n${last}`);
}

let browser;
let exitCode = 0;
try {
    browser = await startChromium();
    const fresh = async () => {
        const program = await openProgram(browser, [tapSource]);
        await keys(program, "c", "Down", "Return");
        return program;
    };
    const pressP = (program) => keys(program, "p");
    const thenKey = (key) => async (program) => {
        await keys(program, "p");
        await sleep(800);
        await keys(program, key);
    };

    // 1. The first play, its context made by the key that asks.
    const {heard, program} = await listen("P after C, Down, Return", "once", fresh, pressP, "a小调", cThenA);
    if (!heard.madeInGesture && !heard.resumedInGesture.includes(true))
        fail("the AudioContext was neither made nor resumed inside the key's gesture");
    if (heard.sampleRate !== 48000)
        console.log(`- the context runs at ${heard.sampleRate} Hz: the browser resamples the phrase`);
    console.log(`ok - the AudioContext was made inside the key's gesture (${heard.madeInGesture}), it is ${
        heard.state}`);
    const problems = program.said.filter((line) => /no sound|^page error/.test(line));
    if (problems.length)
        fail(`the page said: ${problems.join(" | ")}`);
    await program.page.close();

    // 2. P again, Escape, and a second result, each on a page whose context
    // has played once already.
    const played = async () => {
        const program = await fresh();
        await keys(program, "p");
        await sleep(3800);
        return program;
    };
    const again = await listen("P again while playing", "again", played, thenKey("p"), "a小调", cThenA);
    await again.program.page.close();
    console.log("ok - P again fades the first play and starts over");
    const stopped = await listen("Escape while playing", "stop", played, thenKey("Escape"), "a小调", cThenA);
    await stopped.program.page.close();
    console.log("ok - Escape fades it out, and all is silent soon after");
    const second = await listen("P after G, Down, Return", "once", played, async (program) => {
        await keys(program, "g", "Down", "Return", "p");
    }, "e小调", gThenE);
    await second.program.page.close();
    console.log("ok - a second result plays its own keys");
    // A key held down repeats, each repeat marked so: P held plays once.
    const held = await listen("P held down for 1.5 s", "once", played, async (program) => {
        for (let repeat = 0; repeat < 45; ++repeat) {
            await program.page.keyboard.down("p");
            await sleep(33);
        }
        await program.page.keyboard.up("p");
    }, "a小调", cThenA);
    await held.program.page.close();
    console.log("ok - P held down plays the phrase once");
    // Shift+F10 opens the display's menu; Up and Return pick its last item,
    // 试听. (Without the menu they would go to the window, and nothing would
    // play.)
    const menu = await listen("试听 in the display's menu", "once", played, async (program) => {
        await program.page.keyboard.down("Shift");
        await program.page.keyboard.press("F10");
        await program.page.keyboard.up("Shift");
        await sleep(500 * slowdown());
        await keys(program, "Up", "Return");
    }, "a小调", cThenA);
    await menu.program.page.close();
    console.log("ok - 试听 in the display's menu plays the phrase");

    // 3. What a browser can do wrong: each said once on the console, the
    // play dropped, nothing heard late. A context that never runs is an
    // offline one, which runs only when told to render: told at last, it
    // renders what the program left scheduled on it.
    const noWebAudio = "delete globalThis.AudioContext; delete globalThis.webkitAudioContext;";
    const neverRuns = `(() => {
        const held = globalThis.keyConverterHeldContexts = [];
        globalThis.AudioContext = function() {
            const context = new OfflineAudioContext({numberOfChannels: 1, length: 48000 * 8,
                                                     sampleRate: 48000});
            context.resume = () => new Promise(() => {});
            held.push(context);
            return context;
        };
    })();`;
    const cases = [
        {what: "no Web Audio", script: noWebAudio, shows: "没有声音：没有可用的输出设备",
         says: "key-converter: no sound: the sound server has no output device"},
        {what: "a context that never runs", script: neverRuns, shows: "没有声音：声音服务没有响应",
         says: "key-converter: no sound: the sound server did not respond"},
    ];
    for (const {what, script, shows, says} of cases) {
        const program = await openProgram(browser, [script]);
        await enableScreenReader(program);
        await keys(program, "c", "Down", "Return", "p");
        await sleep(1500 * slowdown());
        const lines = program.said.filter((line) => line.includes("no sound"));
        if (lines.length !== 1 || lines[0] !== says)
            fail(`${what}: the console says ${JSON.stringify(program.said)}, not once '${says}'`);
        console.log(`ok - ${what}: said once on the console: ${lines[0]}`);
        const texts = await accessibleTexts(program);
        if (!texts.includes(shows))
            fail(`${what}: the window does not say '${shows}': ${JSON.stringify(texts)}`);
        console.log(`ok - ${what}: the line below the keypad says '${shows}'`);
        if (script === neverRuns) {
            const rendered = await program.evaluate(`(async () => {
                const held = keyConverterHeldContexts;
                const samples = held.length ? (await held[0].startRendering()).getChannelData(0) : [];
                return {contexts: held.length, seconds: samples.length / 48000,
                        loudest: Math.round(samples.reduce((most, v) => Math.max(most, Math.abs(v)), 0) * 32768)};
            })()`);
            if (rendered.contexts !== 1 || rendered.loudest > 2)
                fail(`${what}: run at last, ${rendered.contexts} context(s) gave ${rendered.seconds} s, the loudest sample ${
                    rendered.loudest}: the dropped play must not be heard late`);
            console.log(`ok - ${what}: run at last, it renders ${rendered.seconds} s of silence: the dropped play is not heard late`);
        }
        await program.page.close();
    }
    console.log("sound in Chromium: all passed");
} catch (error) {
    console.error(`FAIL: ${error.message}`);
    exitCode = 1;
} finally {
    // Asked to close, it tidies up after itself; by its pid if it does not.
    await browser?.close().catch(() => {});
    const running = () => chromium && chromium.exitCode === null && chromium.signalCode === null;
    for (let waited = 0; running() && waited < 5000; waited += 100)
        await sleep(100);
    stopChromium();
    for (let waited = 0; running() && waited < 5000; waited += 100)
        await sleep(100);
}
process.exit(exitCode);
