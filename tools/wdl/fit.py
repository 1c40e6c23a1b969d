#!/usr/bin/env python3
"""Fits the WDL model of session/wdl.cpp to tools/wdl/data.csv.

The model: at game ply p, a score of s centipawns (the mover's) wins with
1 / (1 + exp((a(p) - s) / b(p))) and loses with 1 / (1 + exp((a(p) + s) / b(p))),
the rest being the draw; a is the score at which a win is as likely as not,
b how quickly the chances change around it. a and b are cubics in p / 64
(p held within FIRST..LAST). The fit takes a and b of each stretch of plies
by maximum likelihood, then the cubics through them by least squares
weighted by the samples of each stretch, and prints the coefficients as
session/wdl.cpp holds them, with the log loss of the model against a model
without the ply and against the draw rate alone.

usage: tools/wdl/fit.py [tools/wdl/data.csv]
"""
import math
import sys

FIRST, LAST = 16, 200  # plies the cubics are fitted over; outside, the ends hold (fewer games go on)
STRETCH = 8            # plies per stretch
MIN_SAMPLES = 400      # a stretch with fewer joins the next


def read(name):
    rows = []
    with open(name) as f:
        for line in f:
            if line.startswith("#") or not line.strip():
                continue
            p, cp, w, d, l = (int(x) for x in line.split(","))
            rows.append((p, cp, w, d, l))
    return rows


def chances(s, a, b):
    win = 1.0 / (1.0 + math.exp(max(-50.0, min(50.0, (a - s) / b))))
    loss = 1.0 / (1.0 + math.exp(max(-50.0, min(50.0, (a + s) / b))))
    return win, max(1e-12, 1.0 - win - loss), loss


def loss_of(rows, ab):
    """Mean log loss of rows under ab(p) -> (a, b)."""
    total, n = 0.0, 0
    for p, cp, w, d, l in rows:
        a, b = ab(p)
        pw, pd, pl = chances(cp, a, b)
        total -= w * math.log(max(pw, 1e-12)) + d * math.log(pd) + l * math.log(max(pl, 1e-12))
        n += w + d + l
    return total / n


def nelder_mead(f, x0, step, iterations=400):
    pts = [list(x0)] + [[x0[j] + (step[j] if j == i else 0) for j in range(len(x0))] for i in range(len(x0))]
    vals = [f(x) for x in pts]
    for _ in range(iterations):
        order = sorted(range(len(pts)), key=lambda i: vals[i])
        pts = [pts[i] for i in order]
        vals = [vals[i] for i in order]
        centre = [sum(p[j] for p in pts[:-1]) / (len(pts) - 1) for j in range(len(x0))]
        worst = pts[-1]
        refl = [centre[j] + (centre[j] - worst[j]) for j in range(len(x0))]
        fr = f(refl)
        if fr < vals[0]:
            exp = [centre[j] + 2 * (centre[j] - worst[j]) for j in range(len(x0))]
            fe = f(exp)
            pts[-1], vals[-1] = (exp, fe) if fe < fr else (refl, fr)
        elif fr < vals[-2]:
            pts[-1], vals[-1] = refl, fr
        else:
            con = [centre[j] + 0.5 * (worst[j] - centre[j]) for j in range(len(x0))]
            fc = f(con)
            if fc < vals[-1]:
                pts[-1], vals[-1] = con, fc
            else:
                best = pts[0]
                pts = [best] + [[best[j] + 0.5 * (p[j] - best[j]) for j in range(len(x0))] for p in pts[1:]]
                vals = [vals[0]] + [f(p) for p in pts[1:]]
    i = min(range(len(pts)), key=lambda k: vals[k])
    return pts[i]


def fit_ab(rows):
    def f(x):
        a, b = x
        if a < 1 or b < 1:
            return 1e9
        return loss_of(rows, lambda p: (a, b))
    return nelder_mead(f, [150.0, 80.0], [50.0, 30.0])


def cubic(xs, ys, ws):
    """Weighted least squares of y = c0 + c1 x + c2 x^2 + c3 x^3."""
    k = 4
    m = [[sum(w * x ** (i + j) for x, w in zip(xs, ws)) for j in range(k)] for i in range(k)]
    v = [sum(w * y * x ** i for x, y, w in zip(xs, ys, ws)) for i in range(k)]
    for c in range(k):  # Gaussian elimination with partial pivoting
        piv = max(range(c, k), key=lambda r: abs(m[r][c]))
        m[c], m[piv] = m[piv], m[c]
        v[c], v[piv] = v[piv], v[c]
        for r in range(c + 1, k):
            q = m[r][c] / m[c][c]
            m[r] = [m[r][j] - q * m[c][j] for j in range(k)]
            v[r] -= q * v[c]
    out = [0.0] * k
    for c in reversed(range(k)):
        out[c] = (v[c] - sum(m[c][j] * out[j] for j in range(c + 1, k))) / m[c][c]
    return out


def poly(c, p):
    x = min(max(p, FIRST), LAST) / 64.0
    return c[0] + x * (c[1] + x * (c[2] + x * c[3]))


def main():
    name = sys.argv[1] if len(sys.argv) > 1 else "tools/wdl/data.csv"
    rows = read(name)
    with open(name) as f:
        header = f.readline().strip()
    n = sum(w + d + l for _, _, w, d, l in rows)
    wins = sum(w for _, _, w, _, _ in rows)
    draws = sum(d for _, _, _, d, _ in rows)
    print("%s: %d samples, %.1f%% wins, %.1f%% draws for the mover" % (header.lstrip("# "), n, 100.0 * wins / n, 100.0 * draws / n))

    # a and b of each stretch of plies.
    stretches, current = [], []
    for start in range(FIRST, LAST + 1, STRETCH):
        current += [r for r in rows if start <= r[0] < start + STRETCH]
        if sum(r[2] + r[3] + r[4] for r in current) >= MIN_SAMPLES or start + STRETCH > LAST:
            if current:
                stretches.append(current)
            current = []
    xs, a_s, b_s, ws = [], [], [], []
    print("\nplies      samples      a      b")
    for st in stretches:
        a, b = fit_ab(st)
        count = sum(r[2] + r[3] + r[4] for r in st)
        mid = sum(r[0] * (r[2] + r[3] + r[4]) for r in st) / count
        xs.append(mid / 64.0)
        a_s.append(a)
        b_s.append(b)
        ws.append(count)
        print("%3d-%-3d  %9d  %6.1f %6.1f" % (min(r[0] for r in st), max(r[0] for r in st), count, a, b))
    ca, cb = cubic(xs, a_s, ws), cubic(xs, b_s, ws)

    inside = [r for r in rows if r[0] <= LAST]
    flat_a, flat_b = fit_ab(inside)
    pd = draws / n
    p_w = (wins / n)
    base = -(p_w * math.log(p_w) + pd * math.log(pd) + (1 - p_w - pd) * math.log(1 - p_w - pd))
    print("\nlog loss per sample: %.4f with the ply, %.4f without it (a %.1f, b %.1f), %.4f from the rates alone"
          % (loss_of(rows, lambda p: (poly(ca, p), poly(cb, p))), loss_of(rows, lambda p: (flat_a, flat_b)),
             flat_a, flat_b, base))
    # Calibration: what the model says against what the games did, by score.
    print("\nscore (cp)   samples   games W/D/L %      model W/D/L %")
    for lo in range(-400, 400, 100):
        sel = [r for r in rows if lo <= r[1] < lo + 100]
        cnt = sum(r[2] + r[3] + r[4] for r in sel)
        if not cnt:
            continue
        obs = [100.0 * sum(r[k] for r in sel) / cnt for k in (2, 3, 4)]
        mod = [0.0, 0.0, 0.0]
        for p, cp, w, d, l in sel:
            ch = chances(cp, poly(ca, p), poly(cb, p))
            for k in range(3):
                mod[k] += 100.0 * ch[k] * (w + d + l) / cnt
        print("%4d..%-4d  %8d   %4.1f %4.1f %4.1f     %4.1f %4.1f %4.1f" % (lo, lo + 99, cnt, obs[0], obs[1], obs[2], mod[0], mod[1], mod[2]))
    print("\nsession/wdl.cpp, the search's row of models (a, then b; plies %d to %d):" % (FIRST, LAST))
    print("    {{%s}, {%s}}," % (", ".join("%.3f" % c for c in ca), ", ".join("%.3f" % c for c in cb)))
    print("\nat ply   a      b     score for 50% wins   wdl at +100")
    for p in (16, 40, 80, 120, 160, 200):
        a, b = poly(ca, p), poly(cb, p)
        w, d, l = chances(100, a, b)
        print("%5d  %6.1f %6.1f  %6.0f                %d %d %d" % (p, a, b, a, round(w * 1000), 1000 - round(w * 1000) - round(l * 1000), round(l * 1000)))


if __name__ == "__main__":
    main()
