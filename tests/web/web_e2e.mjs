// SPDX-FileCopyrightText: 2026 The key-converter authors
//
// SPDX-License-Identifier: MIT

// Drives the web page in Chromium (puppeteer-core over CDP), Firefox
// (puppeteer-core over WebDriver BiDi) and WebKit (WebKitWebDriver, classic
// WebDriver, through a small client below): in each, the window painted at its
// size, C Down Return giving a小调 (read from Qt's screen-reader elements and
// from the clipboard), a second mode key bringing the 错误 dialog, and every
// button and the display named in the browser's accessibility tree. Then in
// Chromium: a 360x640 touch screen (taps, a long press on the display), the
// page offline after its server is stopped, no request to another origin, and
// screenshots of the desktop, the phone, the tooltip and the dialog.
// Started by web_e2e.sh, which starts the servers and the X display; prints
// "ok - ..." or "not ok - ..." for each check and writes "PASSED FAILED" to
// RESULTS_FILE.
import { execFileSync } from "node:child_process";
import fs from "node:fs";
import path from "node:path";
import puppeteer from "puppeteer-core";
import { decodePng } from "./png.mjs";

// The one allowance for a loaded machine: how long the page may take to load
// and start, and how long a press may take to show. Never a reason to pass.
const allowance = { loadMs: 60_000, settleMs: 8_000 };

const env = (name) => {
    const value = process.env[name];
    if (!value)
        throw new Error(`${name} is not set (web_e2e.sh sets it)`);
    return value;
};
const pageUrl = env("PAGE_URL");
const offlineUrl = env("OFFLINE_URL");
const offlineServerPid = Number(env("OFFLINE_SERVER_PID"));
const webdriverUrl = env("WEBKIT_WEBDRIVER_URL");
const shots = env("SCREENSHOTS");
const profiles = env("PROFILES");
const only = process.env.ENGINES ? process.env.ENGINES.split(",") : ["chromium", "firefox", "webkit"];

let passed = 0;
let failed = 0;
function ok(what) {
    passed++;
    console.log(`ok - ${what}`);
}
function notOk(what, why) {
    failed++;
    console.log(`not ok - ${what}: ${why}`);
}
let known = 0;
// A check of a fault known and not mended here, said as TAP's TODO: neither
// passed nor failed, and said loudly when it starts to pass.
async function knownFault(what, why, body) {
    known++;
    try {
        const detail = await body();
        console.log(`ok - ${what} (${detail}) # TODO passes now, though known to fail: ${why}`);
    } catch (error) {
        console.log(`not ok - ${what}: ${error?.message ?? String(error)} # TODO known: ${why}`);
    }
}
// Runs one check; a thrown error fails it with its message.
async function check(what, body) {
    const started = Date.now();
    try {
        const detail = await body();
        ok(`${what}${detail ? ` (${detail})` : ""} [${Date.now() - started} ms]`);
        return true;
    } catch (error) {
        notOk(what, error?.message ?? String(error));
        return false;
    }
}
const sleep = (ms) => new Promise((resolve) => setTimeout(resolve, ms));
// Polls PROBE until it returns something other than undefined; its last
// error or value says why it did not within the time.
async function waitFor(what, ms, probe) {
    const deadline = Date.now() + ms;
    let last;
    for (;;) {
        try {
            const value = await probe();
            if (value !== undefined)
                return value;
            last = "";
        } catch (error) {
            last = error.message;
        }
        if (Date.now() > deadline)
            throw new Error(`${what} not within ${ms} ms${last ? `: ${last}` : ""}`);
        await sleep(100);
    }
}

const buttonNames = ["音名 C", "音名 D", "音名 E", "音名 F", "音名 G", "音名 A", "音名 B", "笑脸",
    "转成大调", "转成小调", "转换"];
const displayName = "调名显示";
const screenReaderControl = "启用读屏支持";

// ---- What the page shows, read inside it (functions run in the page). ----

// Qt's windows in the page: their place, title and screen-reader elements.
function qtWindowsInPage() {
    const root = document.querySelector("#qt-shadow-container")?.shadowRoot;
    if (!root)
        return [];
    return [...root.querySelectorAll(".qt-window")].map((w) => {
        const r = w.getBoundingClientRect();
        const a11y = w.querySelector(".qt-window-a11y-container");
        return {
            id: w.id,
            rect: { x: r.x, y: r.y, width: r.width, height: r.height },
            title: w.querySelector(".window-name")?.textContent ?? "",
            visible: getComputedStyle(w).display !== "none",
            elements: [...(a11y?.children ?? [])].map((e) => {
                const er = e.getBoundingClientRect();
                return {
                    tag: e.tagName.toLowerCase(),
                    text: e.textContent,
                    value: e.value ?? "",
                    styleWidth: parseFloat(e.style.width),
                    rect: { x: er.x, y: er.y, width: er.width, height: er.height },
                };
            }),
        };
    });
}
function screenAreaInPage() {
    const r = document.getElementById("screen").getBoundingClientRect();
    return {
        rect: { x: r.x, y: r.y, width: r.width, height: r.height },
        loaded: document.getElementById("status").hidden,
        status: document.getElementById("status").textContent,
        scrollWidth: document.documentElement.scrollWidth,
        innerWidth: window.innerWidth,
        dpr: window.devicePixelRatio,
    };
}
// Presses Qt's control that makes its screen-reader elements, in every
// window that still has it; says how many it pressed.
function pressScreenReaderControlsInPage() {
    const root = document.querySelector("#qt-shadow-container").shadowRoot;
    let pressed = 0;
    for (const container of root.querySelectorAll(".qt-window-a11y-container")) {
        const control = container.querySelector(":scope > button.hidden-visually-read-by-screen-reader");
        if (control) {
            control.click();
            pressed++;
        }
    }
    return pressed;
}
function screenReaderControlInPage() {
    const root = document.querySelector("#qt-shadow-container").shadowRoot;
    const container = root.querySelector(".qt-window .qt-window-a11y-container");
    const control = container?.querySelector("button.hidden-visually-read-by-screen-reader");
    if (!control)
        return null;
    return { text: control.textContent, first: container.firstElementChild === control };
}

// ---- Engines: one shape for three ways of driving a browser. ----

const webdriverKeys = { ArrowDown: "\uE015", ArrowUp: "\uE013", Enter: "\uE007", Control: "\uE009", Escape: "\uE00C" };

class PuppeteerTab {
    constructor(engine, page) {
        this.engine = engine;
        this.page = page;
    }
    evaluate(fn, ...args) { return this.page.evaluate(fn, ...args); }
    async goto(url) { await this.page.goto(url, { timeout: allowance.loadMs }); }
    async reload() { await this.page.reload({ timeout: allowance.loadMs }); }
    async keys(names) {
        for (const name of names) {
            if (name.includes("+")) {
                const [modifier, key] = name.split("+");
                await this.page.keyboard.down(modifier);
                await this.page.keyboard.press(key);
                await this.page.keyboard.up(modifier);
            } else {
                await this.page.keyboard.press(name);
            }
            await sleep(60);
        }
    }
    async click(x, y) { await this.page.mouse.click(x, y); }
    async hover(x, y) { await this.page.mouse.move(x, y); }
    async screenshot(file) {
        const png = Buffer.from(await this.page.screenshot());
        if (file)
            fs.writeFileSync(file, png);
        return png;
    }
    clipboard() { return this.page.evaluate(() => navigator.clipboard.readText()); }
    // The buttons, text fields and menu items of Qt's window number INDEX as
    // the browser's accessibility tree names them: [{role, name, text}], name
    // null where the tree gives none of EXPECTED.
    async accessibleNames(index, expected) {
        const container = await this.page.evaluateHandle((i) => document.querySelector("#qt-shadow-container")
            .shadowRoot.querySelectorAll(".qt-window")[i].querySelector(".qt-window-a11y-container"), index);
        const place = (handle) => handle.evaluate((e) => [...e.parentElement.children].indexOf(e));
        const found = new Map();
        for (const role of ["button", "textbox", "menuitem"]) {
            for (const handle of await container.$$(`::-p-aria([role="${role}"])`)) {
                const at = await place(handle);
                found.set(at, { role, name: null, text: await handle.evaluate((e) => e.textContent) });
            }
            for (const name of expected) {
                for (const handle of await container.$$(`::-p-aria([name="${name}"][role="${role}"])`)) {
                    const entry = found.get(await place(handle));
                    if (entry)
                        entry.name = name;
                }
            }
        }
        return [...found.values()];
    }
    async close() { await this.page.close().catch(() => {}); }
}

class PuppeteerEngine {
    constructor(name, options) {
        this.name = name;
        this.options = options;
    }
    async start() {
        this.browser = await puppeteer.launch({
            headless: true,
            userDataDir: fs.mkdtempSync(path.join(profiles, `${this.name}-`)),
            protocolTimeout: allowance.loadMs,
            ...this.options,
        });
        return this.browser.version();
    }
    async open(viewport = { width: 800, height: 600 }) {
        const page = await this.browser.newPage();
        await page.setViewport(viewport);
        return new PuppeteerTab(this, page);
    }
    async stop() { await this.browser?.close().catch(() => {}); }
}

// Classic WebDriver over HTTP, as WebKitWebDriver speaks it.
class WebDriverTab {
    constructor(engine) { this.engine = engine; }
    command(method, route, body) { return this.engine.command(method, `/session/${this.engine.session}${route}`, body); }
    evaluate(fn, ...args) {
        return this.command("POST", "/execute/sync", { script: `return (${fn}).apply(null, arguments);`, args });
    }
    async goto(url) { await this.command("POST", "/url", { url }); }
    async reload() { await this.command("POST", "/refresh", {}); }
    async keys(names) {
        const actions = [];
        for (const name of names) {
            const parts = name.split("+").map((part) => webdriverKeys[part] ?? part);
            for (const part of parts)
                actions.push({ type: "keyDown", value: part });
            for (const part of parts.reverse())
                actions.push({ type: "keyUp", value: part });
            actions.push({ type: "pause", duration: 60 });
        }
        await this.command("POST", "/actions", { actions: [{ type: "key", id: "keyboard", actions }] });
        await this.command("DELETE", "/actions");
    }
    async pointer(x, y, press) {
        const actions = [{ type: "pointerMove", x: Math.round(x), y: Math.round(y), origin: "viewport" }];
        if (press)
            actions.push({ type: "pointerDown", button: 0 }, { type: "pointerUp", button: 0 });
        await this.command("POST", "/actions", {
            actions: [{ type: "pointer", id: "mouse", parameters: { pointerType: "mouse" }, actions }],
        });
    }
    click(x, y) { return this.pointer(x, y, true); }
    hover(x, y) { return this.pointer(x, y, false); }
    async screenshot(file) {
        const png = Buffer.from(await this.command("GET", "/screenshot"), "base64");
        if (file)
            fs.writeFileSync(file, png);
        return png;
    }
    // WebKitGTK's clipboard is the X display's.
    clipboard() {
        const xclip = (target) => execFileSync("xclip", ["-selection", "clipboard", "-t", target, "-o"],
            { encoding: "utf8", timeout: 5000, stdio: ["ignore", "pipe", "pipe"] });
        let targets;
        try {
            targets = xclip("TARGETS").split("\n").filter(Boolean);
        } catch {
            throw new Error("nothing on the X clipboard");
        }
        if (!targets.includes("UTF8_STRING"))
            throw new Error(`the X clipboard holds no text, only ${targets.join(", ")}`);
        return xclip("UTF8_STRING");
    }
    async accessibleNames(index, expected) {
        // WebKit's computed role does not leave out what aria-hidden hides
        // from the tree; the tree does, and so does this.
        const shown = (i) => [...document.querySelector("#qt-shadow-container").shadowRoot
            .querySelectorAll(".qt-window")[i].querySelector(".qt-window-a11y-container").children]
            .filter((e) => !e.closest("[aria-hidden=true]"));
        const elements = await this.evaluate(shown, index);
        const texts = await this.evaluate(`(i) => (${shown})(i).map((e) => e.textContent)`, index);
        const names = [];
        for (const [at, element] of elements.entries()) {
            const id = Object.values(element)[0];
            const role = await this.command("GET", `/element/${id}/computedrole`);
            if (!["button", "textbox", "menuitem"].includes(role))
                continue;
            const label = await this.command("GET", `/element/${id}/computedlabel`);
            names.push({ role, name: expected.includes(label) ? label : null, text: texts[at] });
        }
        return names;
    }
    async close() {}
}

class WebDriverEngine {
    constructor(name, url, capabilities) {
        this.name = name;
        this.url = url;
        this.capabilities = capabilities;
    }
    async command(method, route, body) {
        const response = await fetch(this.url + route, {
            method,
            headers: { "content-type": "application/json" },
            body: body === undefined ? undefined : JSON.stringify(body),
            signal: AbortSignal.timeout(allowance.loadMs),
        });
        const answer = await response.json();
        if (!response.ok)
            throw new Error(`WebDriver ${method} ${route}: ${answer.value?.error}: ${answer.value?.message}`);
        return answer.value;
    }
    async start() {
        const { sessionId, capabilities } = await this.command("POST", "/session",
            { capabilities: { alwaysMatch: this.capabilities } });
        this.session = sessionId;
        return `${capabilities.browserName} ${capabilities.browserVersion}`;
    }
    async open(viewport = { width: 800, height: 600 }) {
        const tab = new WebDriverTab(this);
        // The window's outer size; the page gets what is left of it.
        await tab.command("POST", "/window/rect", { width: viewport.width, height: viewport.height + 40 });
        return tab;
    }
    async stop() {
        if (this.session)
            await this.command("DELETE", `/session/${this.session}`).catch(() => {});
    }
}

// ---- The cases. ----

// Loads URL and waits for the program's window; returns the page's area.
async function load(tab, url, reload = false) {
    if (reload)
        await tab.reload();
    else
        await tab.goto(url);
    const area = await waitFor("the program's window", allowance.loadMs, async () => {
        const info = await tab.evaluate(screenAreaInPage);
        if (/出错|无法|退出/.test(info.status) && !info.loaded)
            throw new Error(`the page says: ${info.status}`);
        const windows = await tab.evaluate(qtWindowsInPage);
        return info.loaded && windows.length && windows[0].elements.length ? info : undefined;
    });
    await sleep(300); // its first frame
    return area;
}
const windows = (tab) => tab.evaluate(qtWindowsInPage);

// The window painted at its size: the page's area for it 270x300 CSS pixels,
// and in the screenshot the white band behind the display, the display
// field's frame, and the window's own background below the band, ending at
// the window's edge where the page's background begins.
async function checkPainted(tab, area, file) {
    const { rect } = area;
    if (Math.abs(rect.width - 270) > 0.5 || Math.abs(rect.height - 300) > 0.5)
        throw new Error(`the window's area is ${rect.width}x${rect.height}, not 270x300`);
    const [main] = await windows(tab);
    if (Math.abs(main.rect.width - 270) > 0.5 || Math.abs(main.rect.height - 300) > 0.5)
        throw new Error(`Qt's window is ${main.rect.width}x${main.rect.height}, not 270x300`);
    const image = decodePng(await tab.screenshot(file));
    const scale = image.width / area.innerWidth;
    const px = (x, y) => image.at((rect.x + x) * scale, (rect.y + y) * scale);
    const light = ([r, g, b]) => (r + g + b) / 3;
    const white = (p) => p.every((c) => c >= 250);
    const problems = [];
    for (const [x, y] of [[135, 50], [5, 5], [265, 150], [5, 185]])
        if (!white(px(x, y)))
            problems.push(`the band at (${x},${y}) is ${px(x, y)}, not white`);
    const grey = (p) => !white(p) && light(p) > 150 && Math.max(...p) - Math.min(...p) < 12;
    for (const [x, y] of [[5, 295], [135, 290], [268, 298]])
        if (!grey(px(x, y)))
            problems.push(`the window's background at (${x},${y}) is ${px(x, y)}, not its grey`);
    for (const [x, y] of [[272, 298], [135, 303]])
        if (!white(px(x, y)))
            problems.push(`the page beside the window at (${x},${y}) is ${px(x, y)}: the window reaches past 270x300`);
    // The display field (10, 10, 250 by 20): a frame line crossing its top
    // edge and its left edge, darker than the band around it.
    const darkest = (points) => Math.min(...points.map(([x, y]) => light(px(x, y))));
    const top = [8, 9, 10, 11, 12].map((y) => [135, y]);
    const left = [8, 9, 10, 11, 12].map((x) => [x, 20]);
    if (darkest(top) > 220)
        problems.push(`no frame on the display's top edge (lightest ${darkest(top)})`);
    if (darkest(left) > 220)
        problems.push(`no frame on the display's left edge (lightest ${darkest(left)})`);
    if (problems.length)
        throw new Error(problems.join("; "));
    return `270x300 at ${rect.x},${rect.y}, screenshot ${image.width}x${image.height}`;
}

function expectNames(found, expectedButtons, expectedFields) {
    const problems = [];
    for (const [role, names] of [["button", expectedButtons], ["textbox", expectedFields]]) {
        for (const name of names) {
            const count = found.filter((e) => e.role === role && e.name === name).length;
            if (count !== 1)
                problems.push(`${count === 0 ? "no" : count} ${role} named "${name}"`);
        }
    }
    for (const e of found.filter((e) => e.name === null))
        problems.push(`a ${e.role} the tree leaves unnamed (Qt's element for it holds the text "${e.text}")`);
    if (problems.length)
        throw new Error(problems.join("; "));
    return `${found.length} named`;
}

// The display's text as Qt's screen-reader element for it holds it.
async function displayText(tab) {
    const [main] = await windows(tab);
    const field = main.elements.find((e) => e.tag === "input");
    if (!field)
        throw new Error("Qt made no screen-reader element for the display");
    return field.text || field.value;
}
// The display's text as Ctrl+A, Ctrl+C in it puts it on the clipboard.
async function copiedText(tab) {
    const [main] = await windows(tab);
    const field = main.elements.find((e) => e.tag === "input");
    await tab.click(field.rect.x + field.rect.width / 2, field.rect.y + field.rect.height / 2);
    await tab.keys(["Control+a", "Control+c"]);
    await sleep(200);
    return tab.clipboard();
}
async function expectDisplay(tab, text) {
    await waitFor(`the display showing "${text}"`, allowance.settleMs, async () => {
        const shown = await displayText(tab);
        if (shown !== text)
            throw new Error(`it shows "${shown}"`);
        return true;
    });
    return `"${text}" in Qt's screen-reader element for the display`;
}
async function expectCopied(tab, text) {
    const copied = await copiedText(tab);
    if (copied !== text)
        throw new Error(`copying the display gives "${copied}", not "${text}"`);
    return `"${copied}" on the clipboard`;
}
// Focus in the window: a click on the white band, where no widget is.
async function focusWindow(tab, area) {
    await tab.click(area.rect.x + 135, area.rect.y + 55);
}

// The dialog: its title, its message whole in the tree and drawn whole (every
// glyph of the seven), its button; Return closes it.
async function checkDialog(tab, engine, area) {
    const dialog = await waitFor("the 错误 dialog", allowance.settleMs, async () => {
        const all = await windows(tab);
        return all.length > 1 && all.at(-1).visible && all.at(-1).elements.length ? all.at(-1) : undefined;
    });
    const problems = [];
    if (dialog.title !== "错误")
        problems.push(`the dialog is titled "${dialog.title}"`);
    const message = dialog.elements.find((e) => (e.value || e.text) === "不允许连续转调");
    if (!message)
        problems.push(`no element of the dialog holds 不允许连续转调 (${dialog.elements.map((e) => `${e.tag}:"${e.value || e.text}"`).join(", ")})`);
    const names = await tab.accessibleNames((await windows(tab)).length - 1, ["确定"]);
    if (!names.some((e) => e.role === "button" && e.name === "确定"))
        problems.push("the tree has no button named 确定 in the dialog");
    await sleep(300);
    const file = path.join(shots, `dialog-${engine}.png`);
    const image = decodePng(await tab.screenshot(file));
    const box = dialog.elements.find((e) => e.text === "错误" && e.tag === "div");
    if (message && box) {
        // The message drawn whole: in the dialog's area, the first line of
        // grey ink (the message; the red icon is not grey, the button's
        // caption lies below) as wide as Qt laid the text out. A glyph
        // missing from the page's font is drawn blank and narrows it.
        const scale = image.width / area.innerWidth;
        const r = box.rect;
        const ink = (x, y) => {
            const p = image.at(x, y);
            return Math.max(...p) - Math.min(...p) < 40 && (p[0] + p[1] + p[2]) / 3 < 120;
        };
        const rows = [];
        for (let y = Math.ceil(r.y * scale); y < (r.y + r.height) * scale; y++) {
            let minX = Infinity, maxX = -Infinity;
            for (let x = Math.ceil(r.x * scale); x < (r.x + r.width) * scale; x++)
                if (ink(x, y)) {
                    minX = Math.min(minX, x);
                    maxX = Math.max(maxX, x);
                }
            rows.push(minX <= maxX ? [minX, maxX] : null);
        }
        const first = rows.findIndex(Boolean);
        let last = first;
        while (last + 1 < rows.length && rows[last + 1])
            last++;
        const line = rows.slice(first, last + 1);
        const inkWidth = first < 0 ? 0 : Math.max(...line.map((x) => x[1])) - Math.min(...line.map((x) => x[0])) + 1;
        const laidOut = message.styleWidth * scale;
        if (!(inkWidth >= 0.75 * laidOut))
            problems.push(`the message's first line of ink is ${inkWidth} device pixels wide where Qt laid out ${laidOut} for 不允许连续转调: characters drawn blank (missing from the page's font?)`);
    } else if (!box) {
        problems.push("the dialog has no element for its message box");
    }
    if (problems.length)
        throw new Error(`${problems.join("; ")} (screenshot ${file})`);
    await tab.keys(["Enter"]);
    await waitFor("the dialog closed by Return", allowance.settleMs, async () =>
        (await windows(tab)).filter((w) => w.visible).length === 1 ? true : undefined);
    return `titled 错误, 不允许连续转调 drawn and in the tree, closed by Return; ${file}`;
}

async function enableScreenReader(tab) {
    const pressed = await tab.evaluate(pressScreenReaderControlsInPage);
    await waitFor("Qt's screen-reader elements", allowance.settleMs, async () =>
        (await windows(tab))[0].elements.some((e) => e.tag === "input") ? true : undefined);
    return pressed;
}

// The cases every engine runs.
async function desktopCases(engine) {
    const name = engine.name;
    const tab = await engine.open();
    let area;
    const loaded = await check(`${name}: the page loads and starts the program`, async () => {
        const started = Date.now();
        area = await load(tab, pageUrl);
        return `window in ${Date.now() - started} ms`;
    });
    if (!loaded)
        return tab;
    await check(`${name}: the window painted at its size`, () =>
        checkPainted(tab, area, path.join(shots, `start-${name}.png`)));
    await check(`${name}: the screen-reader control is named ${screenReaderControl} and comes first`, async () => {
        const control = await tab.evaluate(screenReaderControlInPage);
        if (!control)
            throw new Error("Qt's screen-reader control is not in the window");
        const named = await tab.accessibleNames(0, [screenReaderControl]);
        const problems = [];
        if (!named.some((e) => e.role === "button" && e.name === screenReaderControl))
            problems.push(`the tree names it "${control.text}"`);
        if (!control.first)
            problems.push("it is not the first of the window's elements");
        if (problems.length)
            throw new Error(problems.join("; "));
    });
    await check(`${name}: pressing it makes Qt's screen-reader elements`, () => enableScreenReader(tab));
    await check(`${name}: the accessibility tree names every button and the display`, async () =>
        expectNames(await tab.accessibleNames(0, [...buttonNames, displayName]), buttonNames, [displayName]));
    await check(`${name}: C, Down, Return shows a小调`, async () => {
        await focusWindow(tab, area);
        await tab.keys(["c", "ArrowDown", "Enter"]);
        const shown = await expectDisplay(tab, "a小调");
        await tab.screenshot(path.join(shots, `desktop-${name}.png`));
        return shown;
    });
    const copying = `${name}: Ctrl+A, Ctrl+C in the display copies a小调`;
    if (name === "webkit") {
        // Qt 6.8 hands WebKitGTK the copy as its custom pasteboard data only:
        // a text copied from a plain field of the same page reaches it.
        await knownFault(copying, "Qt 6.8's copy reaches WebKitGTK's clipboard without text",
            () => expectCopied(tab, "a小调"));
    } else {
        await check(copying, () => expectCopied(tab, "a小调"));
    }
    await check(`${name}: a second mode key (C, Down, Down) brings the 错误 dialog`, async () => {
        await focusWindow(tab, area);
        await tab.keys(["c", "ArrowDown"]);
        await expectDisplay(tab, "C转成小调");
        await tab.keys(["ArrowDown"]);
        return checkDialog(tab, name, area);
    });
    await check(`${name}: after the dialog the display keeps C转成小调`, () => expectDisplay(tab, "C转成小调"));
    return tab;
}

// ---- Chromium's own cases. ----

function origin(url) {
    try {
        return new URL(url).origin;
    } catch {
        return url;
    }
}

async function phoneCases(engine) {
    const tab = await engine.open({ width: 360, height: 640, isMobile: true, hasTouch: true, deviceScaleFactor: 2 });
    let area;
    if (!await check("chromium phone: the page loads at 360x640 (touch, 2x)", async () => {
        area = await load(tab, pageUrl);
    }))
        return;
    await check("chromium phone: the window fits without scrolling sideways", async () => {
        const { rect, scrollWidth, innerWidth } = area;
        if (innerWidth !== 360)
            throw new Error(`the page is laid out ${innerWidth} CSS pixels wide, not the screen's 360 (zoomed out?)`);
        if (scrollWidth > innerWidth)
            throw new Error(`the page is ${scrollWidth} wide on a ${innerWidth} screen`);
        if (rect.x < 0 || rect.x + rect.width > innerWidth)
            throw new Error(`the window spans ${rect.x} to ${rect.x + rect.width}`);
        return checkPainted(tab, area, path.join(shots, "phone.png"));
    });
    await enableScreenReader(tab);
    // The centre of a button (by its name) or of the display.
    const centre = async (name) => {
        const found = (await windows(tab))[0].elements.find((e) =>
            name === displayName ? e.tag === "input" : e.tag === "button" && e.text === name);
        if (!found)
            throw new Error(`no screen-reader element for ${name}`);
        return [found.rect.x + found.rect.width / 2, found.rect.y + found.rect.height / 2];
    };
    await check("chromium phone: taps on C, 转成小调, 转换 show a小调", async () => {
        for (const button of ["音名 C", "转成小调", "转换"]) {
            const [x, y] = await centre(button);
            await tab.page.touchscreen.tap(x, y);
            await sleep(150);
        }
        const shown = await waitFor("a小调 after the taps", allowance.settleMs, async () => {
            const text = await displayText(tab);
            if (text !== "a小调")
                throw new Error(`it shows "${text}"`);
            return text;
        });
        await tab.screenshot(path.join(shots, "phone-a-minor.png"));
        return shown;
    });
    await check("chromium phone: a long press on the display opens its menu (复制, 全选, 试听)", async () => {
        const [x, y] = await centre(displayName);
        const client = await tab.page.createCDPSession();
        const point = [{ x, y, radiusX: 5, radiusY: 5, force: 1, id: 1 }];
        await client.send("Input.dispatchTouchEvent", { type: "touchStart", touchPoints: point });
        await sleep(800); // held past the 600 ms that make a long press
        await client.send("Input.dispatchTouchEvent", { type: "touchEnd", touchPoints: [] });
        const menu = await waitFor("a menu window", allowance.settleMs, async () => {
            const all = await windows(tab);
            return all.length > 1 ? all.length - 1 : undefined;
        });
        await sleep(300);
        await tab.screenshot(path.join(shots, "phone-menu.png"));
        const items = (await tab.accessibleNames(menu, ["复制", "全选", "试听"])).filter((e) => e.role === "menuitem");
        const names = items.map((e) => e.name ?? `(unnamed: ${e.text})`);
        if (names.join() !== "复制,全选,试听")
            throw new Error(`the menu holds ${names.join(", ") || "nothing"}`);
        return "复制, 全选, 试听";
    });
    await tab.close();
}

async function offlineCases(engine) {
    const tab = await engine.open();
    let area;
    if (!await check("chromium offline: the page loads and its service worker takes control", async () => {
        area = await load(tab, offlineUrl);
        await waitFor("the service worker controlling the page", allowance.loadMs, async () =>
            await tab.evaluate(async () => {
                await navigator.serviceWorker.ready;
                return navigator.serviceWorker.controller !== null;
            }) || undefined);
        const cached = await tab.evaluate(async () => {
            const names = await caches.keys();
            const cache = await caches.open(names[0]);
            return (await cache.keys()).map((r) => new URL(r.url).pathname);
        });
        if (!cached.includes("/key-converter.wasm"))
            throw new Error(`its cache holds ${cached.join(", ")}`);
        return `${cached.length} files cached`;
    }))
        return;
    await check("chromium offline: with its server stopped, a reload paints and converts", async () => {
        process.kill(offlineServerPid, "SIGTERM");
        await waitFor("the server gone", allowance.settleMs, async () => {
            try {
                await fetch(offlineUrl, { signal: AbortSignal.timeout(1000) });
                return undefined;
            } catch {
                return true;
            }
        });
        area = await load(tab, offlineUrl, true);
        await checkPainted(tab, area, path.join(shots, "offline.png"));
        await enableScreenReader(tab);
        await focusWindow(tab, area);
        await tab.keys(["c", "ArrowDown", "Enter"]);
        await expectDisplay(tab, "a小调");
        return expectCopied(tab, "a小调");
    });
    await tab.close();
}

async function tooltipShot(engine) {
    const tab = await engine.open();
    await check("chromium: the display's tooltip after E, Down, Return (screenshot)", async () => {
        const area = await load(tab, pageUrl);
        await enableScreenReader(tab);
        await focusWindow(tab, area);
        await tab.keys(["e", "ArrowDown", "Enter"]);
        await expectDisplay(tab, "c小调");
        await tab.hover(area.rect.x + 130, area.rect.y + 20);
        const tip = await waitFor("the tooltip", allowance.settleMs, async () => {
            const all = await windows(tab);
            return all.length > 1 && all.at(-1).visible ? all.at(-1) : undefined;
        });
        await sleep(500);
        const file = path.join(shots, "tooltip.png");
        await tab.screenshot(file);
        // The spelled key over its staff: a picture, not one line of text.
        if (tip.rect.height < 80 || tip.rect.width < 100)
            throw new Error(`the tooltip is ${tip.rect.width}x${tip.rect.height}, too small for the staff`);
        return `${Math.round(tip.rect.width)}x${Math.round(tip.rect.height)}, ${file}`;
    });
    await tab.close();
}

// ---- The run. ----

const engines = {
    chromium: () => new PuppeteerEngine("chromium", {
        browser: "chrome",
        executablePath: "/usr/bin/chromium",
        args: ["--no-sandbox", "--disable-gpu"],
    }),
    firefox: () => new PuppeteerEngine("firefox", {
        browser: "firefox",
        executablePath: "/usr/bin/firefox-esr",
        extraPrefsFirefox: {
            // Lets the test read what the page copied without a paste prompt.
            "dom.events.testing.asyncClipboard": true,
        },
    }),
    webkit: () => new WebDriverEngine("webkit", webdriverUrl, {
        "webkitgtk:browserOptions": {
            binary: "/usr/lib/x86_64-linux-gnu/webkit2gtk-4.1/MiniBrowser",
            args: ["--automation"],
        },
    }),
};

fs.mkdirSync(shots, { recursive: true });
const runStarted = Date.now();
for (const name of only) {
    const engine = engines[name]();
    const started = Date.now();
    let requests = [];
    const launched = await check(`${name}: the browser starts`, async () => {
        const version = await engine.start();
        if (name === "chromium") {
            // Every request of every page and worker, the service worker's too.
            const watch = async (target) => {
                if (!["page", "service_worker", "worker", "shared_worker"].includes(target.type()))
                    return;
                const session = await target.createCDPSession().catch(() => null);
                if (!session)
                    return;
                session.on("Network.requestWillBeSent", (event) =>
                    requests.push({ from: target.type(), url: event.request.url }));
                await session.send("Network.enable").catch(() => {});
            };
            engine.browser.on("targetcreated", watch);
            for (const target of engine.browser.targets())
                await watch(target);
            await engine.browser.defaultBrowserContext().overridePermissions(origin(pageUrl),
                ["clipboard-read", "clipboard-write", "clipboard-sanitized-write"]);
            await engine.browser.defaultBrowserContext().overridePermissions(origin(offlineUrl),
                ["clipboard-read", "clipboard-write", "clipboard-sanitized-write"]);
        }
        return version;
    });
    if (launched) {
        try {
            const tab = await desktopCases(engine);
            await tab.close();
            if (name === "chromium") {
                await tooltipShot(engine);
                await phoneCases(engine);
                await offlineCases(engine);
                await check("chromium: no request goes anywhere but the page's own origin", async () => {
                    const own = [origin(pageUrl), origin(offlineUrl)];
                    const elsewhere = requests.filter((r) => !own.includes(origin(r.url)) &&
                        !/^(data|blob):/.test(r.url));
                    if (elsewhere.length)
                        throw new Error(`requests to ${[...new Set(elsewhere.map((r) => `${r.from} ${r.url}`))].join(", ")}`);
                    const fromWorker = requests.filter((r) => r.from === "service_worker");
                    if (!fromWorker.some((r) => r.url.endsWith("/key-converter.wasm")))
                        throw new Error("the service worker's own requests were not seen (its cache fetched nothing?)");
                    return `${requests.length} requests seen, ${fromWorker.length} of them the service worker's`;
                });
            }
        } catch (error) {
            notOk(`${name}: the run`, error?.stack ?? error);
        }
    }
    await engine.stop();
    console.log(`# ${name}: ${Math.round((Date.now() - started) / 1000)} s`);
}
console.log(`# all engines: ${Math.round((Date.now() - runStarted) / 1000)} s`);
fs.writeFileSync(env("RESULTS_FILE"), `${passed} ${failed}\n`);
