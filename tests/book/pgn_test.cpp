// The PGN reader token by token: what nextToken returns for a file, and what
// it passes over (comments, annotations, variations).
#include <gtest/gtest.h>

#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include "book/pgn.h"

using namespace kelvaris;

namespace {

// The tokens of text read from a temporary file: "tag Name=Value",
// "number 1", "move e4" ("cut e4..." for a move cut to fit), "result".
std::vector<std::string> tokens(const std::string& text) {
    std::vector<std::string> out;
    FILE* f = std::tmpfile();
    if (!f) {
        ADD_FAILURE() << "no temporary file";
        return out;
    }
    if (!text.empty()) {
        EXPECT_EQ(std::fwrite(text.data(), 1, text.size(), f), text.size());
    }
    std::rewind(f);
    const auto r = std::make_unique<PgnReader>();
    pgnStart(*r, f);
    for (int guard = 0; guard < 10000; guard++) {
        const int t = nextToken(*r);
        if (t == PGN_END) break;
        switch (t) {
            case PGN_TAG:
                out.push_back(std::string("tag ") + r->tagName + "=" + r->tagValue);
                break;
            case PGN_NUMBER:
                out.push_back(std::string("number ") + r->text);
                break;
            case PGN_MOVE:
                out.push_back(std::string(r->cut ? "cut " : "move ") + r->text);
                break;
            case PGN_RESULT:
                out.push_back("result");
                break;
            default:
                ADD_FAILURE() << "token " << t;
        }
    }
    std::fclose(f);
    return out;
}

using Tokens = std::vector<std::string>;

TEST(PgnReader, TokensOfTheMainLine) {
    const struct {
        const char* what;
        std::string text;
        Tokens want;
    } cases[] = {
        {"an empty file", "", {}},
        {"tags and moves", "[White \"Kelvaris\"]\n[Black \"b\"]\n\n1. e4 e5 2. Nf3 1-0\n",
         {"tag White=Kelvaris", "tag Black=b", "number 1", "move e4", "move e5", "number 2", "move Nf3", "result"}},
        {"every termination marker", "1-0 0-1 1/2-1/2 *", {"result", "result", "result", "result"}},
        {"black's move numbers", "1... e5 2...Nc6", {"number 1", "move e5", "number 2", "move Nc6"}},
        {"comments of both kinds", "1. e4 {a b\nc} e5 ; d4 d5\nNf3", {"number 1", "move e4", "move e5", "move Nf3"}},
        {"a % line only at its start", "%e4 d4\ne5 % d5", {"move e5", "move d5"}},
        {"suffixes end the move", "e4! e5?? Nf3!?", {"move e4", "move e5", "move Nf3"}},
        {"a NAG and its number", "e4 $14 e5", {"move e4", "move e5"}},
        // The character right after a NAG's digits begins the next token.
        {"a move written against a NAG", "e4 $1e5", {"move e4", "move e5"}},
        {"a NAG closing a variation", "(1. e4 $1) 1. d4 *", {"number 1", "move d4", "result"}},
        {"a NAG of two digits closing a variation", "1. e4 (1. d4 $14) e5", {"number 1", "move e4", "move e5"}},
        {"a NAG opening a variation", "e4 $2(d4) e5", {"move e4", "move e5"}},
        {"a NAG before a comment", "e4 $1{d4} e5", {"move e4", "move e5"}},
        {"nested variations", "e4 (d4 (c4) d5) e5", {"move e4", "move e5"}},
        {"markers inside a variation end nothing", "e4 (d4 1-0 *) e5", {"move e4", "move e5"}},
        // A ")" with no variation open is passed over: the depth stays at 0,
        // so the next variation is skipped as a whole.
        {"a stray closing parenthesis", ") 1. e4 (1. d4) e5 *", {"number 1", "move e4", "move e5", "result"}},
        {"stray closing parentheses in a row", "e4 ))) (d4 d5) e5", {"move e4", "move e5"}},
        {"a tag ends an open variation", "1. e4 (1. d4\n[White \"x\"]\n1. c4",
         {"number 1", "move e4", "tag White=x", "number 1", "move c4"}},
        // A tag value with no closing quote ends at its line end; the next
        // line is move text again.
        {"an unclosed tag value", "[White \"Kelvaris\n1. e4 e5 *\n",
         {"tag White=Kelvaris", "number 1", "move e4", "move e5", "result"}},
        {"an unclosed tag value at an old Mac line end", "[White \"Kelvaris\r1. e4",
         {"tag White=Kelvaris", "number 1", "move e4"}},
        {"a tag without its bracket", "[White \"a\"\n1. e4", {"tag White=a", "number 1", "move e4"}},
        {"escapes in a tag value", "[Event \"a \\\"b\\\" \\\\\"] e4", {"tag Event=a \"b\" \\", "move e4"}},
        {"a NUL byte ends the file", std::string("e4 e5\0 Nf3", 10), {"move e4", "move e5"}},
        {"a move too long for its buffer", "e4 " + std::string(100, 'a') + " e5",
         {"move e4", "cut " + std::string(PGN_TOKEN_SIZE - 1, 'a'), "move e5"}},
    };
    for (const auto& c : cases) EXPECT_EQ(tokens(c.text), c.want) << c.what;
}

TEST(PgnReader, ATokenSplitByTheReadsIsReadWhole) {
    // The move's first letter is the last byte of the first read.
    const std::string text = std::string(PGN_READ_SIZE - 1, ' ') + "Nf3 e5";
    EXPECT_EQ(tokens(text), (Tokens{"move Nf3", "move e5"}));
    // A NAG whose digits are split by the reads still lets ")" close the variation.
    const std::string nag = "(d4 " + std::string(PGN_READ_SIZE - 7, ' ') + "$14) e4";
    EXPECT_EQ(tokens(nag), (Tokens{"move e4"}));
}

}  // namespace
