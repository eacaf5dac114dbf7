// Writes tests/indicators/data/reference.csv: a fixed pseudo-random bar series (prices rounded to
// single precision, as the program stores them) and, per bar, the values an independent indicator
// library gives for the textbook indicators the tests check. An empty cell is a bar without a value.
//
//   cd tools/indicator-reference && npm install && node generate.js
//
// Run once; the CSV is checked in and the tests never run node.
'use strict';
const fs = require('fs');
const path = require('path');
const ti = require('technicalindicators');

const BARS = 600;
const FLAT_FIRST = 300; // a run of identical bars: flat windows for %R, no value for CCI
const FLAT_LAST = 329;

let seed = 20240611;
function random() {
    seed = (seed * 1103515245 + 12345) % 2147483648;
    return seed / 2147483648;
}
const f32 = Math.fround;

function makeBars() {
    const bars = [];
    let close = 100;
    for (let i = 0; i < BARS; i++) {
        if (i >= FLAT_FIRST && i <= FLAT_LAST) {
            const p = f32(close);
            bars.push({ open: p, high: p, low: p, close: p, volume: f32(1000) });
            continue;
        }
        const open = close + (random() - 0.5) * 0.6;
        close = Math.max(5, open + (random() - 0.5) * 3);
        const high = Math.max(open, close) + random() * 1.5;
        const low = Math.min(open, close) - random() * 1.5;
        bars.push({
            open: f32(open), high: f32(high), low: f32(low), close: f32(close),
            volume: f32(Math.round(1000 + random() * 4000)),
        });
        close = f32(close);
    }
    return bars;
}

// Aligns a library result (which starts at its first value) to the last bars.
function alignTail(values, count) {
    const out = new Array(count).fill(null);
    const offset = count - values.length;
    values.forEach((v, k) => { out[offset + k] = v; });
    return out;
}

function finite(v) { return typeof v === 'number' && Number.isFinite(v) ? v : null; }

const bars = makeBars();
const close = bars.map(b => b.close);
const high = bars.map(b => b.high);
const low = bars.map(b => b.low);
const volume = bars.map(b => b.volume);
// CCI fed with (H + L + 2C) / 4 as its only price, so the library's typical price is exactly that.
const weighted = bars.map(b => (b.high + b.low + 2 * b.close) / 4);

const columns = {
    ema10: alignTail(ti.EMA.calculate({ period: 10, values: close }), BARS),
    ema20: alignTail(ti.EMA.calculate({ period: 20, values: close }), BARS),
};
const macd = alignTail(ti.MACD.calculate({
    values: close, fastPeriod: 12, slowPeriod: 26, signalPeriod: 9,
    SimpleMAOscillator: false, SimpleMASignal: false,
}), BARS);
columns.macd_dif = macd.map(m => (m ? m.MACD : null));
columns.macd_dea = macd.map(m => (m ? m.signal : null));
const boll = alignTail(ti.BollingerBands.calculate({ period: 20, values: close, stdDev: 2 }), BARS);
columns.boll_mid = boll.map(b => (b ? b.middle : null));
columns.boll_up = boll.map(b => (b ? b.upper : null));
columns.boll_low = boll.map(b => (b ? b.lower : null));
columns.cci14 = alignTail(ti.CCI.calculate({ period: 14, high: weighted, low: weighted, close: weighted }), BARS);
// The library's %R runs from -100 to 0; the program's from 0 to 100 with the sign turned.
columns.wr20 = alignTail(ti.WilliamsR.calculate({ period: 20, high, low, close }), BARS)
    .map(v => (finite(v) === null ? null : -v));
columns.roc10 = alignTail(ti.ROC.calculate({ period: 10, values: close }), BARS);
columns.obv = alignTail(ti.OBV.calculate({ close, volume }), BARS);
columns.mfi14 = alignTail(ti.MFI.calculate({ high, low, close, volume, period: 14 }), BARS);
columns.adl = alignTail(ti.ADL.calculate({ high, low, close, volume }), BARS);

const names = Object.keys(columns);
const lines = ['bar,open,high,low,close,volume,' + names.join(',')];
const fmt = v => (finite(v) === null ? '' : Number(v).toPrecision(17));
bars.forEach((b, i) => {
    const cells = [i, fmt(b.open), fmt(b.high), fmt(b.low), fmt(b.close), fmt(b.volume)];
    names.forEach(n => cells.push(fmt(columns[n][i])));
    lines.push(cells.join(','));
});
const target = path.join(__dirname, '..', '..', 'tests', 'indicators', 'data', 'reference.csv');
fs.writeFileSync(target, lines.join('\n') + '\n');
console.log(`wrote ${BARS} bars to ${target}`);
