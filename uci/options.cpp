/*
 * Holds the table of UCI options and the setters that can refuse a value. answerUci prints the
 * rows and setOption searches them by name, both through optionRows, so a new row is listed and
 * settable at once. Some rows read and write the session directly, while Threads, Hash and the
 * debug log go through calls that take no session. A setter that fails prints its reason and
 * returns false, which keeps applyOption from confirming the setting.
 */
#include "uci/options.h"

#include <cstdio>
#include <cstring>

#include "platform/debug_log.h"
#include "platform/text.h"
#include "search/pool.h"
#include "search/tt.h"
#include "session/setting_rows.h"
#include "session/version.h"
#include "uci/option_table.h"

namespace kelvaris {

// Setters of the threads and the tables, which may be refused.
static bool setThreads(int64_t n) {
    // applyOption has already brought n into 1 to maxThreadCount(). The count returned is taken as
    // the one now running, so any number other than n is a refusal, reported with the count that
    // stays.
    const int running = setThreadCount(static_cast<int>(n));
    if (running == n) return true;
    std::printf("info string Threads %lld cannot be had; the search keeps its %d\n", static_cast<long long>(n), running);
    return false;
}

// The book is learnt again at once from the file named (an empty name is
// the working directory's kelbook.pgn), and a new game begins with it.
static bool setBookFile(UciSession& u, const char* name) {
    // Tested before anything is touched, so a refusal leaves path, book and game as they were; >=
    // keeps room for the terminator.
    if (std::strlen(name) >= sizeof(u.settings.bookFile)) {
        std::printf("info string BookFile: the name is too long; the book stays as it was\n");
        return false;
    }
    // The order matters: the path is stored first because the book is read from it, and newGame
    // comes last so that the new game starts from the book just learnt.
    std::strcpy(u.settings.bookFile, name[0] ? name : "kelbook.pgn");
    _readbook(u.book, u.game.pos, u.game.ordering, u.settings.bookFile);
    newGame(u.game, u.book);
    return true;
}

static bool setLogFile(const char* name) {
    // After a failure debugLogPath() tells which message fits: an empty path means that no log is
    // open.
    if (setDebugLog(name)) return true;
    std::printf("info string Debug Log File %s cannot be written; %s\n", name,
                debugLogPath()[0] ? "the log goes on where it was" : "no log is kept");
    return false;
}

static bool setHash(int64_t mb) {
    if (setHashSize(mb)) return true;
    std::printf("info string Hash %lld MB cannot be had; the tables keep their %lld MB\n", static_cast<long long>(mb),
                static_cast<long long>(hashSizeMb()));
    return false;
}

// Every option, in the order "uci" lists them: one row each.
static const UciOption* optionRows(int* count) {
    using S = UciSession;
    using V = const OptionValue&;
    // Built once, on the first call, so the bound from maxThreadCount() is fixed from then on,
    // while the values are fetched through get each time. The lambdas capture nothing, as they
    // must to become the plain function pointers a row holds. The casts to int rely on
    // applyOption, which passes 0 or 1 for a check and a clamped number for a spin.
    static const UciOption rows[] = {
        checkOption("Ponder", [](const S& u) { return numberValue(u.options.ponder); },
                    [](S& u, V v) { u.options.ponder = static_cast<int>(v.number); return true; }),
        checkOption("OwnBook", [](const S& u) { return numberValue(u.options.ownBook); },
                    [](S& u, V v) { u.options.ownBook = static_cast<int>(v.number); return true; }),
        spinOption("Move Overhead", 0, MAX_OVERHEAD, [](const S& u) { return numberValue(u.options.moveOverhead); },
                   [](S& u, V v) { u.options.moveOverhead = static_cast<int>(v.number); return true; }),
        spinOption("Threads", 1, maxThreadCount(), [](const S&) { return numberValue(threadCount()); },
                   [](S&, V v) { return setThreads(v.number); }),
        spinOption("Hash", MIN_HASH_MB, MAX_HASH_MB, [](const S&) { return numberValue(hashSizeMb()); },
                   [](S&, V v) { return setHash(v.number); }),
        clearHashRow<S>("Clear Hash"),
        spinOption("MultiPV", 1, MAX_UCI_MULTIPV, [](const S& u) { return numberValue(u.options.multiPv); },
                   [](S& u, V v) { u.options.multiPv = static_cast<int>(v.number); return true; }),
        checkOption("UCI_AnalyseMode", [](const S& u) { return numberValue(u.options.analyseMode); },
                    [](S& u, V v) { u.options.analyseMode = static_cast<int>(v.number); return true; }),
        checkOption("UCI_Chess960", [](const S& u) { return numberValue(u.options.chess960); },
                    [](S& u, V v) { u.options.chess960 = static_cast<int>(v.number); return true; }),
        checkOption("UCI_ShowWDL", [](const S& u) { return numberValue(u.options.showWdl); },
                    [](S& u, V v) { u.options.showWdl = static_cast<int>(v.number); return true; }),
        limitStrengthRow<S>("UCI_LimitStrength"),
        eloRow<S>("UCI_Elo"),
        skillRow<S>("Skill Level"),
        varietyRow<S>("Variety"),
        searchRow<S>("Search"),
        stringOption("BookFile", [](const S& u) { return textValue(u.settings.bookFile); },
                     [](S& u, V v) { return setBookFile(u, v.text); }),
        stringOption("Debug Log File", [](const S&) { return textValue(debugLogPath()); },
                     [](S&, V v) { return setLogFile(v.text); }),
    };
    *count = sizeof(rows) / sizeof(rows[0]);
    // The array is static, so the pointer stays valid after the return.
    return rows;
}

// Also called while a search runs, when "uci" arrives then, so it must only read the session. The
// defaults are the values in force: after MultiPV is set to 3, a second "uci" lists default 3.
void answerUci(const UciSession& u) {
    std::printf("id name %s\n", KELVARIS_NAME);
    std::printf("id author the kelvaris developers\n");
    int n;
    const UciOption* rows = optionRows(&n);
    for (int i = 0; i < n; i++) printOption(rows[i], u);
    std::printf("uciok\n");
}

// A "setoption" that arrives during a search stays in the input until uciLoop reads it after the
// move, so threads and tables are not changed under that search.
void setOption(UciSession& u, const char* args) {
    const OptionRequest r = readOptionRequest(args);
    int n;
    const UciOption* rows = optionRows(&n);
    for (int i = 0; i < n; i++) {
        // The first row that matches wins, so names must differ by more than case.
        if (sameName(r.name, rows[i].name)) {
            applyOption(rows[i], u, r.value);
            return;
        }
    }
    // A line without the word "name" ends here too: "setoption Hash value 64" leaves r.name empty,
    // and no row is changed.
    std::printf("info string no option %s\n", r.name);
}

}  // namespace kelvaris
