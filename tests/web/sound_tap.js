// SPDX-FileCopyrightText: 2026 The key-converter authors
//
// SPDX-License-Identifier: MIT

// Evaluated in the page before its own scripts: a recorder on the way into
// every AudioContext's destination, which keeps, frame by frame on the
// context's clock, the very samples the page hands to Web Audio. Also kept:
// whether each context was made, or resumed, inside a user's gesture, when
// each source was started, and where the context's clock stood as each key
// went down. Read back through window.keyConverterSoundTap.
//
// The page's own connect() to a destination goes to a bus, a plain gain of 1,
// that goes on to the destination as before and to the recorder, an
// AudioWorklet on the audio thread whose output is silence.
(() => {
    const Base = globalThis.AudioContext;
    const tap = {contexts: [], keys: [], console: []};
    globalThis.keyConverterSoundTap = tap;
    if (!Base)
        return;
    const frames = 1024; // a message to the page every so many frames
    const recorder = `registerProcessor("key-converter-sound-tap", class extends AudioWorkletProcessor {
        constructor() { super(); this.chunk = new Float32Array(${frames}); this.filled = 0; this.from = 0; }
        process(inputs, outputs) {
            const quantum = outputs[0][0].length;
            const input = inputs[0] && inputs[0][0];
            if (this.filled === 0)
                this.from = currentFrame;
            if (this.from + this.filled !== currentFrame) {
                this.port.postMessage({skippedAt: this.from + this.filled, to: currentFrame});
                this.from = currentFrame - this.filled;
            }
            if (input)
                this.chunk.set(input, this.filled);
            else
                this.chunk.fill(0, this.filled, this.filled + quantum);
            this.filled += quantum;
            if (this.filled >= this.chunk.length) {
                this.port.postMessage({from: this.from, samples: this.chunk}, [this.chunk.buffer]);
                this.chunk = new Float32Array(${frames});
                this.filled = 0;
            }
            return true;
        }
    });`;
    const moduleUrl = URL.createObjectURL(new Blob([recorder], {type: "text/javascript"}));
    const connect = AudioNode.prototype.connect;
    const disconnect = AudioNode.prototype.disconnect;
    const start = AudioBufferSourceNode.prototype.start;
    const taps = new Map();

    function tapContext(context, info) {
        const bus = new GainNode(context);
        connect.call(bus, context.destination);
        taps.set(context, bus);
        return context.audioWorklet.addModule(moduleUrl).then(() => {
            const node = new AudioWorkletNode(context, "key-converter-sound-tap", {
                numberOfInputs: 1, numberOfOutputs: 1, outputChannelCount: [1],
                channelCount: 1, channelCountMode: "explicit", channelInterpretation: "speakers"});
            node.port.onmessage = (message) => {
                if (message.data.samples)
                    info.chunks.push(message.data);
                else
                    info.skipped.push(message.data);
            };
            connect.call(bus, node);
            connect.call(node, context.destination);
            info.tapReady = true;
        }, (error) => {
            info.tapError = String(error);
            throw error;
        });
    }

    // Each context is held until the recorder is on, from its first frame:
    // then one that the browser would have let run at once (the page has had
    // a user's gesture) runs, and so does one the page asked to resume.
    class TappedContext extends Base {
        constructor(...options) {
            super(...options);
            const info = {context: this, madeInGesture: navigator.userActivation.isActive,
                          mayRun: navigator.userActivation.hasBeenActive, resumeAsked: false,
                          resumedInGesture: [], starts: [], chunks: [], skipped: [],
                          tapReady: false, tapError: null};
            tap.contexts.push(info);
            Base.prototype.suspend.call(this);
            info.ready = tapContext(this, info);
            info.ready.then(() => {
                if (info.mayRun || info.resumeAsked)
                    Base.prototype.resume.call(this);
            }, () => {});
        }
        resume() {
            const info = tap.contexts.find((entry) => entry.context === this);
            info.resumedInGesture.push(navigator.userActivation.isActive);
            info.resumeAsked = true;
            return info.ready.then(() => super.resume());
        }
    }
    globalThis.AudioContext = TappedContext;
    if (globalThis.webkitAudioContext)
        globalThis.webkitAudioContext = TappedContext;

    AudioNode.prototype.connect = function(target, ...rest) {
        const bus = target instanceof AudioDestinationNode ? taps.get(target.context) : undefined;
        return connect.call(this, bus ?? target, ...rest);
    };
    AudioNode.prototype.disconnect = function(target, ...rest) {
        const bus = target instanceof AudioDestinationNode ? taps.get(target.context) : undefined;
        return bus ? disconnect.call(this, bus, ...rest) : disconnect.call(this, ...arguments);
    };
    AudioBufferSourceNode.prototype.start = function(when = 0, ...rest) {
        const info = tap.contexts.find((entry) => entry.context === this.context);
        const rate = this.context.sampleRate;
        info?.starts.push(Math.round(Math.max(when, this.context.currentTime) * rate));
        return start.call(this, when, ...rest);
    };

    // The newest context's clock as each key goes down, before the page sees it.
    globalThis.addEventListener("keydown", (event) => {
        const info = tap.contexts[tap.contexts.length - 1];
        tap.keys.push({key: event.key, repeat: event.repeat,
                       frame: info ? Math.round(info.context.currentTime * info.context.sampleRate)
                                   : null});
    }, true);

    // Where the newest context's clock stands now (null: none yet).
    tap.now = () => {
        const info = tap.contexts[tap.contexts.length - 1];
        return info ? Math.round(info.context.currentTime * info.context.sampleRate) : null;
    };
    // The newest context's recording from frame `from` on, as 16-bit samples
    // in base64, with what the reader needs to judge it.
    tap.take = (from) => {
        const info = tap.contexts[tap.contexts.length - 1];
        if (!info || !info.chunks.length)
            return {contexts: tap.contexts.length, chunks: 0, tapReady: info?.tapReady ?? false,
                    tapError: info?.tapError ?? null};
        const first = info.chunks[0].from;
        const begin = Math.max(from ?? first, first);
        const last = info.chunks[info.chunks.length - 1];
        const end = last.from + last.samples.length;
        const samples = new Int16Array(Math.max(end - begin, 0));
        for (const chunk of info.chunks) {
            for (let i = 0; i < chunk.samples.length; ++i) {
                const at = chunk.from + i - begin;
                if (at >= 0 && at < samples.length)
                    samples[at] = Math.max(-32768, Math.min(32767, Math.round(chunk.samples[i] * 32768)));
            }
        }
        const bytes = new Uint8Array(samples.buffer);
        let binary = "";
        for (let i = 0; i < bytes.length; i += 0x8000)
            binary += String.fromCharCode.apply(null, bytes.subarray(i, i + 0x8000));
        return {contexts: tap.contexts.length, chunks: info.chunks.length, begin,
                firstRecorded: first, starts: info.starts, skipped: info.skipped,
                madeInGesture: info.madeInGesture, resumedInGesture: info.resumedInGesture,
                state: info.context.state, sampleRate: info.context.sampleRate,
                base64: btoa(binary)};
    };
})();
