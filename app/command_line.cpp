/*
 * Turns the argument list into engine state in two stages. readCommandLine looks for the words
 * that only print something, then walks the rest from left to right and hands each known option to
 * applyOption, which writes into the session's settings or straight into the thread pool, the
 * tables and the log. For "-sd" it only records an index; applySetUp reads the words behind it
 * later, once a new game stands, because that game would overwrite the position. Nothing here ends
 * the program: a bad word costs one line on standard error, and reading goes on.
 */
#include "app/command_line.h"

#include <cstdarg>
#include <cstdio>
#include <cstring>

#include "platform/debug_log.h"
#include "platform/text.h"
#include "search/pool.h"
#include "search/tt.h"
#include "session/version.h"

namespace kelvaris {

// int64_t is long on some platforms and long long on others; the cast makes it match %lld on both.
static long long ll(int64_t v) { return static_cast<long long>(v); }

// One line on standard error, after the engine's name.
static void complain(const char* format, ...) {
    va_list args;
    va_start(args, format);
    std::fprintf(stderr, "kelvaris: ");
    std::vfprintf(stderr, format, args);
    std::fprintf(stderr, "\n");
    va_end(args);
}

void printVersion() { std::printf("%s\n", KELVARIS_NAME); }

// The limits come from the same constants and calls that applyOption clamps with, so text and
// behaviour agree. The eight arguments must keep the order of the eight %d in the text. The depth
// limit of "-sd" and the defaults of -threads and -hash are written out, and need an edit by hand
// if they change.
void printUsage() {
    const EloRange elo = eloRange();
    std::printf(
        "usage: kelvaris [option value]... [-sd [depth [fen]]]\n"
        "       kelvaris -h | --help | --version\n"
        "A chess engine for xboard/WinBoard (protocol 2) and UCI interfaces: it reads\n"
        "commands on standard input and answers on standard output; the first line\n"
        "\"uci\" chooses UCI, anything else xboard.\n"
        "\n"
        "  -threads N       search threads, 1 to %d (default 1)\n"
        "  -hash MB         megabytes of transposition tables, %d to %d (default 48)\n"
        "  -skill N         strength level, 0 to %d (default %d: full strength)\n"
        "  -elo N           play at a rating instead, %d to %d\n"
        "  -variety CP      in the first moves pick among moves this close to the best,\n"
        "                   0 to %d centipawns (default 0: always the best)\n"
        "  -search NAME     classic (default) or extended\n"
        "  -features NAME   what the engine announces to xboard: default (the plain\n"
        "                   feature line) or full (ping, analysis, threads, memory,\n"
        "                   Chess960, the engine's settings in xboard's dialog)\n"
        "  -book FILE       the PGN file the book is learnt from (default kelbook.pgn\n"
        "                   in the working directory)\n"
        "  -log FILE        append every line read (\">> \") and written (\"<< \") to FILE\n"
        "  -sd [depth [fen]]  no clock; the depth limit for every game (1 to 63); a\n"
        "                   position to start from, in force mode without the book\n"
        "  -h, --help       print this text and exit\n"
        "  --version        print the name and version and exit\n"
        "\n"
        "An option that is unknown, lacks its value or has one out of range is reported\n"
        "in one line on standard error, and the engine starts without it or with the\n"
        "nearest value. \"man kelvaris\" tells the rest.\n",
        maxThreadCount(), MIN_HASH_MB, MAX_HASH_MB, FULL_SKILL, FULL_SKILL, elo.min, elo.max, MAX_VARIETY);
}

// The value of a number option: the number given, brought into lo..hi, or
// current when there is no number; anything but a number in range is said.
static int64_t numberValue(const char* option, const char* value, int64_t lo, int64_t hi, int64_t current) {
    int64_t v;
    if (!value) {
        complain("%s needs a number from %lld to %lld; %lld is used", option, ll(lo), ll(hi), ll(current));
        // current goes back as it is, without a check against lo and hi, so callers pass a value
        // that is already in force or valid.
        return current;
    }
    if (!readInt64(value, &v)) {
        complain("%s %s is no number from %lld to %lld; %lld is used", option, value, ll(lo), ll(hi), ll(current));
        return current;
    }
    // With 0 to 100 as the range, "-5" gives 0 and "250" gives 100; the message shows the text as
    // typed beside the number used.
    if (v < lo || v > hi) {
        const int64_t used = v < lo ? lo : hi;
        complain("%s %s is out of range %lld to %lld; %lld is used", option, value, ll(lo), ll(hi), ll(used));
        return used;
    }
    return v;
}

// A word that may stand in the place of an option: a dash and a letter.
static bool optionLike(const char* a) { return a[0] == '-' && ((a[1] >= 'a' && a[1] <= 'z') || a[1] == '-'); }

// The ids index optionNames, so both lists must keep the same order; a new option needs an entry
// in each and a case in applyOption.
enum OptionId { OPT_THREADS, OPT_HASH, OPT_SKILL, OPT_ELO, OPT_VARIETY, OPT_SEARCH, OPT_FEATURES, OPT_BOOK, OPT_LOG };
static const char* const optionNames[] = {"-threads", "-hash",     "-skill", "-elo", "-variety",
                                          "-search",  "-features", "-book",  "-log"};
constexpr int OPTION_COUNT = sizeof(optionNames) / sizeof(optionNames[0]);

// Only a whole, exact match counts: "-hash=64" is no known option. The -1 doubles as the test for
// "not an option" in the loops below.
static int optionId(const char* a) {
    for (int i = 0; i < OPTION_COUNT; i++)
        if (!std::strcmp(a, optionNames[i])) return i;
    return -1;
}

// Compares three characters only, so any word beginning with "-sd" counts as the set-up.
static bool isSetUp(const char* a) { return std::strncmp(a, "-sd", 3) == 0; }
static bool isStandAlone(const char* a) {
    return !std::strcmp(a, "-h") || !std::strcmp(a, "--help") || !std::strcmp(a, "--version");
}

// Carries out one option with its value (null when the command line ended).
static void applyOption(XboardSession& s, int id, const char* value) {
    Strength& strength = s.settings.strength;
    const char* name = optionNames[id];
    switch (id) {
        case OPT_THREADS: {
            const int wanted = static_cast<int>(numberValue(name, value, 1, maxThreadCount(), threadCount()));
            // A number in range can still be refused, so the result is compared with the wish and
            // the message reports the count really running.
            if (setThreadCount(wanted) != wanted)
                complain("-threads %d: that many threads cannot be had; %d", wanted, threadCount());
            break;
        }
        case OPT_HASH: {
            const int64_t mb = numberValue(name, value, MIN_HASH_MB, MAX_HASH_MB, hashSizeMb());
            // The size already in force is left alone, which also covers a missing or unreadable
            // value, since numberValue then returns the current size.
            if (mb != hashSizeMb() && !setHashSize(mb))
                complain("-hash %lld: that much memory cannot be had; %lld MB", ll(mb), ll(hashSizeMb()));
            break;
        }
        case OPT_SKILL:
            setSkill(strength, numberValue(name, value, 0, FULL_SKILL, strength.skill));
            break;
        case OPT_ELO: {
            const EloRange r = eloRange();
            strength.limitElo = true;
            // A rating of 0 means none has been set, so the top of the range serves as the
            // fallback instead.
            setElo(strength, numberValue(name, value, r.min, r.max, strength.elo ? strength.elo : r.max));
            break;
        }
        case OPT_VARIETY:
            setVariety(strength, numberValue(name, value, 0, MAX_VARIETY, strength.variety));
            break;
        case OPT_SEARCH:
            // The null test comes first, so readProfile gets real text; in the message a phrase
            // takes the place of the missing word, as %s must not be given null.
            if (!value || !readProfile(value, &s.settings.search))
                complain("-search %s is neither classic nor extended; %s is used", value ? value : "needs a name:",
                         profileName(s.settings.search));
            break;
        case OPT_FEATURES:
            if (value && !std::strcmp(value, "full"))
                s.fullFeatures = true;
            else if (value && !std::strcmp(value, "default"))
                s.fullFeatures = false;
            else
                complain("-features %s is neither default nor full; %s is used", value ? value : "needs a name:",
                         s.fullFeatures ? "full" : "default");
            break;
        case OPT_BOOK:
            // Refusing a length equal to the buffer size keeps one byte for the closing zero,
            // which the strcpy below relies on. A refused name leaves the earlier file name in
            // place.
            if (!value || !value[0] || std::strlen(value) >= sizeof(s.settings.bookFile))
                complain("-book needs the name of a PGN file (shorter than %d characters); %s is used",
                         static_cast<int>(sizeof(s.settings.bookFile)), s.settings.bookFile);
            else
                std::strcpy(s.settings.bookFile, value);
            break;
        case OPT_LOG:
            if (!value || !setDebugLog(value))
                complain("-log %s cannot be written; no log is kept", value ? value : "needs a file name:");
            break;
    }
}

CommandLine readCommandLine(XboardSession& s, int argc, char** argv) {
    CommandLine c;
    c.argc = argc;
    c.argv = argv;
    // This pass looks at every word, even one standing as another option's value: "-book --help"
    // prints the help.
    for (int i = 1; i < argc; i++) {
        if (isStandAlone(argv[i])) {
            if (std::strcmp(argv[i], "--version") == 0)
                c.version = true;
            else
                c.help = true;
        }
    }
    // Leaves before any option is applied, so asking for help changes no threads, tables or log.
    if (c.help || c.version) return c;
    int i = 1;
    while (i < argc) {
        const char* a = argv[i];
        const int id = optionId(a);
        if (id >= 0) {
            // A value that looks like the next option is no value: the
            // option is said to lack one, and the next one still counts.
            const char* value = i + 1 < argc && !(optionLike(argv[i + 1]) && optionId(argv[i + 1]) >= 0) ? argv[i + 1] : nullptr;
            applyOption(s, id, value);
            // In "-threads -hash 64" the first option has no value and moves on by one, so -hash
            // is still read with its 64.
            i += value ? 2 : 1;
            continue;
        }
        if (isSetUp(a)) {
            // The depth and the position, when they stand there; a FEN never
            // begins with a dash.
            c.setUp = i++;
            // Skips at most two words, so a FEN must arrive as a single quoted argument. A second
            // "-sd" stops the skipping and replaces the recorded index: the last one wins.
            for (int k = 0; k < 2 && i < argc && !(optionLike(argv[i]) && (optionId(argv[i]) >= 0 || isSetUp(argv[i]))); k++)
                i++;
            continue;
        }
        // Unknown: it and what follows it up to the next option are left out.
        int j = i + 1;
        while (j < argc && optionId(argv[j]) < 0 && !isSetUp(argv[j])) j++;
        // For "-foo 1 2 -hash 64" j stops at -hash and j - i - 1 counts 2 arguments. Another
        // unknown option in between is counted and dropped as well.
        if (j == i + 1)
            complain("unknown option %s ignored (kelvaris --help lists the options)", a);
        else
            complain("unknown option %s ignored with the %d argument%s after it (kelvaris --help lists the options)",
                     a, j - i - 1, j - i - 1 == 1 ? "" : "s");
        i = j;
    }
    return c;
}

void applySetUp(XboardSession& s, const CommandLine& c) {
    // Index 0 is the program's own name, so it can stand for "no -sd".
    if (!c.setUp) return;
    const int i = c.setUp;
    // No test for a further "-sd" is needed here: the recorded index is the last one, so neither
    // word behind it can be another.
    const bool hasDepth = i + 1 < c.argc && !(optionLike(c.argv[i + 1]) && optionId(c.argv[i + 1]) >= 0);
    // A position is taken only as the second word; without a depth before it, it would be read as
    // the depth.
    const bool hasFen = hasDepth && i + 2 < c.argc && !(optionLike(c.argv[i + 2]) && optionId(c.argv[i + 2]) >= 0);
    s.ttime = 99999999;
    if (hasDepth) {
        int depth;
        // The depth holds for every game of the process: "new" keeps it.
        if (!scanInt(c.argv[i + 1], &depth)) {
            // Text that is no number changes neither limit, while a number out of range is
            // clamped: "-sd 0" searches to depth 1.
            complain("-sd %s is no depth from 1 to %d; %d is used", c.argv[i + 1], MAX_SEARCH_DEPTH, s.sd);
        } else {
            if (depth < 1 || depth > MAX_SEARCH_DEPTH) {
                const int used = depth < 1 ? 1 : MAX_SEARCH_DEPTH;
                complain("-sd %s is out of range 1 to %d; %d is used", c.argv[i + 1], MAX_SEARCH_DEPTH, used);
                depth = used;
            }
            s.sd = s.newGameSd = depth;
        }
    }
    if (hasFen) {
        // Set before the position is parsed, so a refused FEN leaves this changed too, while the
        // book is switched off only for an accepted one.
        s.engine = -1;
        if (_parse_fen(s.game.pos, c.argv[i + 2]) == FEN_OK)
            s.game.book.book = 0;
        else
            std::fprintf(stderr, "Illegal position: %s\n", c.argv[i + 2]);
    }
}

}  // namespace kelvaris
