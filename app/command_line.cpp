#include "app/command_line.h"

#include <cstdio>
#include <cstring>

#include "platform/text.h"
#include "search/pool.h"
#include "search/tt.h"

namespace kelvaris {

void applyCommandLine(XboardSession& s, int argc, char** argv) {
    // The engine options first, each with its number.
    static const char* const options[] = {"-threads", "-hash", "-skill", "-elo", "-variety"};
    while (argc > 2) {
        if (!std::strcmp(argv[1], "-features")) {
            if (!std::strcmp(argv[2], "full"))
                s.fullFeatures = 1;
            else
                std::fprintf(stderr, "-features wants full: %s\n", argv[2]);
            argc -= 2;
            argv += 2;
            continue;
        }
        if (!std::strcmp(argv[1], "-search")) {
            if (!readProfile(argv[2], &s.settings.search))
                std::fprintf(stderr, "-search wants classic or extended: %s\n", argv[2]);
            argc -= 2;
            argv += 2;
            continue;
        }
        int option = 0;
        while (option < 5 && std::strcmp(argv[1], options[option]) != 0) option++;
        if (option == 5) break;
        int64_t v;
        if (!readInt64(argv[2], &v)) {
            std::fprintf(stderr, "%s wants a number: %s\n", argv[1], argv[2]);
        } else if (option == 0) {
            const int wanted = clampInt(v, 1, maxThreadCount());
            if (setThreadCount(wanted) != wanted)
                std::fprintf(stderr, "-threads %s: that many threads cannot be had; %d\n", argv[2], threadCount());
        } else if (option == 1) {
            if (!setHashSize(v))
                std::fprintf(stderr, "-hash %s: that much memory cannot be had; %lld MB\n", argv[2],
                             static_cast<long long>(hashSizeMb()));
        } else if (option == 2) {
            setSkill(s.settings.strength, v);
        } else if (option == 3) {
            s.settings.strength.limitElo = true;
            setElo(s.settings.strength, v);
        } else {
            setVariety(s.settings.strength, v);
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
