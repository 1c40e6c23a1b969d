// The command line as a person and a GUI meet it: the usage text and the
// version, one line on standard error for each option the engine cannot
// take as given (and the engine started all the same, with the value it
// names), the book file and the log.
#include <gtest/gtest.h>

#include <fstream>
#include <regex>
#include <sstream>
#include <string>
#include <vector>

#include "e2e/frontend_session.h"
#include "e2e/uci_session.h"

using kelvaris_test::EnginePipe;
using kelvaris_test::engineArgv;
using kelvaris_test::REPLY_MS;
using kelvaris_test::Session;
using kelvaris_test::TempDir;
using Lines = std::vector<std::string>;

namespace {

bool contains(const Lines& lines, const std::string& line) {
    for (const auto& l : lines)
        if (l == line) return true;
    return false;
}

// Everything the engine printed on both streams before it exited by itself.
struct Exited {
    int status = -1;
    Lines out, err;
};
Exited runAlone(const std::vector<std::string>& args) {
    TempDir dir;
    EnginePipe e(engineArgv(args), dir.path());
    Exited r;
    r.status = e.waitExit(REPLY_MS);
    for (std::string l; e.readLine(100, l);) r.out.push_back(l);
    for (std::string l; e.readStderrLine(100, l);) r.err.push_back(l);
    return r;
}

TEST(CommandLine, HelpAndVersionAnswerAndExit) {
    for (const char* help : {"-h", "--help"}) {
        const Exited r = runAlone({"-threads", "2", help});
        EXPECT_EQ(r.status, 0) << help;
        ASSERT_FALSE(r.out.empty()) << help;
        EXPECT_EQ(r.out[0].rfind("usage: kelvaris ", 0), 0u) << r.out[0];
        std::string text;
        for (const auto& l : r.out) text += l + "\n";
        for (const char* option : {"-threads", "-hash", "-skill", "-elo", "-variety", "-search", "-features", "-book",
                                   "-log", "-sd", "--version"})
            EXPECT_NE(text.find(std::string("  ") + option + " "), std::string::npos) << option << " in\n" << text;
        EXPECT_TRUE(r.err.empty());
    }
    // The same name the engine gives itself in either protocol.
    Session xb;
    const Lines feature = xb.ask("xboard");
    std::smatch m;
    ASSERT_FALSE(feature.empty());
    ASSERT_TRUE(std::regex_search(feature[0], m, std::regex("myname=\"([^\"]+)\"")));
    const Exited v = runAlone({"--version"});
    EXPECT_EQ(v.status, 0);
    EXPECT_EQ(v.out, Lines{m[1].str()});
}

struct BadArgument {
    std::vector<std::string> args;
    std::string complaint;  // the one line on standard error
    std::string option;     // "Name=value" as the UCI option lines then show it; empty: none to look at
};

const std::string MAX_HASH = sizeof(void*) == 8 ? "65536" : "1024";

const BadArgument kBad[] = {
    {{"-threads", "0"}, "kelvaris: -threads 0 is out of range 1 to 64; 1 is used", "Threads=1"},
    {{"-skill", "25"}, "kelvaris: -skill 25 is out of range 0 to 20; 20 is used", "Skill Level=20"},
    {{"-skill", "x", "-variety", "10"}, "kelvaris: -skill x is no number from 0 to 20; 20 is used", "Variety=10"},
    {{"-elo", "900"}, "kelvaris: -elo 900 is out of range 1420 to 2240; 1420 is used", "UCI_Elo=1420"},
    {{"-variety", "-5"}, "kelvaris: -variety -5 is out of range 0 to 100; 0 is used", "Variety=0"},
    {{"-hash"}, "kelvaris: -hash needs a number from 1 to " + MAX_HASH + "; 48 is used", "Hash=48"},
    {{"-hash", "-skill", "4"}, "kelvaris: -hash needs a number from 1 to " + MAX_HASH + "; 48 is used", "Skill Level=4"},
    {{"-search", "fastest"}, "kelvaris: -search fastest is neither classic nor extended; classic is used", "Search=classic"},
    {{"-features", "all"}, "kelvaris: -features all is neither default nor full; default is used", ""},
    {{"-foo"}, "kelvaris: unknown option -foo ignored (kelvaris --help lists the options)", ""},
    {{"-thread", "4", "-skill", "3"},
     "kelvaris: unknown option -thread ignored with the 1 argument after it (kelvaris --help lists the options)",
     "Skill Level=3"},
    {{"-book"}, "kelvaris: -book needs the name of a PGN file (shorter than 1024 characters); kelbook.pgn is used",
     "BookFile=kelbook.pgn"},
    {{"-log", "no/such/folder/log.txt"}, "kelvaris: -log no/such/folder/log.txt cannot be written; no log is kept",
     "Debug Log File=<empty>"},
    {{"-sd", "99"}, "kelvaris: -sd 99 is out of range 1 to 63; 63 is used", ""},
};

TEST(CommandLine, EachFaultIsOneLineAndTheEngineStartsWithTheValueNamed) {
    for (const BadArgument& c : kBad) {
        std::string what;
        for (const auto& a : c.args) what += a + " ";
        uci_session::Uci e("", c.args);
        const Lines err = e.pipe->drainStderrFor(200);
        EXPECT_EQ(err, Lines{c.complaint}) << what;
        if (c.option.empty()) continue;
        bool seen = false;
        const std::regex option("^option name (.+) type [a-z]+ default (.+?)( min .*| var .*)?$");
        for (const auto& l : e.handshake) {
            std::smatch m;
            if (std::regex_match(l, m, option) && m[1].str() + "=" + m[2].str() == c.option) seen = true;
        }
        EXPECT_TRUE(seen) << what << ": no option line for " << c.option;
    }
    // Out of range, the depth is the deepest the search can go; xboard
    // mode, since -sd is its option.
    Session s({"-sd", "99"});
    EXPECT_EQ(s.exchange({"xboard"}).size(), 1u);
}

// -book: the book is learnt from the file named, in both protocols, at
// start-up and on every "new".
TEST(CommandLine, BookFileIsLearntFrom) {
    TempDir books;
    books.write("mine.pgn", "[White \"Kelvaris\"]\n[Black \"Someone\"]\n\n1.a3 e5 *\n");
    const std::string file = books.path() + "/mine.pgn";
    Session s({"-book", file});
    // A book move needs no search: it comes before the exchange's marker.
    EXPECT_TRUE(contains(s.exchange({"xboard", "new", "go"}), "move a2a3"));
    s.exchange({"new", "force", "a2a4", "new"});
    EXPECT_TRUE(contains(s.exchange({"go"}), "move a2a3")) << "learnt again on new";

    uci_session::Uci u("", {"-book", file});
    const uci_session::Search first = u.go("position startpos", "go depth 3");
    EXPECT_EQ(first.best, "a2a3");
}

// -log: every line in and out, marked with its direction, in order.
TEST(CommandLine, LogKeepsEveryLineInAndOut) {
    TempDir logs;
    const std::string file = logs.path() + "/kelvaris.log";
    {
        Session s({"-log", file});
        s.exchange({"xboard", "force", "e2e4", "junk"});
        s.pipe.send("quit");
        EXPECT_EQ(s.pipe.waitExit(REPLY_MS), 0);
    }
    std::ifstream in(file);
    std::stringstream text;
    text << in.rdbuf();
    const std::string log = text.str();
    const std::regex expected(
        ">> xboard\n<< feature setboard=1 myname=\"[^\"]+\" colors=0 analyze=0 done=1\n>> force\n>> e2e4\n>> junk\n"
        "<< UNKNOWN COMMAND: junk\n<< \n>> sync0\n<< UNKNOWN COMMAND: sync0\n<< \n>> quit\n");
    EXPECT_TRUE(std::regex_match(log, expected)) << log;
}

}  // namespace
