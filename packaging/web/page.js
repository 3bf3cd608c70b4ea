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

// Qt's control that turns its screen-reader elements on is named in
// English and placed last; here it is named in Chinese and comes first.
function nameScreenReaderControl(root) {
    for (const button of root.querySelectorAll("button")) {
        if (button.dataset.keyConverter || !/screen reader/i.test(button.textContent))
            continue;
        button.dataset.keyConverter = "screen-reader";
        button.textContent = "启用读屏支持";
        button.setAttribute("aria-label", "启用读屏支持");
        button.parentElement.prepend(button);
    }
}

// Qt makes its windows in the shadow root of an element it adds to the area
// once the program runs: every shadow root found in the area is watched too.
function watchForScreenReaderControl() {
    const watched = new Set();
    const watchShadowRoots = (root) => {
        for (const host of root.querySelectorAll("*"))
            if (host.shadowRoot)
                watch(host.shadowRoot);
    };
    const watch = (root) => {
        if (watched.has(root))
            return;
        watched.add(root);
        nameScreenReaderControl(root);
        new MutationObserver(() => {
            nameScreenReaderControl(root);
            watchShadowRoots(root);
        }).observe(root, { childList: true, subtree: true });
        watchShadowRoots(root);
    };
    watch(screenArea);
}

async function start() {
    try {
        await qtLoad({
            qt: {
                containerElements: [screenArea],
                entryFunction: globalThis.key_converter_entry,
                onLoaded: () => {
                    statusLine.hidden = true;
                    watchForScreenReaderControl();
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

if ("serviceWorker" in navigator)
    navigator.serviceWorker.register("sw.js").catch(() => {});
start();
