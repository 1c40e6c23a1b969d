// The form of the options, on rows of every type made for the test: the
// option line with the value in force, a setting read and confirmed as its
// type wants it, refusals, and the name and value read out of "setoption";
// and the engine's own Threads refused by the system.
#include <gtest/gtest.h>

#include <string>

#include "search/pool.h"
#include "support/no_room.h"
#include "uci/option_table.h"
#include "uci/options.h"
#include "xboard/game_state.h"

using namespace kelvaris_test;

namespace {

// What the rows below set.
struct Held {
    // check is 0 or 1, spin the number itself and combo an index into kinds, so 2 prints as wild.
    int64_t check = 1, spin = 10, combo = 0;
    std::string text = "kelbook.pgn";
    int pressed = 0;
    bool refuse = false;  // the next setting is refused
} held;

const char* const kinds[] = {"classic", "extended", "wild", nullptr};
const char* const pair[] = {"on", "off", nullptr};

// Asked by every setter but Pair's before it stores anything. It clears the flag, so a refusal has
// to be armed again for each setting, and it prints the only line that should then appear.
bool refusing() {
    if (!held.refuse) return false;
    held.refuse = false;
    std::printf("info string refused\n");
    return true;
}

// Each row joins a type's form to functions that read and set held. A setter gets the value
// already converted and answers whether it took it; false holds back the confirmation.
const UciOption rows[] = {
    checkOption("Flag", [](const UciSession&) { return numberValue(held.check); },
                [](UciSession&, const OptionValue& v) {
                    if (refusing()) return false;
                    held.check = v.number;
                    return true;
                }),
    spinOption("Some Number", -5, 50, [](const UciSession&) { return numberValue(held.spin); },
               [](UciSession&, const OptionValue& v) {
                    if (refusing()) return false;
                    // Already brought into the row's range: "51" arrives as 50, and a negative
                    // number of 20 digits as -5.
                    held.spin = v.number;
                    return true;
                }),
    comboOption("Kind", kinds, [](const UciSession&) { return numberValue(held.combo); },
                [](UciSession&, const OptionValue& v) {
                    if (refusing()) return false;
                    // An index, whatever the case of the word sent: "Extended" arrives as 1.
                    held.combo = v.number;
                    return true;
                }),
    buttonOption("Press Me", [](UciSession&, const OptionValue&) {
                    if (refusing()) return false;
                    ++held.pressed;
                    return true;
                }),
    stringOption("File Name", [](const UciSession&) { return textValue(held.text.c_str()); },
                 [](UciSession&, const OptionValue& v) {
                    if (refusing()) return false;
                    held.text = v.text;
                    return true;
                }),
    comboOption("Pair", pair, [](const UciSession&) { return numberValue(0); },
                [](UciSession&, const OptionValue&) { return true; }),
};
// Indexes rows, and also the arrays now and value in the tests, so a row moved or added has to be
// followed in all of them.
enum { FLAG, SPIN, COMBO, BUTTON, TEXT, PAIR };

// Built at the first call and shared by the tests after it. The rows ignore it and work on held;
// setOption needs it for the engine's own options.
UciSession& session() {
    static UciSession u(testGame(), testBook(), testSettings());
    return u;
}

std::string printed(const UciOption& o) {
    testing::internal::CaptureStdout();
    printOption(o, session());
    return testing::internal::GetCapturedStdout();
}

std::string applied(const UciOption& o, const char* value) {
    testing::internal::CaptureStdout();
    applyOption(o, session(), value);
    return testing::internal::GetCapturedStdout();
}

}  // namespace

TEST(OptionTable, EachTypePrintsItsLineWithTheValueInForce) {
    held = Held{};
    EXPECT_EQ(printed(rows[FLAG]), "option name Flag type check default true\n");
    EXPECT_EQ(printed(rows[SPIN]), "option name Some Number type spin default 10 min -5 max 50\n");
    EXPECT_EQ(printed(rows[COMBO]), "option name Kind type combo default classic var classic var extended var wild\n");
    EXPECT_EQ(printed(rows[BUTTON]), "option name Press Me type button\n");
    EXPECT_EQ(printed(rows[TEXT]), "option name File Name type string default kelbook.pgn\n");
    held.text = "";
    EXPECT_EQ(printed(rows[TEXT]), "option name File Name type string default <empty>\n");
    // held is changed directly, past the setters: the "default" field has to follow the value in
    // force, -3 and wild here, not the one at the start.
    held.spin = -3;
    held.combo = 2;
    EXPECT_EQ(printed(rows[SPIN]), "option name Some Number type spin default -3 min -5 max 50\n");
    EXPECT_EQ(printed(rows[COMBO]), "option name Kind type combo default wild var classic var extended var wild\n");
}

struct ApplyCase {
    int row;
    const char* value;
    const char* output;
    int64_t number;    // what the row holds afterwards (check, spin, combo; presses for the button)
    const char* text;  // the string row's text afterwards
};

// The cases run in order on one held, and a refused value leaves what an earlier case set: "maybe"
// expects 1 because "TRUE" came before it, and "lots" expects the -5 of the saturated number.
// Moving a case changes what its neighbours should expect.
TEST(OptionTable, ValuesAreReadAsTheTypeWantsAndConfirmed) {
    const ApplyCase cases[] = {
        {FLAG, "false", "info string option Flag set to false\n", 0, nullptr},
        {FLAG, "TRUE", "info string option Flag set to true\n", 1, nullptr},
        {FLAG, "maybe", "info string option Flag wants true or false\n", 1, nullptr},
        {FLAG, "", "info string option Flag wants true or false\n", 1, nullptr},
        {SPIN, "42", "info string option Some Number set to 42\n", 42, nullptr},
        {SPIN, "-5", "info string option Some Number set to -5\n", -5, nullptr},
        {SPIN, "51", "info string option Some Number set to 50\n", 50, nullptr},
        {SPIN, "-99999999999999999999", "info string option Some Number set to -5\n", -5, nullptr},
        {SPIN, "4 2", "info string option Some Number wants a number\n", -5, nullptr},
        {SPIN, "lots", "info string option Some Number wants a number\n", -5, nullptr},
        {COMBO, "Extended", "info string option Kind set to extended\n", 1, nullptr},
        {COMBO, "wild", "info string option Kind set to wild\n", 2, nullptr},
        {COMBO, "tame", "info string option Kind wants classic, extended or wild\n", 2, nullptr},
        {PAIR, "", "info string option Pair wants on or off\n", 0, nullptr},
        {BUTTON, "", "info string option Press Me done\n", 1, nullptr},
        {BUTTON, "whatever", "info string option Press Me done\n", 2, nullptr},
        {TEXT, "my  book.pgn", "info string option File Name set to my  book.pgn\n", 0, "my  book.pgn"},
        {TEXT, "<empty>", "info string option File Name set to <empty>\n", 0, ""},
        {TEXT, "x.pgn", "info string option File Name set to x.pgn\n", 0, "x.pgn"},
        {TEXT, "", "info string option File Name set to <empty>\n", 0, ""},
    };
    held = Held{};
    for (const ApplyCase& c : cases) {
        const std::string what = std::string(rows[c.row].name) + " \"" + c.value + "\"";
        EXPECT_EQ(applied(rows[c.row], c.value), c.output) << what;
        const int64_t now[] = {held.check, held.spin, held.combo, held.pressed, 0, 0};
        if (c.row != TEXT && c.row != PAIR) {
            EXPECT_EQ(now[c.row], c.number) << what;
        }
        if (c.text) {
            EXPECT_EQ(held.text, c.text) << what;
        }
    }
}

TEST(OptionTable, ARefusedSettingIsExplainedAndNotConfirmed) {
    held = Held{};
    for (int row : {FLAG, SPIN, COMBO, BUTTON, TEXT}) {
        held.refuse = true;
        // Each value is valid for its type and would change held, so a setter that stored it in
        // spite of the refusal shows in the checks after the loop.
        const char* const value[] = {"false", "3", "wild", "", "other.pgn"};
        EXPECT_EQ(applied(rows[row], value[row]), "info string refused\n") << rows[row].name;
    }
    EXPECT_EQ(held.check, 1);
    EXPECT_EQ(held.spin, 10);
    EXPECT_EQ(held.combo, 0);
    EXPECT_EQ(held.pressed, 0);
    EXPECT_EQ(held.text, "kelbook.pgn");
}

TEST(OptionTable, TheRequestHoldsTheNameWordsAndTheValueAsSent) {
    struct Case {
        const char* args;
        const char* name;
        const char* value;
    };
    const Case cases[] = {
        {" name Threads value 4", "Threads", "4"},
        {" name  Move \t Overhead   value  30 ", "Move Overhead", "30"},
        {" name Clear Hash", "Clear Hash", ""},
        {" name Debug Log File value /tmp/a  b.log\r\n", "Debug Log File", "/tmp/a  b.log"},
        {" junk name Book value", "Book", ""},
        {" value 3 name Hash value 5", "Hash", "5"},
        {" name names name value value", "names name", "value"},
        {"", "", ""},
    };
    // The first "name" opens the name and the first "value" after it opens the value; later ones
    // are plain words, so " name names name value value" gives "names name" and "value". Blanks
    // within a name shrink to one, while those inside a value stay and only its ends are trimmed.
    for (const Case& c : cases) {
        const OptionRequest r = readOptionRequest(c.args);
        EXPECT_STREQ(r.name, c.name) << "\"" << c.args << "\"";
        EXPECT_STREQ(r.value, c.value) << "\"" << c.args << "\"";
    }
    // Overlong parts are cut, not overrun.
    const std::string longName = " name " + std::string(500, 'n') + " value " + std::string(500, 'v');
    // Each part keeps one byte of its buffer for the terminating zero, and "value" must still be
    // found behind a name that was cut. The 500 letters have to stay more than either buffer
    // holds, or nothing is cut.
    const OptionRequest r = readOptionRequest(longName.c_str());
    EXPECT_EQ(std::string(r.name), std::string(OptionRequest::NAME_SIZE - 1, 'n'));
    EXPECT_EQ(std::string(r.value), std::string(OptionRequest::VALUE_SIZE - 1, 'v'));
}

TEST(UciOptions, ThreadsTheSystemRefusesAreAnsweredAndTheCountKept) {
#if defined(KELVARIS_NO_ROOM)
    initEngineTables();
    // The pool has its two threads before the limit comes, so the 2 in the answer is the count
    // from before the request.
    ASSERT_EQ(setThreadCount(2), 2);
    std::string out;
    bool inForce = false;
    {
        NoRoomForThreads tight;
        // Copied out because tight ends with the block, which lifts the limit before the checks
        // run.
        inForce = tight.inForce;
        testing::internal::CaptureStdout();
        // Left out when the limit is not in force, since 64 threads might then really be started.
        if (inForce) setOption(session(), " name Threads value 64");
        out = testing::internal::GetCapturedStdout();
    }
    // Read before the pool goes back to one thread, which has to happen ahead of the skip below,
    // as that leaves the test.
    const int after = threadCount();
    setThreadCount(1);
    if (!inForce) GTEST_SKIP() << "the address space cannot be limited here";
    EXPECT_EQ(out, "info string Threads 64 cannot be had; the search keeps its 2\n");
    EXPECT_EQ(after, 2);
#else
    GTEST_SKIP() << "needs Linux's address-space limit, without a sanitizer";
#endif
}
