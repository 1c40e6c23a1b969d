// The logistic fit of the tuned evaluation's weights to labelled positions.
#pragma once
#include <cstdio>
#include <vector>

#include "tools/tune/dataset.h"

namespace kelvaris_tune {

// A weight table in floating point, two halves per term.
struct Weights {
    std::vector<double> mg, eg;
    Weights() : mg(kelvaris::TERM_COUNT, 0.0), eg(kelvaris::TERM_COUNT, 0.0) {}
};

Weights fromTable(const kelvaris::Score* table);
// Material only (100, 300, 320, 500, 900 in both halves): where a fit from
// nothing starts.
Weights seedWeights();

// White's score of a sample under w, in centipawns (before rounding).
double sampleScore(const Dataset& d, const Sample& s, const Weights& w);
// Expected score of a centipawn score: 1 / (1 + 10^(-k * score / 400)).
double expectedScore(double score, double k);
// Mean cross-entropy of the targets against the expected scores of the
// samples' scores under w, scale k. threads >= 1.
double logLoss(const Dataset& d, const Weights& w, double k, int threads);
// The same for the classic evaluation's scores.
double classicLogLoss(const Dataset& d, double k);
// The k that minimises the loss (golden-section search on 0.05..5).
double fitScale(const Dataset& d, const Weights& w, int threads);
double fitClassicScale(const Dataset& d);

struct FitOptions {
    int epochs = 1000;
    double rate = 1.0;        // Adam's step, centipawns
    // Pull of every weight but material towards 0, per centipawn squared:
    // weights that few positions meet stay small instead of fitting noise.
    double shrink = 0;
    int threads = 2;
    int reportEvery = 100;    // epochs; 0: no report
    FILE* report = nullptr;   // where the losses go
    const Dataset* held = nullptr;  // also reported, never fitted
};

// Full-batch gradient descent (Adam) on the log loss at scale k, from w.
// Terms no sample meets keep their weights. Returns the last training loss.
double fitWeights(const Dataset& d, double k, Weights* w, const FitOptions& o);

}  // namespace kelvaris_tune
