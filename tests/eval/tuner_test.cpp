// The tuner: it reads its lines, its fit lowers the loss on a small set of
// labelled positions, and it prints the table it was given.
#include <gtest/gtest.h>

#include <cstdio>
#include <string>

#include "eval/tuned_weights.h"
#include "support/engine_setup.h"
#include "tools/tune/table_code.h"

using namespace kelvaris_tune;

namespace {

const std::string kFixture = std::string(KELVARIS_TEST_DATA) + "/tune/fixture.txt";

}  // namespace

TEST(Tuner, ReadsLinesAndRefusesMalformedOnes) {
    initEngineTables();
    EvalTrace t;
    int side = -1, classic = 0;
    float result = -1, oracle = -1;
    ASSERT_TRUE(parseLine("4k3/8/8/8/8/8/4P3/4K3 b - - 0 1 | 0.5 | 0.91", &t, &side, &result, &oracle, &classic));
    EXPECT_EQ(side, BLACK);
    EXPECT_FLOAT_EQ(result, 0.5f);
    EXPECT_FLOAT_EQ(oracle, 0.91f);
    EXPECT_EQ(t.coef[T_MATERIAL + TP_PAWN], 1);
    ASSERT_TRUE(parseLine("4k3/8/8/8/8/8/4P3/4K3 w - - 0 1 | 1 | -", &t, &side, &result, &oracle, &classic));
    EXPECT_LT(oracle, 0);
    const char* const bad[] = {
        "4k3/8/8/8/8/8/4P3/4K3 w - - 0 1",             // no fields
        "4k3/8/8/8/8/8/4P3/4K3 w - - 0 1 | 1",         // no oracle field
        "4k3/8/8/8/8/8/4P3/4K3 w - - 0 1 | 2 | 0.5",   // result out of range
        "4k3/8/8/8/8/8/4P3/4K3 w - - 0 1 | x | 0.5",   // not a number
        "4k3/8/8/8/8/8/4P3/4K3 w - - 0 1 | 1 | 1.5",   // oracle out of range
        "4k3/8/8/8/8/8/4P3 w - - 0 1 | 1 | 0.5",       // seven ranks
    };
    for (const char* line : bad) EXPECT_FALSE(parseLine(line, &t, &side, &result, &oracle, &classic)) << line;
}

TEST(Tuner, FitLowersTheLossOnTheFixture) {
    initEngineTables();
    Dataset all, train, held;
    int rejected = -1;
    ASSERT_TRUE(all.load(kFixture, &rejected)) << kFixture;
    EXPECT_EQ(rejected, 0);
    ASSERT_GT(all.samples.size(), 500u);
    all.setTargets(0.5);
    // A fixture this small is over-fitted within a few dozen epochs, so only
    // the loss of what is fitted must fall here; the held-out part serves to
    // show that splitting keeps every sample once.
    all.split(5, &train, &held);
    EXPECT_EQ(train.samples.size() + held.samples.size(), all.samples.size());
    EXPECT_EQ(held.samples.size(), (all.samples.size() + 4) / 5);

    Weights w = seedWeights();
    const double k = fitScale(train, w, 1);
    const double before = logLoss(train, w, k, 1);
    // k is where the loss is least: either side of it the loss is higher.
    EXPECT_LT(before, logLoss(train, w, k * 0.7, 1));
    EXPECT_LT(before, logLoss(train, w, k * 1.4, 1));

    FitOptions o;
    o.epochs = 150;
    o.rate = 1.0;
    o.threads = 2;
    const double last = fitWeights(train, k, &w, o);
    const double after = logLoss(train, w, k, 2);
    EXPECT_LT(after, last + 1e-9) << "the last step made it worse";
    EXPECT_LT(after, before * 0.97);
    // The threads split the work, not the result.
    EXPECT_NEAR(logLoss(train, w, k, 1), after, 1e-9);
}

TEST(Tuner, PrintsTheTableItWasGiven) {
    std::FILE* f = std::tmpfile();
    ASSERT_TRUE(f);
    printTable(f, fromTable(tunedWeights), "test");
    std::rewind(f);
    std::string text;
    for (int c; (c = std::fgetc(f)) != EOF;) text += static_cast<char>(c);
    std::fclose(f);
    // The pairs in the order of the terms, nothing else in braces.
    size_t at = text.find("TERM_COUNT] = {");
    ASSERT_NE(at, std::string::npos);
    at += 15;
    int term = 0;
    for (size_t open; (open = text.find('{', at)) != std::string::npos; term++) {
        int mg = 0, eg = 0;
        ASSERT_EQ(std::sscanf(text.c_str() + open, "{%d, %d}", &mg, &eg), 2) << "term " << term;
        ASSERT_LT(term, TERM_COUNT);
        EXPECT_EQ(mg, tunedWeights[term].mg) << "term " << term;
        EXPECT_EQ(eg, tunedWeights[term].eg) << "term " << term;
        at = open + 1;
    }
    EXPECT_EQ(term, TERM_COUNT);
}
