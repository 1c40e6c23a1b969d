// Fits the tuned evaluation's weights to labelled positions and prints the
// table as code.
//
//   tune [options] DATA > eval/tuned_weights.h
//     -e N   epochs of full-batch gradient descent (default 1000)
//     -r X   step of the descent in centipawns (default 1)
//     -l X   weight of the game result in the target, the rest is the
//            oracle's score (default 0.5); positions without an oracle
//            score use the result alone
//     -j N   threads (default 2)
//     -k N   every N-th position is held out of the fit, to measure it (default 10)
//     -g X   pull of the weights (all but material) towards 0, per
//            centipawn squared (default 1e-9): rare terms stay small
//     -c     start from the table the engine has, not from material alone
// DATA lines: "FEN | result for White | oracle's expected score for White or -".
// The losses go to standard error.
#include <cstdio>
#include <cstdlib>
#include <string>
#include <unistd.h>

#include "eval/tuned_weights.h"
#include "platform/clock.h"
#include "search/startup.h"
#include "tools/tune/table_code.h"

using namespace kelvaris;
using namespace kelvaris_tune;

static int usage() {
    std::fprintf(stderr, "usage: tune [-e epochs] [-r rate] [-l lambda] [-j threads] [-k holdout] [-g shrink] [-c] DATA\n");
    return 2;
}

int main(int argc, char** argv) {
    FitOptions o;
    double lambda = 0.5;
    int holdout = 10;
    bool fromCurrent = false;
    int opt;
    o.shrink = 1e-9;
    while ((opt = getopt(argc, argv, "e:r:l:j:k:g:c")) != -1) {
        switch (opt) {
            case 'e': o.epochs = std::atoi(optarg); break;
            case 'r': o.rate = std::atof(optarg); break;
            case 'l': lambda = std::atof(optarg); break;
            case 'j': o.threads = std::atoi(optarg); break;
            case 'k': holdout = std::atoi(optarg); break;
            case 'g': o.shrink = std::atof(optarg); break;
            case 'c': fromCurrent = true; break;
            default: return usage();
        }
    }
    if (optind != argc - 1 || holdout < 2 || o.threads < 1 || lambda < 0 || lambda > 1) return usage();

    _init_engine();

    const uint64_t start = getTime();
    Dataset all, train, held;
    int rejected = 0;
    if (!all.load(argv[optind], &rejected)) {
        std::fprintf(stderr, "tune: cannot read %s\n", argv[optind]);
        return 1;
    }
    all.setTargets(lambda);
    all.split(holdout, &train, &held);
    std::fprintf(stderr, "positions %zu (train %zu, held out %zu), unreadable lines %d, read in %llu ms\n",
                 all.samples.size(), train.samples.size(), held.samples.size(), rejected,
                 static_cast<unsigned long long>(getTime() - start));
    if (train.samples.empty()) return 1;

    const double classicK = fitClassicScale(train);
    std::fprintf(stderr, "classic evaluation: k %.4f  train %.6f  held-out %.6f\n", classicK,
                 classicLogLoss(train, classicK), classicLogLoss(held, classicK));

    Weights w = fromCurrent ? fromTable(tunedWeights) : seedWeights();
    const double k = fitScale(train, w, o.threads);
    std::fprintf(stderr, "start (%s): k %.4f  train %.6f  held-out %.6f\n", fromCurrent ? "current table" : "material",
                 k, logLoss(train, w, k, o.threads), logLoss(held, w, k, o.threads));

    o.report = stderr;
    o.held = &held;
    fitWeights(train, k, &w, o);
    const double after = fitScale(train, w, o.threads);
    std::fprintf(stderr, "tuned: k %.4f  train %.6f  held-out %.6f (k refitted %.4f: held-out %.6f)  %llu s\n", k,
                 logLoss(train, w, k, o.threads), logLoss(held, w, k, o.threads), after,
                 logLoss(held, w, after, o.threads), static_cast<unsigned long long>((getTime() - start) / 1000));

    char note[160];
    std::snprintf(note, sizeof note, "%zu positions, lambda %.2f, shrink %g, %d epochs, k %.4f", train.samples.size(),
                  lambda, o.shrink, o.epochs, k);
    printTable(stdout, w, note);
    return 0;
}
