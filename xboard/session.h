// The xboard front end's state: its game and book, the settings the
// protocol's commands change, and the ponder state. One session per process.
#pragma once

#include "platform/input.h"
#include "search/thread.h"
#include "session/game.h"
#include "session/settings.h"

namespace kelvaris {

constexpr int MAX_XBOARD_MULTIPV = 16;

struct XboardSession final : SearchHost {
    Game& game;
    Book& book;          // learnt at start-up and on every "new"
    EngineSettings& settings;  // shared with the UCI front end
    int engine = -1;     // side the engine plays, -1 none
    int sd = 32;         // depth limit
    int newGameSd = 32;  // the depth limit every new game starts with
    int ttime = 30000;   // engine's clock, centiseconds
    int st = 0;          // seconds per move, 0 off
    int mps = 0;         // moves per control, 0 the whole game
    int inc = 0;         // increment, milliseconds
    int post = 1;        // thinking output
    int ponder = 0;      // pondering allowed
    int pondering = 0;   // a ponder search runs and no hit has come yet
    Move pon = 0;        // the guessed reply while it stands on the board
    RootLine shown;      // the line of the search's last thinking line (length 0: none yet)
    char irbuf[INPUT_LINE_SIZE + 1];  // a line left for the loop, with its line end
    // "cores" and "memory" as they arrived, carried out between searches
    // (0: nothing new).
    int wantCores = 0;
    int64_t wantMemory = 0;
    // "-features full": the whole protocol 2 feature set is announced in
    // answer to "protover", instead of the plain line in answer to "xboard".
    bool fullFeatures = false;
    // Lines of thinking output per iteration (the option MultiPV).
    int multiPv = 1;
    // Analysis ("analyze" until "exit"): the engine searches the position on
    // the board until a line arrives, plays neither side, and searches again
    // whenever the position changes.
    bool analyzing = false;
    bool analysisDone = false;  // the last analysis ran to its end in this position
    u64 analysedKey = 0;        // which position that was
    Move rootMove = 0;          // the root move being searched, and its number
    int rootMoveNumber = 0;

    XboardSession(Game& g, Book& b, EngineSettings& e) : game(g), book(b), settings(e) { irbuf[0] = 0; }

    // The search's look at the input: a waiting line stops a normal search,
    // and is read at once during a ponder search.
    int inputCheck(SearchLimits& limits) override;
    // The thinking line of a completed iteration.
    int iterationReport(const SearchThread& t, int elapsed) override;
    // The root move under way, for the analysis status line.
    void rootMoveStarted(const SearchThread& t, Move m, int number) override;
};

// Plays a game move and judges the position it leaves, printing the result
// of an ended game. While a ponder search is being set up nothing is judged
// or printed; GAME_NO_REPLY then says the guess leaves no legal reply.
int execMove(XboardSession& s, Move m);
// A new game: the book read again, the start position, the engine black,
// the depth limit newGameSd (32, or the command line's).
void newXboardGame(XboardSession& s);

// "Error (reason): command", the command without its line end.
void printError(const char* reason, const char* command);

extern const char* const featureLine;

}  // namespace kelvaris
