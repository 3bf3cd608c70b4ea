// SPDX-FileCopyrightText: 2026 The key-converter authors
//
// SPDX-License-Identifier: MIT

// Starts the program in the page's area for its window, gives that area the
// window's size whenever the program says it changed, and keeps the page for
// use offline.
"use strict";

const screenArea = document.getElementById("screen");
const statusLine = document.getElementById("status");

// Called by the program with its window's size in CSS pixels.
globalThis.keyConverterWindowSize = (width, height) => {
    screenArea.style.width = `${width}px`;
    screenArea.style.height = `${height}px`;
};

// Qt puts its windows, and the hidden elements that screen readers meet, in
// a shadow root of an element it adds to the page's area once the program
// has started.
function qtRoots() {
    return [...screenArea.querySelectorAll("*")]
        .map((element) => element.shadowRoot)
        .filter((root) => root);
}

// Qt's control that turns its screen-reader elements on is named in English
// ("Enable Screen Reader"); here it is named in Chinese and put first among
// them (it is the first thing Tab reaches on the page). Qt 6.8 gives a line
// edit's element no name: the display is named here as in the program.
function nameScreenReaderElements(root) {
    for (const button of root.querySelectorAll("button")) {
        if (button.dataset.keyConverter || !/screen reader/i.test(button.textContent))
            continue;
        button.dataset.keyConverter = "screen-reader";
        button.textContent = "启用读屏支持";
        button.parentElement.prepend(button);
    }
    for (const field of root.querySelectorAll('input[id$=".QLineEdit"]')) {
        if (field.dataset.keyConverter)
            continue;
        field.dataset.keyConverter = "display";
        field.setAttribute("aria-label", "调名显示");
        field.readOnly = true;
    }
}

const watchedRoots = new WeakSet();

function watchScreenReaderElements() {
    for (const root of qtRoots()) {
        if (watchedRoots.has(root))
            continue;
        watchedRoots.add(root);
        nameScreenReaderElements(root);
        new MutationObserver(() => nameScreenReaderElements(root))
            .observe(root, { childList: true, subtree: true });
    }
}
new MutationObserver(watchScreenReaderElements)
    .observe(screenArea, { childList: true, subtree: true });

// The page is the window: when the focus falls to the page itself (Qt 6.8
// leaves it there when the display's menu closes, and a click beside the
// window puts it there), it goes back to the topmost of the program's
// windows, so that the keys keep working.
function focusProgram() {
    if (document.activeElement !== document.body)
        return;
    const canvases = qtRoots().flatMap((root) => [...root.querySelectorAll(".qt-window canvas")])
        .filter((canvas) => canvas.getClientRects().length);
    canvases.at(-1)?.focus({ preventScroll: true });
}
screenArea.addEventListener("focusout", (event) => {
    if (!event.relatedTarget)
        setTimeout(focusProgram);
});
document.addEventListener("pointerup", () => setTimeout(focusProgram));

// Called by the program with what it announces (a press, a result, the
// sound line): spoken by the page's live region, emptied first so that the
// same words said again are spoken again.
const announcements = document.getElementById("announcements");
globalThis.keyConverterAnnounce = (text) => {
    announcements.textContent = "";
    requestAnimationFrame(() => {
        announcements.textContent = text;
    });
};

async function start() {
    try {
        await qtLoad({
            qt: {
                containerElements: [screenArea],
                entryFunction: globalThis.key_converter_entry,
                onLoaded: () => {
                    statusLine.hidden = true;
                    keepForOffline();
                },
                onExit: (exit) => {
                    statusLine.hidden = false;
                    statusLine.textContent = exit.crashed
                        ? `大小调转换器出错停止了：${exit.text || ""}`
                        : "大小调转换器已退出。";
                },
            },
        });
    } catch (error) {
        statusLine.textContent = `无法载入大小调转换器：${error}`;
    }
}

// The worker that keeps the page for offline use copies all of its files:
// registered a second after the program has loaded, so that the copy does
// not hold up the window's first paint (bench/README.md).
function keepForOffline() {
    if ("serviceWorker" in navigator)
        setTimeout(() => navigator.serviceWorker.register("sw.js").catch(() => {}), 1000);
}

start();
