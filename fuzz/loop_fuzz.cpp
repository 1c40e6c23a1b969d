// The xboard command loop fed the input's lines, from a new game each time:
// protocol commands, moves, set-ups, take-backs, pondering, perft. The lines
// come in pieces (fuzz/line_feed.h), so a search is stopped by the first
// whole line that has arrived (pondering reads it instead), and it may go on
// for some polls while a line is still on its way. The depth limit is cut to
// 3 before every ask for input, which comes before every line, also for
// perft. The board must be valid when the loop ends. "new" reads kelbook.pgn
// from the working directory, which fuzz/run.sh keeps empty.
#include <cstdint>
#include <cstring>
#include <new>
#include <string>

#include "board/position.h"
#include "fuzz/fuzz_common.h"
#include "fuzz/line_feed.h"
#include "xboard/loop.h"
#include "xboard/session.h"

using namespace kelvaris;
using kelvaris_fuzz::feed;
using kelvaris_fuzz::finding;
using kelvaris_fuzz::requireValid;

namespace {

constexpr int MAX_DEPTH = 3;
constexpr int MAX_LINES = 200;

Game game;
Book book;
EngineSettings settings;
alignas(XboardSession) unsigned char sessionStore[sizeof(XboardSession)];
XboardSession* session = nullptr;

void cutDepth() {
    if (session->sd > MAX_DEPTH) session->sd = MAX_DEPTH;
}

// The thread count and the size of the tables stay as they are: a fuzz run
// neither starts threads nor takes gigabytes.
std::string keepMachine(std::string line) {
    if (line.compare(0, 5, "cores") == 0 || line.compare(0, 6, "memory") == 0) line[0] = 'x';
    return line;
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    kelvaris_fuzz::initEngine();
    feed().setHook(cutDepth);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    // A new session with the start-up settings and a new game, as the
    // process starts them.
    if (session) session->~XboardSession();
    settings = EngineSettings{};  // a run may have set a level
    session = new (sessionStore) XboardSession(game, book, settings);
    std::memset(&game.ordering, 0, sizeof(game.ordering));
    newXboardGame(*session);
    // Either search, as the command line may choose it: the first byte's lowest bit.
    settings.search = size && (data[0] & 1) ? SearchProfile::Extended : SearchProfile::Classic;
    requireValid(game.pos, "after the new game");
    feed().start(data, size, MAX_LINES, keepMachine);
    mainLoop(*session, "");
    requireValid(game.pos, "when the loop ends");
    if (session->pondering || session->pon) finding("the loop ended with a ponder move on the board");
    return 0;
}
