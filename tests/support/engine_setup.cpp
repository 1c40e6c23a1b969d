/*
 * Keeps the one search thread that the tests share as pos, and turns FEN text, square names and
 * moves into the engine's terms and back. Setting up a position fills the engine's tables first,
 * so a test that begins with setPosition needs no other preparation. A snapshot copies the board
 * fields for a comparison by value and leaves out the repetition record.
 */
#include "support/engine_setup.h"

#include <gtest/gtest.h>

#include <cstring>

#include "search/startup.h"

static SearchThread testThread;
SearchThread& pos = testThread;

void initEngineTables() {
    static bool done = false;
    if (done) return;
    done = true;
    _init_engine();
    _parse_fen(pos, sfen);
}

void setPosition(const std::string& fen, bool chess960) {
    initEngineTables();
    ASSERT_EQ(_parse_fen(pos, fen.c_str(), chess960), FEN_OK) << fen;
}

void startRecordAt(Position& p, int ply) {
    ASSERT_EQ(ply % 2, p.onmove) << "the ply index keeps the parity of the side to move";
    ASSERT_EQ(plyIndex(p), p.setupPly) << "only right after a set-up";
    // The key is lifted out before the old slot is cleared and is written back last, so that the
    // record also comes out right when ply equals the old setupPly.
    const u64 key = p.hstack[p.setupPly];
    p.hstack[p.setupPly] = 0;
    p.count += ply - plyIndex(p);
    p.setupPly = ply;
    p.hstack[ply] = key;
}

// "e4" gives 4 + 8 * 3 = 28; a1 is 0 and h8 is 63.
int sq(const char* name) { return (name[0] - 'a') + 8 * (name[1] - '1'); }

u64 squares(std::initializer_list<const char*> names) {
    u64 b = 0;
    for (const char* n : names) b |= BIT[sq(n)];
    return b;
}

std::string moveText(Move m) {
    std::string s;
    s += static_cast<char>('a' + (FROM(m) & 7));
    s += static_cast<char>('1' + (FROM(m) >> 3));
    s += static_cast<char>('a' + (TO(m) & 7));
    s += static_cast<char>('1' + (TO(m) >> 3));
    if (promotedTo(m)) s += static_cast<char>(pieceChar[promotedTo(m)] + 32);
    return s;
}

bool BoardSnapshot::operator==(const BoardSnapshot& o) const {
    return std::memcmp(colorb, o.colorb, sizeof(colorb)) == 0 && std::memcmp(pieceb, o.pieceb, sizeof(pieceb)) == 0 &&
           kingpos[0] == o.kingpos[0] && kingpos[1] == o.kingpos[1] && onmove == o.onmove && flags == o.flags &&
           count == o.count && mat == o.mat && hashb == o.hashb;
}

BoardSnapshot snapshot(const Position& p) {
    BoardSnapshot s;
    std::memcpy(s.colorb, p.colorb, sizeof(s.colorb));
    std::memcpy(s.pieceb, p.pieceb, sizeof(s.pieceb));
    s.kingpos[0] = p.kingpos[0];
    s.kingpos[1] = p.kingpos[1];
    s.onmove = p.onmove;
    s.flags = p.flags;
    s.count = p.count;
    s.mat = p.mat;
    s.hashb = p.hashb;
    return s;
}
