// Loose picture comparison: two screenshots of the same screen agree when, cut into a coarse
// grid, each cell's mean colour is close. Layout shows in the grid (a button moved by a cell
// changes two cells a lot); exact anti-aliasing, glyph rasterisation and small animations
// do not.

import { readFileSync } from 'node:fs';
import { PNG } from 'pngjs';

export function readPng(file) {
    return PNG.sync.read(readFileSync(file));
}

// Mean RGB of each cell of a columns x rows grid laid over the whole picture.
export function cellMeans(png, columns, rows) {
    const means = [];
    for (let gy = 0; gy < rows; ++gy) {
        for (let gx = 0; gx < columns; ++gx) {
            const x0 = Math.floor((gx * png.width) / columns);
            const x1 = Math.floor(((gx + 1) * png.width) / columns);
            const y0 = Math.floor((gy * png.height) / rows);
            const y1 = Math.floor(((gy + 1) * png.height) / rows);
            const sum = [0, 0, 0];
            for (let y = y0; y < y1; ++y) {
                for (let x = x0; x < x1; ++x) {
                    const i = (y * png.width + x) * 4;
                    sum[0] += png.data[i];
                    sum[1] += png.data[i + 1];
                    sum[2] += png.data[i + 2];
                }
            }
            const n = Math.max(1, (x1 - x0) * (y1 - y0));
            means.push(sum.map((s) => s / n));
        }
    }
    return means;
}

// Per-cell colour distance (largest channel difference, 0..255) between two pictures of the
// same aspect; returns { mean, worst, worstCell, cells }.
export function compareLoosely(a, b, { columns = 9, rows = 16 } = {}) {
    const ma = cellMeans(a, columns, rows);
    const mb = cellMeans(b, columns, rows);
    let total = 0;
    let worst = 0;
    let worstCell = 0;
    const cells = ma.map((ca, i) => {
        const d = Math.max(...ca.map((v, k) => Math.abs(v - mb[i][k])));
        total += d;
        if (d > worst) {
            worst = d;
            worstCell = i;
        }
        return d;
    });
    return { mean: total / cells.length, worst, worstCell: { x: worstCell % columns, y: Math.floor(worstCell / columns) }, cells };
}
