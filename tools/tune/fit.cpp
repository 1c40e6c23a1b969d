/*
 * Fits a linear evaluation to targets between 0 and 1 by way of a logistic curve. sampleScore
 * rebuilds a score from the sparse terms, expectedScore maps it to a chance, and the mean
 * cross-entropy against the targets is the loss. The scale k is searched for with the weights
 * fixed; fitWeights then moves the weights with k fixed. Passes over the samples are shared out by
 * inParts, where each part writes to its own slot and the slots are added up after the threads
 * have joined.
 */
#include "tools/tune/fit.h"

#include <cmath>
#include <thread>

namespace kelvaris_tune {

using namespace kelvaris;

// Natural logarithm of 10, which comes in when the power of 10 in expectedScore is differentiated.
constexpr double LN10 = 2.302585092994046;

Weights fromTable(const Score* table) {
    Weights w;
    for (int i = 0; i < TERM_COUNT; i++) {
        w.mg[i] = table[i].mg;
        w.eg[i] = table[i].eg;
    }
    return w;
}

Weights seedWeights() {
    Weights w;
    const double material[5] = {100, 300, 320, 500, 900};
    for (int i = 0; i < 5; i++) w.mg[T_MATERIAL + i] = w.eg[T_MATERIAL + i] = material[i];
    return w;
}

// How much of each half a sample's score takes.
static inline double mgShare(const Sample& s) { return s.phase / double(PHASE_FULL); }
// The scale weakens the end game half alone, so the two shares add up to 1 only at SCALE_NORMAL.
// At phase PHASE_FULL this share is 0.
static inline double egShare(const Sample& s) {
    return s.scale / double(SCALE_NORMAL) * (PHASE_FULL - s.phase) / double(PHASE_FULL);
}

// Linear in the weights: the slope in one weight is the term's count times the share of its half,
// which fitWeights relies on.
double sampleScore(const Dataset& d, const Sample& s, const Weights& w) {
    double mg = 0, eg = 0;
    const TermCount* t = d.terms.data() + s.first;
    for (int i = 0; i < s.count; i++) {
        mg += t[i].count * w.mg[t[i].term];
        eg += t[i].count * w.eg[t[i].term];
    }
    return mg * mgShare(s) + eg * egShare(s);
}

double expectedScore(double score, double k) { return 1.0 / (1.0 + std::pow(10.0, -k * score / 400.0)); }

static double crossEntropy(double target, double p) {
    // A large score can round p to exactly 1, and log(0) would make the sum infinite or not a
    // number. The bound caps the loss of one sample at about 27.6.
    const double eps = 1e-12;
    if (p < eps) p = eps;
    if (p > 1 - eps) p = 1 - eps;
    return -(target * std::log(p) + (1 - target) * std::log(1 - p));
}

// Runs body(begin, end, part) over the samples in `threads` parts at once.
template <class Body>
static void inParts(size_t n, int threads, Body body) {
    // Small sets run as part 0 on the calling thread, so callers must cope with the slots of the
    // other parts staying untouched.
    if (threads <= 1 || n < 1000) {
        body(size_t(0), n, 0);
        return;
    }
    std::vector<std::thread> pool;
    // Neighbouring parts share a bound, so no sample is lost or taken twice: 1003 samples in 4
    // parts split at 250, 501 and 752.
    for (int i = 0; i < threads; i++) pool.emplace_back(body, n * i / threads, n * (i + 1) / threads, i);
    for (auto& t : pool) t.join();
}

double logLoss(const Dataset& d, const Weights& w, double k, int threads) {
    if (d.samples.empty()) return 0;
    std::vector<double> sums(threads > 1 ? threads : 1, 0.0);
    inParts(d.samples.size(), threads, [&](size_t a, size_t b, int part) {
        double s = 0;
        for (size_t i = a; i < b; i++) {
            const Sample& x = d.samples[i];
            s += crossEntropy(x.target, expectedScore(sampleScore(d, x, w), k));
        }
        sums[part] = s;
    });
    double total = 0;
    for (double s : sums) total += s;
    return total / d.samples.size();
}

double classicLogLoss(const Dataset& d, double k) {
    if (d.samples.empty()) return 0;
    double s = 0;
    for (const Sample& x : d.samples) s += crossEntropy(x.target, expectedScore(x.classic, k));
    return s / d.samples.size();
}

// Golden-section search for the minimum of a loss that falls, then rises, in k.
template <class Loss>
static double minimise(Loss loss) {
    // About 0.618, the ratio at which one inner point of the old interval is also an inner point
    // of the new one, so each round costs a single new loss. The first points are about 1.94 and
    // 3.11.
    const double g = (std::sqrt(5.0) - 1) / 2;
    double a = 0.05, b = 5.0;
    double c = b - g * (b - a), e = a + g * (b - a);
    double fc = loss(c), fe = loss(e);
    for (int i = 0; i < 40; i++) {
        // The minimum cannot lie beyond e, so b moves there and c becomes the new e. The old c and
        // fc must be handed on before they are overwritten.
        if (fc < fe) {
            b = e;
            e = c;
            fe = fc;
            c = b - g * (b - a);
            fc = loss(c);
        } else {
            a = c;
            c = e;
            fc = fe;
            e = a + g * (b - a);
            fe = loss(e);
        }
    }
    return (a + b) / 2;
}

double fitScale(const Dataset& d, const Weights& w, int threads) {
    return minimise([&](double k) { return logLoss(d, w, k, threads); });
}

double fitClassicScale(const Dataset& d) {
    return minimise([&](double k) { return classicLogLoss(d, k); });
}

// Needs at least one sample, because the sums are divided by n. With no epochs it returns 0 and
// leaves w as it was.
double fitWeights(const Dataset& d, double k, Weights* w, const FitOptions& o) {
    const int parts = o.threads > 1 ? o.threads : 1;
    const size_t n = d.samples.size();
    // One gradient per part and half, so that the threads add without locks.
    std::vector<std::vector<double>> gmg(parts, std::vector<double>(TERM_COUNT)), geg = gmg;
    std::vector<double> mmg(TERM_COUNT, 0), meg(TERM_COUNT, 0), vmg(TERM_COUNT, 0), veg(TERM_COUNT, 0);
    const double beta1 = 0.9, beta2 = 0.999, eps = 1e-8;
    const double slope = k * LN10 / 400.0;  // d(expected score)/d(score) is slope * p * (1 - p)
    double loss = 0;
    for (int epoch = 1; epoch <= o.epochs; epoch++) {
        std::vector<double> losses(parts, 0.0);
        inParts(n, parts, [&](size_t a, size_t b, int part) {
            std::vector<double>& m = gmg[part];
            std::vector<double>& e = geg[part];
            // The buffers outlive the epoch, so each part clears its own before adding. Parts that
            // never run keep the zeros they were built with.
            std::fill(m.begin(), m.end(), 0.0);
            std::fill(e.begin(), e.end(), 0.0);
            double l = 0;
            for (size_t i = a; i < b; i++) {
                const Sample& x = d.samples[i];
                const double p = expectedScore(sampleScore(d, x, *w), k);
                l += crossEntropy(x.target, p);
                // The log loss of a logistic: its slope in the score is (p - target) * slope.
                const double g = (p - x.target) * slope;
                const double gm = g * mgShare(x), ge = g * egShare(x);
                const TermCount* t = d.terms.data() + x.first;
                for (int j = 0; j < x.count; j++) {
                    m[t[j].term] += gm * t[j].count;
                    e[t[j].term] += ge * t[j].count;
                }
            }
            losses[part] = l;
        });
        // This is the loss of the weights before this epoch's step, without the shrink term, while
        // the held-out loss reported below is taken after the step.
        loss = 0;
        for (double l : losses) loss += l;
        loss /= n;
        // The step falls linearly to a tenth over the run.
        const double rate = o.rate * (1.0 - 0.9 * (epoch - 1) / double(o.epochs));
        // The running means start at 0 and are too small at first. In epoch 1, c1 is 0.1 and c2 is
        // 0.001, which gives back the plain gradient and its square, so the first step is close to
        // the full rate whatever the gradient's size.
        const double c1 = 1 - std::pow(beta1, epoch), c2 = 1 - std::pow(beta2, epoch);
        for (int j = 0; j < TERM_COUNT; j++) {
            double g1 = 0, g2 = 0;
            for (int part = 0; part < parts; part++) {
                g1 += gmg[part][j];
                g2 += geg[part][j];
            }
            g1 /= n;
            g2 /= n;
            // Adds the slope of shrink times the weight squared. The test relies on the five
            // material terms standing first in the table.
            if (j >= T_MATERIAL + 5) {
                g1 += 2 * o.shrink * w->mg[j];
                g2 += 2 * o.shrink * w->eg[j];
            }
            mmg[j] = beta1 * mmg[j] + (1 - beta1) * g1;
            vmg[j] = beta2 * vmg[j] + (1 - beta2) * g1 * g1;
            meg[j] = beta1 * meg[j] + (1 - beta1) * g2;
            veg[j] = beta2 * veg[j] + (1 - beta2) * g2 * g2;
            // eps keeps the quotient at 0, not 0/0, for a weight whose gradient has been 0 so far.
            w->mg[j] -= rate * (mmg[j] / c1) / (std::sqrt(vmg[j] / c2) + eps);
            w->eg[j] -= rate * (meg[j] / c1) / (std::sqrt(veg[j] / c2) + eps);
        }
        if (o.report && o.reportEvery > 0 && (epoch % o.reportEvery == 0 || epoch == o.epochs)) {
            std::fprintf(o.report, "epoch %5d  train %.6f", epoch, loss);
            if (o.held) std::fprintf(o.report, "  held-out %.6f", logLoss(*o.held, *w, k, o.threads));
            std::fprintf(o.report, "\n");
            std::fflush(o.report);
        }
    }
    return loss;
}

}  // namespace kelvaris_tune
