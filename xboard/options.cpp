/*
 * Keeps one table of settings, each row giving a name, a type, a range or list of choices, a
 * getter and a setter, and runs both directions of xboard's option traffic from it. Announcing
 * walks the table and prints each row with the value its getter returns. Setting splits the
 * incoming text into name and value, finds the row by name, converts the value according to the
 * row's type and hands it to the row's setter. A setting added to the table is therefore announced
 * and settable without further code, as long as its type is one that both switches handle.
 */
#include "xboard/options.h"

#include <cstdio>
#include <cstring>

#include "platform/debug_log.h"
#include "platform/text.h"
#include "session/setting_rows.h"
#include "session/version.h"

namespace kelvaris {

namespace {

using Row = OptionRow<XboardSession>;
using S = XboardSession;
using V = const OptionValue&;

bool setBookFile(S& s, V v) {
    // The comparison is >= because the terminating zero needs a place too; the strcpy below relies
    // on this check.
    if (std::strlen(v.text) >= sizeof(s.settings.bookFile)) {
        printError("file name too long", "option Book File");
        return false;
    }
    // An empty value selects the default book name instead of storing an empty one.
    std::strcpy(s.settings.bookFile, v.text[0] ? v.text : "kelbook.pgn");
    return true;
}

bool setLog(S&, V v) {
    if (setDebugLog(v.text)) return true;
    printError("cannot write the file", "option Debug Log File");
    return false;
}

// Every setting, in the order the dialog shows them. The strings are file names.
const Row* rows(int* count) {
    // Static, so the pointer handed out stays valid after the return and the rows are built only
    // once.
    static const Row table[] = {
        skillRow<S>("Skill Level"),
        limitStrengthRow<S>("Limit Strength"),
        eloRow<S>("Elo"),
        varietyRow<S>("Variety"),
        searchRow<S>("Search"),
        {"MultiPV", OPTION_SPIN, 1, MAX_XBOARD_MULTIPV, nullptr, [](const S& s) { return numberValue(s.multiPv); },
         [](S& s, V v) { s.multiPv = static_cast<int>(v.number); return true; }},
        {"Book File", OPTION_STRING, 0, 0, nullptr, [](const S& s) { return textValue(s.settings.bookFile); },
         setBookFile},
        {"Debug Log File", OPTION_STRING, 0, 0, nullptr, [](const S&) { return textValue(debugLogPath()); }, setLog},
        clearHashRow<S>("Clear Hash"),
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
        switch (r[i].type) {
            case OPTION_SPIN:
                std::printf("-spin %lld %lld %lld", static_cast<long long>(r[i].get(s).number),
                            static_cast<long long>(r[i].min), static_cast<long long>(r[i].max));
                break;
            case OPTION_CHECK:
                std::printf("-check %d", r[i].get(s).number ? 1 : 0);
                break;
            case OPTION_COMBO: {
                // The choice in force is marked with a star.
                const int64_t now = r[i].get(s).number;
                std::printf("-combo");
                // The list of choices ends with a null pointer. With choices A, B, C and the
                // second in force this prints "-combo A /// *B /// C".
                for (int k = 0; r[i].choices[k]; k++)
                    std::printf("%s %s%s", k ? " ///" : "", k == now ? "*" : "", r[i].choices[k]);
                break;
            }
            case OPTION_STRING:
                // Announced as a file, not as plain text, which fits only while every string row
                // in the table holds a file name.
                std::printf("-file %s", r[i].get(s).text);
                break;
            case OPTION_BUTTON:
                std::printf("-button");
                break;
        }
        std::printf("\"\n");
    }
}

void setXboardOption(XboardSession& s, const char* text) {
    // "NAME=VALUE", or a bare "NAME" for a button; the value runs to the line end.
    char name[128], value[BOOK_FILE_SIZE];
    // The first '=' separates name from value, so a file name may itself contain '='.
    const char* eq = std::strchr(text, '=');
    const char* end = text + std::strcspn(text, "\r\n");
    while (end > text && isBlank(end[-1])) end--;
    const char* nameEnd = eq && eq < end ? eq : end;
    while (nameEnd > text && isBlank(nameEnd[-1])) nameEnd--;
    const size_t nameLength = static_cast<size_t>(nameEnd - text);
    // For "MultiPV=4" and a line end, eq is at 7 and end at 9: the name has 7 characters and the
    // value 9 - 7 - 1 = 1. Blanks right after the '=' stay in the value.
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
    OptionValue v = textValue(value);
    switch (row.type) {
        case OPTION_SPIN:
        case OPTION_CHECK:
            if (!readInt64(value, &v.number)) {
                printError("the option wants a number", text);
                return;
            }
            // A number out of range is moved to the nearer limit, not refused: "MultiPV=0" sets 1.
            v.number = v.number < row.min ? row.min : (v.number > row.max ? row.max : v.number);
            break;
        case OPTION_COMBO:
            // The number becomes the index of the matching choice, the same numbering the
            // announcement compares with to place its star.
            v.number = 0;
            while (row.choices[v.number] && !sameName(value, row.choices[v.number])) v.number++;
            if (!row.choices[v.number]) {
                printError("no such choice", text);
                return;
            }
            break;
        case OPTION_STRING:
        case OPTION_BUTTON:
            break;
    }
    row.set(s, v);
}

}  // namespace kelvaris
