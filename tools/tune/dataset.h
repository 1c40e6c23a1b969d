// Labelled positions for the tuner: each one's trace of the tuned
// evaluation, kept sparse, and what it is fitted to.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "eval/tuned.h"

namespace kelvaris_tune {

// One term a position meets: White's count minus Black's.
struct TermCount {
    uint16_t term;
    int16_t count;
};

struct Sample {
    float result;    // the game's result for White: 1, 0.5, 0
    float oracle;    // the oracle's expected score for White, or < 0 if none
    float target;    // what the fit aims at (see Dataset::setTargets)
    float classic;   // the classic evaluation's static score for White (eval + material)
    uint32_t first;  // into Dataset::terms
    uint16_t count;
    uint8_t phase, scale;
};

struct Dataset {
    std::vector<Sample> samples;
    std::vector<TermCount> terms;

    // Reads "FEN | result | oracle" lines; the oracle may be "-". Lines it
    // cannot read are counted in *rejected. false if the file cannot be opened.
    bool load(const std::string& path, int* rejected);
    // Targets: lambda times the result plus the rest times the oracle (the
    // result alone where there is no oracle).
    void setTargets(double lambda);
    // Every keepOneIn-th sample (from offset 0) goes to held, the rest to train.
    void split(int keepOneIn, Dataset* train, Dataset* held) const;
    void add(const Dataset& from, const Sample& s);
};

// Reads one line into a trace; false if it is no well-formed line.
bool parseLine(const std::string& line, kelvaris::EvalTrace* trace, int* side, float* result, float* oracle,
               int* classic);

}  // namespace kelvaris_tune
