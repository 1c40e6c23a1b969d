// Playing weaker than the engine can, and playing different games: a
// strength level limits the search and chooses among its best lines with a
// controlled error; variety picks among near-equal moves early in a game.
// At full strength and without variety nothing here touches the search.
#pragma once
#include <cstdint>
#include "search/thread.h"

namespace kelvaris {

constexpr int FULL_SKILL = 20;
constexpr int MAX_VARIETY = 100;

struct Strength {
    int skill = FULL_SKILL;   // "Skill Level" 0..20; 20 is full strength
    bool limitElo = false;    // "UCI_LimitStrength": play at elo instead
    int elo = 0;              // "UCI_Elo", within eloRange(); 0: its top
    int variety = 0;          // centipawns from the best move a first move may be; 0: off
};

struct EloRange {
    int min, max;
};
// The ratings the levels were measured at, on a scale where Debian's
// fairymax is 1700 (5 s + 0.1 s a game).
EloRange eloRange();

// The settings as either protocol gives them, brought into their ranges:
// the skill into 0..FULL_SKILL, a rating into eloRange() (and turned on),
// the variety into 0..MAX_VARIETY.
void setSkill(Strength& s, int64_t skill);
void setElo(Strength& s, int64_t elo);
void setVariety(Strength& s, int64_t variety);

// The level in use, 0 (the weakest) to 1000 (full strength).
int strengthLevel(const Strength& s);

// Sets what a level or variety asks of the search of a game at ply
// gamePly: a node limit and the lines to choose from.
void limitSearch(const Strength& s, SearchLimits& l, int gamePly);
// The move to play from the main thread's lines after such a search: the
// best line's at full strength without variety. Draws on random, the
// engine's own generator (seeded by the caller).
Move chooseMove(const Strength& s, const SearchThread& t, int gamePly, uint64_t& random);

}  // namespace kelvaris
