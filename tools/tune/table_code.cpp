/*
 * Writes a weight table as C++ source, walking a fixed list of blocks that gives the order,
 * headings and line breaks. The values are printed by position, without their index, so the blocks
 * must follow the term numbering with no gap or overlap. The total is checked when this is
 * compiled, the order while printing.
 */
#include "tools/tune/table_code.h"

#include <cmath>

namespace kelvaris_tune {

using namespace kelvaris;

namespace {

// A run of count terms from index first, printed perLine to a row under name.
struct Block {
    int first, count, perLine;
    const char* name;
};

// A block may span several named terms, as the three from T_PAWN_DOUBLED do, so a term added among
// them changes the count and the heading too.
constexpr Block kBlocks[] = {
    {T_MATERIAL, 5, 5, "material: pawn, knight, bishop, rook, queen"},
    {T_PST + TP_PAWN * 64, 64, 8, "pawn squares, a1..h8 from the owner's side"},
    {T_PST + TP_KNIGHT * 64, 64, 8, "knight squares"},
    {T_PST + TP_BISHOP * 64, 64, 8, "bishop squares"},
    {T_PST + TP_ROOK * 64, 64, 8, "rook squares"},
    {T_PST + TP_QUEEN * 64, 64, 8, "queen squares"},
    {T_PST + TP_KING * 64, 64, 8, "king squares"},
    {T_MOB_KNIGHT, 9, 9, "knight mobility, by squares reached"},
    {T_MOB_BISHOP, 14, 7, "bishop mobility"},
    {T_MOB_ROOK, 15, 8, "rook mobility"},
    {T_MOB_QUEEN, 28, 7, "queen mobility"},
    {T_PAWN_DOUBLED, 3, 3, "doubled, isolated, backward pawn"},
    {T_PAWN_CONNECTED, 8, 8, "connected pawn, by rank"},
    {T_PASSED, 8, 8, "passed pawn, by rank"},
    {T_PASSED_FREE, 8, 8, "passed pawn with its stop square empty, by rank"},
    {T_PASSED_OWN_KING, 8, 8, "own king's distance to a passed pawn's stop square"},
    {T_PASSED_ENEMY_KING, 8, 8, "enemy king's distance to it"},
    {T_SHIELD_NEAR, 3, 3, "king shield near, far; king on a file without own pawn"},
    {T_KING_ATTACK, KING_ATTACK_SIZE, 8, "attack on the enemy king, by attack units"},
    {T_BISHOP_PAIR, 3, 3, "bishop pair; rook on an open, a half-open file"},
    {T_KNIGHT_OUTPOST, 2, 2, "knight, bishop outpost"},
    {T_THREAT_BY_PAWN, 4, 4, "pawn attacks knight, bishop, rook, queen"},
    {T_THREAT_BY_MINOR, 2, 2, "minor piece attacks rook, queen"},
    {T_THREAT_BY_ROOK, 2, 2, "rook attacks queen; tempo"},
};

constexpr int blockTotal() {
    int n = 0;
    for (const Block& b : kBlocks) n += b.count;
    return n;
}
// Catches a missing block or a wrong count, but not two blocks that have changed places.
static_assert(blockTotal() == TERM_COUNT, "every term is printed once");

// Halves go away from zero: 2.5 becomes 3 and -2.5 becomes -3.
int rounded(double v) { return static_cast<int>(std::lround(v)); }

}  // namespace

void printTable(FILE* out, const Weights& w, const char* note) {
    std::fprintf(out,
                 "// The tuned evaluation's weights, {middle game, end game} in centipawns.\n"
                 "// Written by tools/tune/tune (%s); refit rather than edit.\n"
                 "#pragma once\n"
                 "#include \"eval/tuned_terms.h\"\n\n"
                 "namespace kelvaris {\n\n"
                 "inline constexpr Score tunedWeights[TERM_COUNT] = {\n",
                 note);
    int next = 0;
    for (const Block& b : kBlocks) {
        // A misplaced block would shift weights onto other terms without a sign, so the output is
        // made to fail when it is compiled.
        if (b.first != next) std::fprintf(out, "#error blocks out of order\n");
        std::fprintf(out, "    // %s\n", b.name);
        for (int i = 0; i < b.count; i++) {
            if (i % b.perLine == 0) std::fprintf(out, "   ");
            std::fprintf(out, " {%d, %d},", rounded(w.mg[b.first + i]), rounded(w.eg[b.first + i]));
            // The second test ends a short last row: 15 rook mobility terms at 8 a row print as 8
            // and 7.
            if (i % b.perLine == b.perLine - 1 || i == b.count - 1) std::fprintf(out, "\n");
        }
        next = b.first + b.count;
    }
    std::fprintf(out, "};\n\n}  // namespace kelvaris\n");
}

}  // namespace kelvaris_tune
