#include "session/strength.h"

#include <cmath>

#include "platform/text.h"
#include "search/quiesce.h"

namespace kelvaris {

// What a level does, at some levels; the levels between are interpolated.
// nodes: the node limit of its search; lines: the best lines it chooses
// from; spread: the error, in centipawns, added to each line's score.
struct LevelPoint {
    int level;
    int64_t nodes;
    int lines;
    int spread;
};
static const LevelPoint levelPoints[] = {
    {0, 18000, 3, 60},    {200, 30000, 3, 50},   {400, 45000, 3, 40},
    {600, 120000, 3, 25}, {800, 350000, 2, 15},  {1000, 0, 1, 0},
};
constexpr int LEVEL_POINTS = sizeof(levelPoints) / sizeof(levelPoints[0]);

// The rating measured at skill levels 0, 4, 8, 12, 16 and 20, at 5 s + 0.1 s
// a game against fairymax, hoichess, sjeng and phalanx.
static const int skillElo[] = {1420, 1530, 1580, 1750, 1970, 2240};
constexpr int ELO_POINTS = sizeof(skillElo) / sizeof(skillElo[0]);

// Early in a game, variety chooses among the lines within its margin.
constexpr int VARIETY_PLIES = 16;
constexpr int VARIETY_LINES = 4;

EloRange eloRange() { return {skillElo[0], skillElo[ELO_POINTS - 1]}; }

void setSkill(Strength& s, int64_t skill) { s.skill = clampInt(skill, 0, FULL_SKILL); }
void setElo(Strength& s, int64_t elo) { s.elo = clampInt(elo, skillElo[0], skillElo[ELO_POINTS - 1]); }
void setVariety(Strength& s, int64_t variety) { s.variety = clampInt(variety, 0, MAX_VARIETY); }

int strengthLevel(const Strength& s) {
    if (!s.limitElo) {
        const int skill = s.skill < 0 ? 0 : (s.skill > FULL_SKILL ? FULL_SKILL : s.skill);
        return skill * 1000 / FULL_SKILL;
    }
    const int elo = s.elo ? s.elo : skillElo[ELO_POINTS - 1];
    if (elo <= skillElo[0]) return 0;
    for (int i = 1; i < ELO_POINTS; i++) {
        if (elo <= skillElo[i]) {
            const int from = (i - 1) * 200, span = skillElo[i] - skillElo[i - 1];
            return from + (elo - skillElo[i - 1]) * 200 / span;
        }
    }
    return 1000;
}

// The level's parameters, interpolated between the points around it.
static LevelPoint pointAt(int level) {
    for (int i = 1; i < LEVEL_POINTS; i++) {
        const LevelPoint& a = levelPoints[i - 1];
        const LevelPoint& b = levelPoints[i];
        if (level > b.level) continue;
        if (level == b.level) return b;
        const int span = b.level - a.level, at = level - a.level;
        LevelPoint p;
        p.level = level;
        // Nodes grow geometrically between the points; full strength has no
        // limit, so the last step ends at eight times the point before it.
        const double top = static_cast<double>(b.nodes ? b.nodes : a.nodes * 8);
        p.nodes = static_cast<int64_t>(a.nodes * std::pow(top / a.nodes, static_cast<double>(at) / span));
        p.lines = a.lines + (b.lines - a.lines) * at / span;
        p.spread = a.spread + (b.spread - a.spread) * at / span;
        if (p.lines < 2) p.lines = 2;
        return p;
    }
    return levelPoints[LEVEL_POINTS - 1];
}

static bool varietyNow(const Strength& s, int gamePly) { return s.variety > 0 && gamePly < VARIETY_PLIES; }

void limitSearch(const Strength& s, SearchLimits& l, int gamePly) {
    const int level = strengthLevel(s);
    if (level < 1000) {
        const LevelPoint p = pointAt(level);
        // Measured on one thread: helpers would cut the main thread's share
        // of the node limit, and so its depth.
        l.mainThreadOnly = true;
        if (!l.nodes || static_cast<uint64_t>(p.nodes) < l.nodes) l.nodes = static_cast<uint64_t>(p.nodes);
        if (l.multiPv < p.lines) l.multiPv = p.lines;
    }
    if (varietyNow(s, gamePly) && l.multiPv < VARIETY_LINES) l.multiPv = VARIETY_LINES;
}

// A number from the engine's own generator (xorshift), the same on every
// platform for the same seed.
static uint64_t next(uint64_t& x) {
    x ^= x << 13;
    x ^= x >> 7;
    x ^= x << 17;
    return x;
}

// Roughly normal, mean 0 and the given spread: the sum of four uniform draws.
static int error(uint64_t& random, int spread) {
    if (spread <= 0) return 0;
    int64_t sum = 0;
    for (int i = 0; i < 4; i++) sum += static_cast<int64_t>(next(random) % 2001) - 1000;
    return static_cast<int>(sum * spread / 2000);
}

Move chooseMove(const Strength& s, const SearchThread& t, int gamePly, uint64_t& random) {
    const int level = strengthLevel(s);
    if (t.lineCount <= 1 || !t.lines[0].length) return t.pv[0][0];
    int choice = 0;
    if (level < 1000) {
        // Each line's score, as the level misjudges it; mates stay mates.
        const int spread = pointAt(level).spread;
        int bestSeen = -1000000;
        for (int k = 0; k < t.lineCount; k++) {
            const int v = t.lines[k].value;
            const int seen = v + (v > -INF + 100 && v < INF - 100 ? error(random, spread) : 0);
            if (seen > bestSeen) {
                bestSeen = seen;
                choice = k;
            }
        }
    } else if (varietyNow(s, gamePly)) {
        int near = 1;
        while (near < t.lineCount && t.lines[near].value >= t.lines[0].value - s.variety) near++;
        choice = static_cast<int>(next(random) % static_cast<uint64_t>(near));
    }
    return t.lines[choice].pv[0];
}

}  // namespace kelvaris
