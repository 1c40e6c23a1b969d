#include "xboard/options.h"

#include <cstdio>
#include <cstring>

#include "platform/debug_log.h"
#include "platform/text.h"
#include "search/tt.h"
#include "session/version.h"

namespace kelvaris {

namespace {

enum Kind { SPIN, CHECK, COMBO, FILE_NAME, BUTTON };

struct Row {
    const char* name;
    Kind kind;
    int min, max;                // a spin's range
    const char* const* choices;  // a combo's words, ending with nullptr
    // The value in force: a number (a spin's, a check's 0 or 1, a combo's
    // index) or a file name.
    int64_t (*number)(const XboardSession&);
    const char* (*text)(const XboardSession&);
    // Applies a value already in the row's range (or its text); false when
    // refused, having said why.
    bool (*set)(XboardSession&, int64_t, const char*);
};

const char* const searchNames[] = {"classic", "extended", nullptr};

bool setBookFile(XboardSession& s, int64_t, const char* name) {
    if (std::strlen(name) >= sizeof(s.settings.bookFile)) {
        printError("file name too long", "option Book File");
        return false;
    }
    std::strcpy(s.settings.bookFile, name[0] ? name : "kelbook.pgn");
    return true;
}

bool setLog(XboardSession&, int64_t, const char* name) {
    if (setDebugLog(name)) return true;
    printError("cannot write the file", "option Debug Log File");
    return false;
}

// Every setting, in the order the dialog shows them.
const Row* rows(int* count) {
    using S = XboardSession;
    static const Row table[] = {
        {"Skill Level", SPIN, 0, FULL_SKILL, nullptr, [](const S& s) -> int64_t { return s.settings.strength.skill; },
         nullptr, [](S& s, int64_t v, const char*) { setSkill(s.settings.strength, v); return true; }},
        {"Limit Strength", CHECK, 0, 1, nullptr,
         [](const S& s) -> int64_t { return s.settings.strength.limitElo ? 1 : 0; }, nullptr,
         [](S& s, int64_t v, const char*) { s.settings.strength.limitElo = v != 0; return true; }},
        {"Elo", SPIN, eloRange().min, eloRange().max, nullptr,
         [](const S& s) -> int64_t { return s.settings.strength.elo ? s.settings.strength.elo : eloRange().max; },
         nullptr, [](S& s, int64_t v, const char*) { setElo(s.settings.strength, v); return true; }},
        {"Variety", SPIN, 0, MAX_VARIETY, nullptr, [](const S& s) -> int64_t { return s.settings.strength.variety; },
         nullptr, [](S& s, int64_t v, const char*) { setVariety(s.settings.strength, v); return true; }},
        {"Search", COMBO, 0, 1, searchNames, [](const S& s) -> int64_t { return static_cast<int>(s.settings.search); },
         nullptr,
         [](S& s, int64_t v, const char*) {
             s.settings.search = v ? SearchProfile::Extended : SearchProfile::Classic;
             return true;
         }},
        {"MultiPV", SPIN, 1, MAX_XBOARD_MULTIPV, nullptr, [](const S& s) -> int64_t { return s.multiPv; }, nullptr,
         [](S& s, int64_t v, const char*) { s.multiPv = static_cast<int>(v); return true; }},
        {"Book File", FILE_NAME, 0, 0, nullptr, nullptr, [](const S& s) { return static_cast<const char*>(s.settings.bookFile); },
         setBookFile},
        {"Debug Log File", FILE_NAME, 0, 0, nullptr, nullptr, [](const S&) { return debugLogPath(); }, setLog},
        {"Clear Hash", BUTTON, 0, 0, nullptr, nullptr, nullptr, [](S&, int64_t, const char*) { clearTables(); return true; }},
    };
    *count = sizeof(table) / sizeof(table[0]);
    return table;
}

}  // namespace

void announceFeatures(const XboardSession& s) {
    // done=0 first: xboard waits for done=1 however long the list takes.
    std::printf("feature done=0\n");
    std::printf("feature ping=1 setboard=1 analyze=1 smp=1 memory=1 colors=0 sigint=0 nps=0 reuse=1 "
                "variants=\"normal,fischerandom\" myname=\"%s\"\n",
                KELVARIS_NAME);
    announceOptions(s);
    std::printf("feature done=1\n");
}

void announceOptions(const XboardSession& s) {
    int n;
    const Row* r = rows(&n);
    for (int i = 0; i < n; i++) {
        std::printf("feature option=\"%s ", r[i].name);
        switch (r[i].kind) {
            case SPIN:
                std::printf("-spin %lld %d %d", static_cast<long long>(r[i].number(s)), r[i].min, r[i].max);
                break;
            case CHECK:
                std::printf("-check %d", r[i].number(s) ? 1 : 0);
                break;
            case COMBO: {
                // The choice in force is marked with a star.
                const int64_t now = r[i].number(s);
                std::printf("-combo");
                for (int k = 0; r[i].choices[k]; k++)
                    std::printf("%s %s%s", k ? " ///" : "", k == now ? "*" : "", r[i].choices[k]);
                break;
            }
            case FILE_NAME:
                std::printf("-file %s", r[i].text(s));
                break;
            case BUTTON:
                std::printf("-button");
                break;
        }
        std::printf("\"\n");
    }
}

void setXboardOption(XboardSession& s, const char* text) {
    // "NAME=VALUE", or a bare "NAME" for a button; the value runs to the line end.
    char name[128], value[BOOK_FILE_SIZE];
    const char* eq = std::strchr(text, '=');
    const char* end = text + std::strcspn(text, "\r\n");
    while (end > text && isBlank(end[-1])) end--;
    const char* nameEnd = eq && eq < end ? eq : end;
    while (nameEnd > text && isBlank(nameEnd[-1])) nameEnd--;
    const size_t nameLength = static_cast<size_t>(nameEnd - text);
    const size_t valueLength = eq && eq < end ? static_cast<size_t>(end - eq - 1) : 0;
    if (nameLength >= sizeof(name) || valueLength >= sizeof(value)) {
        printError("option too long", "option");
        return;
    }
    std::memcpy(name, text, nameLength);
    name[nameLength] = 0;
    if (valueLength) std::memcpy(value, eq + 1, valueLength);
    value[valueLength] = 0;

    int n;
    const Row* r = rows(&n);
    int i = 0;
    while (i < n && !sameName(name, r[i].name)) i++;
    if (i == n) {
        printError("no such option", text);
        return;
    }
    const Row& row = r[i];
    int64_t number = 0;
    switch (row.kind) {
        case SPIN:
        case CHECK:
            if (!readInt64(value, &number)) {
                printError("the option wants a number", text);
                return;
            }
            number = number < row.min ? row.min : (number > row.max ? row.max : number);
            break;
        case COMBO:
            while (row.choices[number] && !sameName(value, row.choices[number])) number++;
            if (!row.choices[number]) {
                printError("no such choice", text);
                return;
            }
            break;
        case FILE_NAME:
        case BUTTON:
            break;
    }
    row.set(s, number, value);
}

}  // namespace kelvaris
