#include "app/command_line.h"

#include <cstdio>
#include <cstring>

#include "platform/text.h"
#include "search/pool.h"
#include "search/tt.h"

namespace kelvaris {

void applyCommandLine(XboardSession& s, int argc, char** argv) {
    // The engine options first, each with its number.
    while (argc > 2) {
        int64_t v;
        const bool threads = !std::strcmp(argv[1], "-threads"), hash = !std::strcmp(argv[1], "-hash");
        if (!threads && !hash) break;
        if (!readInt64(argv[2], &v)) {
            std::fprintf(stderr, "%s wants a number: %s\n", argv[1], argv[2]);
        } else if (threads) {
            setThreadCount(v < 1 ? 1 : (v > MAX_THREADS ? MAX_THREADS : static_cast<int>(v)));
        } else if (!setHashSize(v)) {
            std::fprintf(stderr, "-hash %s: that much memory cannot be had; %lld MB\n", argv[2],
                         static_cast<long long>(hashSizeMb()));
        }
        argc -= 2;
        argv += 2;
    }
    if (argc < 2 || std::strncmp(argv[1], "-sd", 3) != 0) return;
    s.ttime = 99999999;
    // The depth holds for every game of the process: "new" keeps it.
    if (argc > 2 && scanInt(argv[2], &s.sd)) s.newGameSd = s.sd;
    if (argc > 3) {
        s.engine = -1;
        if (_parse_fen(s.game.pos, argv[3]) == FEN_OK)
            s.game.book.book = 0;
        else
            std::fprintf(stderr, "Illegal position: %s\n", argv[3]);
    }
}

}  // namespace kelvaris
