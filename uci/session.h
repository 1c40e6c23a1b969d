// The UCI front end's state: its game and book, the options, the search
// under way and the lines that wait for its end. One session per process.
#pragma once
#include <cstddef>
#include <cstdint>
#include "platform/input.h"
#include "search/thread.h"
#include "session/game.h"
#include "session/settings.h"

namespace kelvaris {

constexpr int DEFAULT_OVERHEAD = 50;
constexpr int MAX_OVERHEAD = 5000;

constexpr int MAX_UCI_MULTIPV = 16;

struct UciOptions {
    int ownBook = 1;                     // "OwnBook": play the learnt book's moves
    int ponder = 0;                      // "Ponder": the GUI may start ponder searches
    int moveOverhead = DEFAULT_OVERHEAD; // "Move Overhead": milliseconds kept back per move
    int multiPv = 1;                     // "MultiPV": lines searched and shown
    int analyseMode = 0;                 // "UCI_AnalyseMode": no book, no level, no variety
    int chess960 = 0;                    // "UCI_Chess960": positions and castling as Chess960 has them
    int showWdl = 0;                     // "UCI_ShowWDL": win, draw and loss chances on the info lines
};

struct UciSession final : SearchHost {
    Game& game;
    Book& book;  // as learnt at start-up: every game from the start position begins with it
    EngineSettings& settings;  // shared with the xboard front end
    UciOptions options;
    // The search under way.
    uint64_t goTime = 0;     // when "go" arrived, for the reported times
    int analysing = 0;       // "go infinite": the move is given on "stop" only
    int ponderSearch = 0;    // "go ponder" not yet hit
    int stopped = 0;         // "stop" arrived
    uint64_t lastInfo = 0;   // when the last info line was printed
    RootLine shown;          // the line the last iteration line showed (length 0: none yet)
    // The lines a search looked at and left wait in the input, in order:
    // turnEnds of them are "position", "go" or "ucinewgame", waitingGos are
    // "go", and the first stoppedGos of those came before a "stop".
    int turnEnds = 0;
    int waitingGos = 0;
    int stoppedGos = 0;

    UciSession(Game& g, Book& b, EngineSettings& e) : game(g), book(b), settings(e) {}

    // At every poll: the lines that arrived, each acted on at once or left
    // to wait for the end of the search.
    int inputCheck(SearchLimits& limits) override;
    // The info lines of a completed iteration, one per line searched.
    int iterationReport(const SearchThread& t, int elapsed) override;
    // After the first second: the root move under way.
    void rootMoveStarted(const SearchThread& t, Move m, int number) override;
};


}  // namespace kelvaris
