// How long a UCI "position startpos moves ..." line takes to apply, for the
// lines a GUI sends before every move of a 300-ply game: each one the game so
// far, growing by a ply. Prints the time per line, both as the engine meets
// them (each line continues the last, so only its new move is played) and
// replayed from the start every time (as after a GUI's take-back).
//
//   position_bench [GAME-FILE] [-r ROUNDS]
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <string>
#include <vector>

#include "search/startup.h"
#include "uci/position.h"

using namespace kelvaris;
using Clock = std::chrono::steady_clock;

// The game is kept with the tests: <tree>/tests/data/uci.
static std::string defaultPath() {
    std::string here = __FILE__;
    here.erase(here.find_last_of('/') + 1);
    return here + "../tests/data/uci/game300.txt";
}

static char buf[INPUT_LINE_SIZE];
static Game uciGame;
static Book book;
static EngineSettings settings;
static UciSession session(uciGame, book, settings);

// Applies the line and returns the nanoseconds it took.
static double timedApply(const std::string& line) {
    std::memcpy(buf, line.c_str(), line.size() + 1);
    const auto t0 = Clock::now();
    const int r = uciPosition(session, buf);
    const auto t1 = Clock::now();
    if (r != POSITION_SET) {
        std::fprintf(stderr, "line refused: %.60s...\n", line.c_str());
        std::exit(1);
    }
    return std::chrono::duration<double, std::nano>(t1 - t0).count();
}

static void applyUntimed(const char* line) {
    std::strcpy(buf, line);
    uciPosition(session, buf);
}

int main(int argc, char** argv) {
    std::string path = defaultPath();
    int rounds = 20;
    for (int i = 1; i < argc; i++) {
        if (!std::strcmp(argv[i], "-r") && i + 1 < argc)
            rounds = std::atoi(argv[++i]);
        else
            path = argv[i];
    }
    std::ifstream in(path);
    std::vector<std::string> game;
    for (std::string w; in >> w;) game.push_back(w);
    if (game.empty()) {
        std::fprintf(stderr, "no moves in %s\n", path.c_str());
        return 1;
    }

    _init_engine();
    newGame(uciGame, book);

    // The lines as a GUI sends them, after "position ".
    std::vector<std::string> lines;
    std::string line = "startpos moves";
    lines.push_back(line);
    for (const auto& m : game) lines.push_back(line += " " + m);

    double growing = 0, growingLast = 0, replayed = 0, replayedLast = 0;
    for (int r = 0; r < rounds; r++) {
        applyUntimed("fen rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 1");
        for (const auto& l : lines) {
            const double ns = timedApply(l);
            growing += ns;
            if (&l == &lines.back()) growingLast += ns;
        }
        for (const auto& l : lines) {
            // Another base first, so that the line is played from its start.
            applyUntimed("fen rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 1");
            const double ns = timedApply(l);
            replayed += ns;
            if (&l == &lines.back()) replayedLast += ns;
        }
    }
    const double n = static_cast<double>(rounds) * static_cast<double>(lines.size());
    std::printf("%zu position lines of a %zu-ply game (the last %zu characters), %d rounds\n", lines.size(),
                game.size(), lines.back().size() + 9, rounds);
    std::printf("growing, as a GUI sends them: %8.1f us a line, the last line %8.1f us\n", growing / n / 1000,
                growingLast / rounds / 1000);
    std::printf("replayed from the start:      %8.1f us a line, the last line %8.1f us\n", replayed / n / 1000,
                replayedLast / rounds / 1000);
    return 0;
}
