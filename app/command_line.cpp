#include "app/command_line.h"

#include <cstdio>
#include <cstring>

#include "platform/text.h"

namespace kelvaris {

void applyCommandLine(XboardSession& s, int argc, char** argv) {
    if (argc < 2 || std::strncmp(argv[1], "-sd", 3) != 0) return;
    s.ttime = 99999999;
    if (argc > 2) scanInt(argv[2], &s.sd);
    if (argc > 3) {
        s.engine = -1;
        if (_parse_fen(s.game.pos, argv[3]) == FEN_OK)
            s.game.book.book = 0;
        else
            std::fprintf(stderr, "Illegal position: %s\n", argv[3]);
    }
}

}  // namespace kelvaris
