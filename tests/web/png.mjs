// SPDX-FileCopyrightText: 2026 The key-converter authors
//
// SPDX-License-Identifier: MIT

// Reads the PNG screenshots that browsers take (8-bit greyscale, RGB or RGBA,
// not interlaced) into pixels, with Node's own zlib.
import { inflateSync } from "node:zlib";

export function decodePng(buffer) {
    const signature = "89504e470d0a1a0a";
    if (buffer.subarray(0, 8).toString("hex") !== signature)
        throw new Error("not a PNG");
    let offset = 8;
    let width = 0, height = 0, bitDepth = 0, colourType = 0, interlace = 0;
    const data = [];
    while (offset < buffer.length) {
        const length = buffer.readUInt32BE(offset);
        const type = buffer.toString("latin1", offset + 4, offset + 8);
        const body = buffer.subarray(offset + 8, offset + 8 + length);
        if (type === "IHDR") {
            width = body.readUInt32BE(0);
            height = body.readUInt32BE(4);
            bitDepth = body[8];
            colourType = body[9];
            interlace = body[12];
        } else if (type === "IDAT") {
            data.push(body);
        } else if (type === "IEND") {
            break;
        }
        offset += 12 + length;
    }
    const channels = { 0: 1, 2: 3, 4: 2, 6: 4 }[colourType];
    if (bitDepth !== 8 || !channels || interlace)
        throw new Error(`unsupported PNG (depth ${bitDepth}, colour type ${colourType}, interlace ${interlace})`);
    const raw = inflateSync(Buffer.concat(data));
    const stride = width * channels;
    const pixels = Buffer.alloc(stride * height);
    for (let y = 0; y < height; y++) {
        const filter = raw[y * (stride + 1)];
        const line = raw.subarray(y * (stride + 1) + 1, (y + 1) * (stride + 1));
        const out = pixels.subarray(y * stride, (y + 1) * stride);
        const previous = y ? pixels.subarray((y - 1) * stride, y * stride) : Buffer.alloc(stride);
        for (let i = 0; i < stride; i++) {
            const a = i >= channels ? out[i - channels] : 0;
            const b = previous[i];
            const c = i >= channels ? previous[i - channels] : 0;
            let value = line[i];
            if (filter === 1) value += a;
            else if (filter === 2) value += b;
            else if (filter === 3) value += (a + b) >> 1;
            else if (filter === 4) {
                const p = a + b - c;
                const pa = Math.abs(p - a), pb = Math.abs(p - b), pc = Math.abs(p - c);
                value += pa <= pb && pa <= pc ? a : pb <= pc ? b : c;
            }
            out[i] = value & 0xff;
        }
    }
    return {
        width,
        height,
        // [r, g, b] of the pixel at (x, y).
        at(x, y) {
            const i = (Math.round(y) * width + Math.round(x)) * channels;
            return channels >= 3 ? [pixels[i], pixels[i + 1], pixels[i + 2]] : [pixels[i], pixels[i], pixels[i]];
        },
    };
}
