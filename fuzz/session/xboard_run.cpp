// A random xboard session: new games and set-up positions (late move numbers
// too), moves of the opponent, the engine's own moves after go, pondering,
// take-backs, the depth and clock settings, perft, move-now, then quit or the
// end of input. The game is followed move by move with the oracle, and the
// engine's moves, its lines and its counts are checked against it.
#include <algorithm>
#include <memory>
#include <regex>
#include <sstream>

#include "session.h"

namespace session_fuzz {
namespace {

const std::vector<std::string> kFens = {
    "r3k2r/p1ppqpb1/bn2pnp1/3PN3/1p2P3/2N2Q1p/PPPBBPPP/R3K2R w KQkq - 0 1",
    "4k3/8/8/8/8/8/4P3/4K3 w - - 0 1",
    "8/P6k/8/8/8/8/6pK/8 w - - 0 1",
    "8/2p5/3p4/KP5r/1R3p1k/8/4P1P1/8 w - - 0 1",
    "6k1/5ppp/8/8/8/8/8/R5K1 w - - 0 1",
};

const std::regex kThinking("^ *[0-9]+ +-?[0-9]+ +[0-9]+ +[0-9]+  (.*)$");
const std::regex kResult("^(1-0|0-1|1/2-1/2) \\{[^}]*\\}$");
const std::regex kPerft("^Depth: ([0-9]+) Nodes: ([0-9]+)$");

class XboardRun : Runner {
public:
    XboardRun(const Config& cfg, uint64_t seed, Oracle& oracle, Stats& stats)
        : Runner(cfg, seed, oracle, stats, "xboard") {}

    void run() {
        if (!start({})) return;
        send("xboard");
        send("protover 2");
        startGame();
        const int actions = rng_.between(10, 60);
        for (int i = 0; i < actions && !failed_; i++) act();
        if (!failed_) finish();
    }

private:
    int sideToMove() const {
        const bool black = cur_.base.find(" b ") != std::string::npos;
        return (static_cast<int>(cur_.moves.size()) + (black ? 1 : 0)) % 2;
    }

    // Reads up to the echo of a marker line: every line the engine printed
    // for what was sent before it. A search under way is ended by it.
    std::vector<std::string> sync() {
        const std::string marker = "sync" + std::to_string(serial_++);
        send(marker);
        std::vector<std::string> out;
        const int64_t until = nowMs() + HANG_MS;
        for (;;) {
            std::string l;
            const int64_t left = until - nowMs();
            if (left <= 0 || !pipe_->readLine(static_cast<int>(left), l)) {
                finding("no answer to " + marker);
                return out;
            }
            logRead(l);
            if (l == "UNKNOWN COMMAND: " + marker) break;
            out.push_back(l);
        }
        std::string blank;
        pipe_->readLine(ANSWER_MS, blank);
        for (const auto& l : out) lineAllowed(l);
        return out;
    }

    // Lines that may come at any time; a move or a line nothing asked for
    // is a finding.
    void lineAllowed(const std::string& l) {
        if (l.empty() || std::regex_match(l, kThinking) || l.rfind("kibitz W: ", 0) == 0 ||
            std::regex_match(l, kResult) || l.rfind("feature ", 0) == 0 || l.rfind("Hint: ", 0) == 0)
            return;
        if (l.rfind("Illegal move: ", 0) == 0 && expectIllegal_) return;
        if (l.rfind("Error (no move to undo)", 0) == 0 && expectNoUndo_) return;
        if (l == "tellusererror Illegal position" && expectBadFen_) return;
        if (l.rfind("Error (line longer", 0) == 0 && expectLong_) return;
        if (l.rfind("UNKNOWN COMMAND: ping", 0) == 0) return;
        if (std::regex_match(l, kPerft)) return;
        finding("an unexpected line: " + l.substr(0, 100));
    }

    // The engine is on move: waits for its move (within ms), or for the
    // result line that says it has none; moveNow sends "?" first.
    void awaitMove(bool moveNow, int64_t ms) {
        const Line before = cur_;
        if (moveNow) send("?");
        const int64_t sent = nowMs();
        const int64_t until = sent + ms;
        std::string lastThinking;
        for (;;) {
            std::string l;
            const int64_t left = until - nowMs();
            if (left <= 0 || !pipe_->readLine(static_cast<int>(left), l))
                return finding(std::string("no move") + (moveNow ? " after ?" : ""));
            logRead(l);
            std::smatch m;
            if (l.rfind("move ", 0) == 0) {
                stats_.moves++;
                if (moveNow) stats_.latency(&stats_.maxMoveNow, nowMs() - sent);
                const std::string move = l.substr(5);
                check(oracle_.isLegal(before, move), "an illegal move: " + l + " after " + before.command());
                if (!lastThinking.empty()) {
                    std::istringstream pv(lastThinking);
                    Moves line;
                    for (std::string w; pv >> w;) line.push_back(w);
                    const std::string bad = oracle_.firstIllegal(before, line);
                    check(bad.empty(), "an illegal move " + bad + " in the line " + lastThinking);
                }
                cur_.moves.push_back(move);
                setupPlies_++;
                return;
            }
            if (std::regex_match(l, kResult)) {
                // The opponent's move ended the game (a draw rule), or the
                // game was over: the engine plays neither side now.
                engine_ = -1;
                return;
            }
            if (std::regex_match(l, m, kThinking) && m[1].str().find('(') == std::string::npos)
                lastThinking = m[1];
            else
                lineAllowed(l);
        }
    }

    // After lines that may have put the engine on move.
    void settle() {
        if (failed_) return;
        if (engine_ == sideToMove()) {
            const Moves& legal = oracle_.legal(cur_);
            if (legal.empty()) {
                // It announces the end and stops playing.
                sync();
                engine_ = -1;
                return;
            }
            const bool moveNow = longThink_ || rng_.chance(20);
            awaitMove(moveNow, moveNow ? ANSWER_MS : HANG_MS);
        }
        if (failed_) return;
        sync();
    }

    void startGame() {
        send("new");
        cur_ = Line{};
        engine_ = 1;
        setupPlies_ = 0;
        setDepth();
        settle();
    }

    void setDepth() {
        longThink_ = rng_.chance(15);
        send(longThink_ ? "sd 32" : "sd " + std::to_string(rng_.between(1, 4)));
        if (longThink_) send("st 30");
    }

    // The opponent's move: legal from the oracle, now and then not.
    void opponentMove() {
        const Moves& legal = oracle_.legal(cur_);
        if (legal.empty() || rng_.chance(5)) {
            for (const char* m : {"e2e5", "a1a8", "h7h1"}) {
                if (!oracle_.isLegal(cur_, m)) {
                    expectIllegal_ = true;
                    send(m);
                    sync();
                    expectIllegal_ = false;
                    return;
                }
            }
            return;
        }
        const std::string m = rng_.pick(legal);
        send(m);
        moved(m);
    }

    // After the opponent's move m. If it ended the game, the result line
    // comes before anything else, and the engine stops playing.
    void moved(const std::string& m) {
        cur_.moves.push_back(m);
        setupPlies_++;
        if (engine_ == sideToMove() && oracle_.legal(cur_).empty()) {
            sync();
            engine_ = -1;
            return;
        }
        settleAfterMove();
    }

    // After the opponent's move: a draw rule may have ended the game (a
    // result line, and no move), else the engine answers if on move.
    void settleAfterMove() {
        if (engine_ != sideToMove()) return settle();
        const bool moveNow = longThink_ || rng_.chance(20);
        const size_t had = cur_.moves.size();
        awaitMove(moveNow, moveNow ? ANSWER_MS : HANG_MS);
        if (failed_) return;
        if (cur_.moves.size() == had) return;  // the game had ended: no move came
        sync();
    }

    void setboard() {
        if (rng_.chance(5)) {
            expectBadFen_ = true;
            send("setboard 8/8/8 w");
            sync();
            expectBadFen_ = false;
            return;
        }
        send("force");
        engine_ = -1;
        Line walk;
        if (rng_.chance(40)) walk.base = "fen " + rng_.pick(kFens);
        for (int i = rng_.between(0, 20); i > 0; i--) {
            const Moves& legal = oracle_.legal(walk);
            if (legal.empty()) break;
            walk.moves.push_back(rng_.pick(legal));
        }
        std::string fen = oracle_.fen(walk);
        // The move number is a label: any that the reader takes.
        const size_t last = fen.rfind(' ');
        static const std::vector<std::string> numbers = {"1", "40", "480", "1000", "999999999", "12345678901234"};
        if (last != std::string::npos) fen = fen.substr(0, last + 1) + rng_.pick(numbers);
        send("setboard " + fen);
        cur_.base = "fen " + fen;
        cur_.moves.clear();
        setupPlies_ = 0;
        sync();
    }

    void takeBack(int plies) {
        send("force");
        engine_ = -1;
        const bool refused = setupPlies_ < plies;
        expectNoUndo_ = refused;
        send(plies == 1 ? "undo" : "remove");
        if (!refused) {
            for (int i = 0; i < plies; i++) cur_.moves.pop_back();
            setupPlies_ -= plies;
        }
        const auto out = sync();
        expectNoUndo_ = false;
        if (refused)
            check(std::find_if(out.begin(), out.end(),
                               [](const std::string& l) { return l.rfind("Error (no move to undo)", 0) == 0; }) !=
                      out.end(),
                  "a take-back past the set-up was not refused");
    }

    void perftCheck() {
        const int d = rng_.between(1, 3);
        send("sd " + std::to_string(d));
        send("perft");
        const auto out = sync();
        std::vector<unsigned long long> counts;
        for (const auto& l : out) {
            std::smatch m;
            if (std::regex_match(l, m, kPerft)) counts.push_back(std::stoull(m[2]));
        }
        check(counts.size() == static_cast<size_t>(d), "perft printed " + std::to_string(counts.size()) + " depths");
        for (size_t i = 0; i < counts.size() && !failed_; i++)
            check(counts[i] == oracle_.perft(cur_, static_cast<int>(i + 1)),
                  "perft " + std::to_string(i + 1) + " of " + cur_.command() + ": " + std::to_string(counts[i]));
        setDepth();
    }

    void act() {
        const int k = rng_.below(100);
        if (k < 35) {
            opponentMove();
        } else if (k < 45) {
            send("go");
            engine_ = sideToMove();
            settle();
        } else if (k < 50) {
            send("force");
            engine_ = -1;
        } else if (k < 57) {
            setboard();
        } else if (k < 63) {
            takeBack(rng_.chance(50) ? 1 : 2);
        } else if (k < 68) {
            perftCheck();
        } else if (k < 72) {
            startGame();
        } else if (k < 80) {
            static const std::vector<std::string> settings = {"post", "nopost", "hard", "easy", "time 3000",
                                                              "otim 3000", "level 40 0:05 0", "hint", "computer",
                                                              "random", "memory 32", "cores 1", "ping 1", "accepted"};
            send(rng_.pick(settings));
            if (rng_.chance(30)) send("cores " + std::to_string(rng_.between(1, cfg_.threads)));
            settle();
        } else if (k < 84) {
            setDepth();
        } else if (k < 86) {
            expectLong_ = true;
            send(std::string(70000, 'y'));
            sync();
            expectLong_ = false;
        } else {
            // Lines in pieces: the opponent's move written in two.
            const Moves& legal = oracle_.legal(cur_);
            if (legal.empty()) return;
            const std::string m = rng_.pick(legal);
            sendPiece(m.substr(0, 2));
            sendPiece(m.substr(2) + "\n");
            moved(m);
        }
    }

    void finish() {
        // Quit or the end of input, now and then in the middle of a count or
        // a long search.
        const int busy = rng_.below(3);
        if (busy == 1) {
            send("sd 12");
            send("perft");
        } else if (busy == 2) {
            send("sd 32");
            send("st 30");
            send("go");
        }
        const bool byEnd = rng_.chance(40);
        if (byEnd) {
            log_.push_back("> (the end of input)");
            pipe_->closeStdin();
        } else {
            send("quit");
        }
        const int64_t endAt = nowMs();
        const int64_t until = endAt + ANSWER_MS + 4000;
        for (std::string l; nowMs() < until && !pipe_->stdoutEof();)
            pipe_->readLine(static_cast<int>(std::max<int64_t>(1, until - nowMs())), l);
        const int status = pipe_->waitExit(5000);
        const int64_t exitMs = nowMs() - endAt;
        stats_.latency(&stats_.maxExit, exitMs);
        check(status == 0, "exit status " + std::to_string(status));
        check(exitMs <= ANSWER_MS, "the process ended " + std::to_string(exitMs) + " ms after the end");
        const auto err = pipe_->drainStderrFor(0);
        check(err.empty(), "standard error: " + (err.empty() ? "" : err.front()));
    }

    Line cur_;
    int engine_ = 1;
    int setupPlies_ = 0;
    int serial_ = 0;
    bool longThink_ = false;
    bool expectIllegal_ = false, expectNoUndo_ = false, expectBadFen_ = false, expectLong_ = false;
};

}  // namespace

void runXboardSession(const Config& cfg, uint64_t seed, Oracle& oracle, Stats& stats) {
    stats.sessions++;
    stats.xboardSessions++;
    XboardRun(cfg, seed, oracle, stats).run();
}

}  // namespace session_fuzz
