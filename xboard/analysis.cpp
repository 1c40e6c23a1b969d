#include "xboard/analysis.h"

#include <cstdio>
#include <cstring>

#include "game/notation.h"
#include "movegen/generate.h"
#include "platform/clock.h"
#include "search/pool.h"
#include "session/launch.h"
#include "xboard/protocol.h"

namespace kelvaris {

void startAnalysis(XboardSession& s) {
    s.analyzing = true;
    s.analysisDone = false;
    s.engine = -1;
}

void endAnalysis(XboardSession& s) {
    s.analyzing = false;
    s.analysisDone = false;
}

static u64 analysisKey(const Position& p) { return repetitionKey(p, p.onmove) ^ static_cast<u64>(p.onmove); }

void analyse(XboardSession& s) {
    Position& p = s.game.pos;
    if (s.analysisDone && s.analysedKey == analysisKey(p)) return;
    static SearchLimits limits;
    limits = SearchLimits{};
    setNoBudget(limits);
    limits.nostop = true;
    limits.multiPv = s.multiPv;
    s.rootMove = 0;
    s.rootMoveNumber = 0;
    // The engine's own judgement: no book, no level, no variety.
    EngineSettings settings = s.settings;
    settings.strength = Strength{};
    launchSearch(s.game, limits, &s, false, settings);
    // Stopped by a line (or the end of input), which waits in irbuf; else
    // the search has run out in this position.
    s.analysisDone = s.irbuf[0] == 0;
    s.analysedKey = analysisKey(p);
}

static bool isWord(const char* line, const char* word) {
    const size_t n = std::strlen(word);
    return std::strncmp(line, word, n) == 0 && (line[n] == 0 || line[n] == ' ' || line[n] == '\r' || line[n] == '\n');
}

// "stat01: time nodes depth moves-left moves-in-all move", time in
// centiseconds, the move under way in coordinates.
static void printStatus(XboardSession& s, const SearchLimits& limits) {
    Move list[MAX_MOVES];
    const int total = generateLegal(s.game.pos, s.game.pos.onmove, list);
    const NodeCounts c = searchCounts();
    const int left = s.rootMoveNumber > 0 ? total - s.rootMoveNumber : total;
    char text[6];
    std::printf("stat01: %llu %llu %d %d %d %s\n", static_cast<unsigned long long>((getTime() - limits.starttime) / 10),
                static_cast<unsigned long long>(c.nodes + c.qnodes), mainThread().iter, left > 0 ? left : 0, total, s.rootMove ? moveText(s.rootMove, text) : "");
}

int analysisLine(XboardSession& s, const SearchLimits& limits) {
    if (isWord(s.irbuf, ".")) {
        printStatus(s, limits);
        s.irbuf[0] = 0;
        return 0;
    }
    // Carried out at once: these leave the board and the search as they are.
    static const char* const inPassing[] = {"ping", "post",   "nopost", "hint", "bk",     "computer", "accepted",
                                            "rejected", "time", "otim", "easy", "hard", "random", "name", "rating"};
    for (const char* w : inPassing) {
        if (isWord(s.irbuf, w)) {
            protV2(s, s.irbuf);
            s.irbuf[0] = 0;
            return 0;
        }
    }
    return 1;
}

}  // namespace kelvaris
