/*
 * Turns labelled text lines into samples whose evaluation terms lie end to end in one shared
 * array. load passes each line to parseLine and keeps the nonzero coefficients of its trace; a
 * sample finds its own through first and count. Targets start as the game result, and split copies
 * them as they stand, so setTargets on the source must come first if both parts are to have mixed
 * targets.
 */
#include "tools/tune/dataset.h"

#include <cstdlib>
#include <fstream>

#include "board/position.h"
#include "eval/eval.h"

namespace kelvaris_tune {

using namespace kelvaris;

// A number field: leading blanks, the number, trailing blanks; "-" is -1.
static bool readNumber(const std::string& text, float* out) {
    size_t a = text.find_first_not_of(" \t\r");
    size_t b = text.find_last_not_of(" \t\r");
    if (a == std::string::npos) return false;
    const std::string t = text.substr(a, b - a + 1);
    if (t == "-") {
        *out = -1;
        return true;
    }
    char* end = nullptr;
    const double v = std::strtod(t.c_str(), &end);
    // The number must fill the field: "0.5x" leaves end at the x and is refused.
    if (end == t.c_str() || *end) return false;
    *out = static_cast<float>(v);
    return true;
}

bool parseLine(const std::string& line, EvalTrace* trace, int* side, float* result, float* oracle, int* classic) {
    const size_t bar1 = line.find('|');
    if (bar1 == std::string::npos) return false;
    const size_t bar2 = line.find('|', bar1 + 1);
    if (bar2 == std::string::npos) return false;
    // A result of "-" reads as -1 and fails here; the oracle gets no lower bound, since a negative
    // one means none.
    if (!readNumber(line.substr(bar1 + 1, bar2 - bar1 - 1), result) || *result < 0 || *result > 1) return false;
    if (!readNumber(line.substr(bar2 + 1), oracle) || *oracle > 1) return false;
    // Calls share this one position, so parseLine must not run on two threads at once.
    static Position p;
    if (_parse_fen(p, line.substr(0, bar1).c_str()) != FEN_OK) return false;
    *side = p.onmove;
    traceTuned(p, p.onmove, trace);
    *classic = eval(p, WHITE) + p.mat;
    return true;
}

bool Dataset::load(const std::string& path, int* rejected) {
    std::ifstream in(path);
    if (!in) return false;
    *rejected = 0;
    std::string line;
    EvalTrace trace;
    while (std::getline(in, line)) {
        if (line.empty() || line[0] == '#') continue;
        int side = 0, classic = 0;
        Sample s{};
        if (!parseLine(line, &trace, &side, &s.result, &s.oracle, &classic)) {
            (*rejected)++;
            continue;
        }
        s.classic = static_cast<float>(classic);
        // Taken before the terms are appended: with 100 stored and 3 nonzero coefficients, first
        // is 100 and count 3.
        s.first = static_cast<uint32_t>(terms.size());
        for (int i = 0; i < TERM_COUNT; i++)
            if (trace.coef[i]) terms.push_back({static_cast<uint16_t>(i), trace.coef[i]});
        s.count = static_cast<uint16_t>(terms.size() - s.first);
        s.phase = static_cast<uint8_t>(trace.phase);
        s.scale = static_cast<uint8_t>(trace.scale);
        s.target = s.result;
        samples.push_back(s);
    }
    return true;
}

void Dataset::setTargets(double lambda) {
    for (Sample& s : samples)
        s.target = s.oracle < 0 ? s.result : static_cast<float>(lambda * s.result + (1 - lambda) * s.oracle);
}

void Dataset::add(const Dataset& from, const Sample& s) {
    Sample c = s;
    // The old index pointed into from.terms. from must be another dataset, as insert cannot take a
    // range of the vector it grows.
    c.first = static_cast<uint32_t>(terms.size());
    terms.insert(terms.end(), from.terms.begin() + s.first, from.terms.begin() + s.first + s.count);
    samples.push_back(c);
}

void Dataset::split(int keepOneIn, Dataset* train, Dataset* held) const {
    for (size_t i = 0; i < samples.size(); i++) (i % keepOneIn == 0 ? held : train)->add(*this, samples[i]);
}

}  // namespace kelvaris_tune
