// A random UCI session: positions (short, long, malformed), searches of every
// kind, stop and ponderhit, isready, options, lines in bursts behind a
// search, lines in pieces, then quit, the end of input or a tidy end. Every
// answer is checked against what the lines sent ask for.
#include <algorithm>
#include <deque>
#include <memory>
#include <sstream>

#include "session.h"

namespace session_fuzz {
namespace {

const std::vector<std::string> kFens = {
    "r3k2r/p1ppqpb1/bn2pnp1/3PN3/1p2P3/2N2Q1p/PPPBBPPP/R3K2R w KQkq - 0 1",
    "4k3/8/8/8/8/8/4P3/4K3 w - - 0 1000",
    "r3k2r/8/8/8/8/8/8/R3K2R b KQkq - 37 999999999",
    "6k1/5ppp/8/8/8/8/8/R5K1 w - - 0 1",
    "8/P6k/8/8/8/8/6pK/8 w - - 0 1",
    "rnbqkbnr/ppp1p1pp/8/3pPp2/8/8/PPPP1PPP/RNBQKBNR w KQkq f6 0 3",
    "8/8/8/8/8/8/8/k1K5 w - - 0 1",
    "7k/5Q2/6K1/8/8/8/8/8 b - - 0 1",   // stalemate
    "7k/6Q1/6K1/8/8/8/8/8 b - - 0 1",   // mated
    "8/2p5/3p4/KP5r/1R3p1k/8/4P1P1/8 w - - 0 1",
};

struct Go {
    std::string text;
    Line pos;
    Moves searchmoves;       // the legal ones it names; empty: every move
    bool openEnded = false;  // it waits for stop (infinite, ponder, or no limit)
    int64_t limitMs = -1;    // movetime, or the longest clock it names
    int64_t sentAt = 0;
    int64_t startedAt = -1;  // when every go before it had been answered
    int64_t stopAt = -1;     // stop, quit or the end of input sent after it
    int64_t turnEndAt = -1;  // a position, go or ucinewgame sent after it
    bool checked = true;     // its position is known for certain
    bool afterTables = false;  // its answer may wait for the tables' work before it
    long seq = 0;            // its place among the commands sent
    Moves pv;                // of its last info line with one
};

class UciRun : Runner {
public:
    UciRun(const Config& cfg, uint64_t seed, Oracle& oracle, Stats& stats)
        : Runner(cfg, seed, oracle, stats, "uci") {}

    void run() {
        if (rng_.chance(20)) dir_.write("kelbook.pgn", bookText());
        std::vector<std::string> args;
        if (rng_.chance(20)) args = {"-hash", std::to_string(rng_.between(1, 64))};
        if (!start(args)) return;
        send("uci");
        if (!waitFor([&] { return sawUciok_; }, 10000)) return finding("no uciok");
        const int actions = rng_.between(10, 70);
        for (int i = 0; i < actions && !failed_; i++) {
            act(rng_.chance(12));
            pump(rng_.chance(30) ? rng_.between(0, 150) : 0);
            if (pending_.empty() && ready_.empty()) checkAnswers();
        }
        if (!failed_) finish();
        if (!failed_) checkAnswers();
    }

private:
    // The output that comes within ms (at least what is already there).
    void pump(int ms) {
        const int64_t until = nowMs() + ms;
        for (;;) {
            const int64_t left = until - nowMs();
            std::string l;
            if (!read(left > 0 ? static_cast<int>(left) : 0, l)) return;
            handle(l);
            if (failed_) return;
        }
    }
    // A line of output. The answers are timed by when they were certainly
    // not there yet: the fuzzer may be busy with the oracle while one waits
    // in the pipe.
    bool read(int ms, std::string& l) {
        if (pipe_->readLine(ms, l)) return true;
        lastEmptyAt_ = nowMs();
        return false;
    }
    // How long an answer to a line sent at sentAt certainly took.
    int64_t tookAtLeast(int64_t sentAt) const { return lastEmptyAt_ > sentAt ? lastEmptyAt_ - sentAt : 0; }
    template <class Done>
    bool waitFor(Done done, int64_t ms) {
        const int64_t until = nowMs() + ms;
        while (!done() && !failed_) {
            const int64_t left = until - nowMs();
            if (left <= 0) return false;
            std::string l;
            if (read(static_cast<int>(left), l)) handle(l);
            else if (pipe_->stdoutEof()) return done();
        }
        return done();
    }

    void handle(const std::string& l) {
        logRead(l);
        if (l.rfind("bestmove ", 0) == 0) return bestmove(l);
        if (l == "readyok") {
            if (ready_.empty()) return finding("readyok without isready");
            const int64_t ms = tookAtLeast(ready_.front().first);
            const long seq = ready_.front().second;
            ready_.pop_front();
            // isready may wait for the work of a setoption before it, and
            // the tables' work takes the system's time to hand back pages.
            const bool mayWait = seq > tableSeq_ && tableSeq_ > tablesDoneSeq_;
            if (seq > tableSeq_) tablesDoneSeq_ = tableSeq_;
            if (mayWait) return check(ms <= HANG_MS, "readyok after " + std::to_string(ms) + " ms");
            stats_.latency(&stats_.maxReady, ms);
            if (cfg_.verbose && ms > ANSWER_MS / 4)
                std::printf("slow readyok, %lld ms:\n%s\n", static_cast<long long>(ms), pipe_->transcript(40).c_str());

            return check(ms <= ANSWER_MS, "readyok after " + std::to_string(ms) + " ms");
        }
        if (l.rfind("info string", 0) == 0) return check(l.find("dropped") == std::string::npos, "a line dropped");
        if (l.rfind("info ", 0) == 0) {
            if (pending_.empty()) return finding("an info line with no search: " + l);
            const size_t at = l.find(" pv ");
            if (at != std::string::npos) pending_.front().pv = words(l.substr(at + 4));
            return;
        }
        if (l == "uciok") {
            sawUciok_ = true;
            return;
        }
        if (l.rfind("id ", 0) == 0 || l.rfind("option ", 0) == 0) return;
        finding("an unexpected line: " + l.substr(0, 100));
    }

    static Moves words(const std::string& text) {
        std::istringstream in(text);
        Moves w;
        for (std::string s; in >> s;) w.push_back(s);
        return w;
    }

    void bestmove(const std::string& l) {
        if (pending_.empty()) return finding("a bestmove with no go: " + l);
        stats_.bestmoves++;
        const int64_t now = nowMs();
        Go g = pending_.front();
        pending_.pop_front();
        answered(g.seq);
        // The next one starts after this answer, at the latest when it is read.
        if (!pending_.empty()) pending_.front().startedAt = now;
        const Moves w = words(l);
        const std::string move = w.size() > 1 ? w[1] : "";
        const std::string ponder = w.size() > 3 && w[2] == "ponder" ? w[3] : "";

        int64_t deadline = INT64_MAX;
        if (g.stopAt >= 0) deadline = std::min(deadline, g.stopAt + (g.afterTables ? HANG_MS : ANSWER_MS));
        if (g.turnEndAt >= 0) deadline = std::min(deadline, std::max(g.startedAt, g.turnEndAt) + ANSWER_MS);
        if (g.limitMs >= 0) deadline = std::min(deadline, g.startedAt + g.limitMs + ANSWER_MS);
        if (!g.openEnded && g.limitMs < 0) deadline = std::min(deadline, g.startedAt + HANG_MS);
        // When it certainly had not come yet.
        const int64_t notYet = lastEmptyAt_;
        if (g.stopAt >= 0) stats_.latency(&stats_.maxStop, tookAtLeast(g.stopAt));
        check(notYet <= deadline, "a late bestmove (" + std::to_string(notYet - deadline) + " ms past its time) for " +
                                      g.text);
        // The oracle is asked later, when no answer is awaited: asking
        // takes time, and the answers are timed as they are read.
        if (g.checked) toCheck_.push_back({g, l, move, ponder});
    }

    struct Answer {
        Go go;
        std::string line, move, ponder;
    };

    void checkAnswers() {
        for (const Answer& a : toCheck_) checkAnswer(a.go, a.line, a.move, a.ponder);
        toCheck_.clear();
    }

    void checkAnswer(const Go& g, const std::string& l, const std::string& move, const std::string& ponder) {
        const Moves& legal = oracle_.legal(g.pos);
        if (legal.empty()) return check(move == "0000", "a move where there is none: " + l);
        check(std::binary_search(legal.begin(), legal.end(), move), "an illegal bestmove: " + l + " after " +
                                                                         g.pos.command().substr(0, 200));
        if (!g.searchmoves.empty())
            check(std::find(g.searchmoves.begin(), g.searchmoves.end(), move) != g.searchmoves.end(),
                  "a bestmove outside searchmoves: " + l + " for " + g.text);
        if (!ponder.empty()) {
            Line after = g.pos;
            after.moves.push_back(move);
            check(oracle_.isLegal(after, ponder), "an illegal ponder move: " + l);
        }
        if (!g.pv.empty()) {
            const std::string bad = oracle_.firstIllegal(g.pos, g.pv);
            check(bad.empty(), "an illegal move " + bad + " in the line of " + g.text);
        }
    }

    // --- the commands ---

    Line randomWalk(Line l, int plies) {
        for (int i = 0; i < plies; i++) {
            const Moves& legal = oracle_.legal(l);
            if (legal.empty()) break;
            l.moves.push_back(rng_.pick(legal));
        }
        return l;
    }

    // A line of knights out and back, as long as a line may be, and a few
    // moves after.
    Line longLine() {
        Line l;
        const char* const cycle[] = {"g1f3", "g8f6", "f3g1", "f6g8"};
        const int plies = rng_.between(1000, 12500) & ~3;
        for (int i = 0; i < plies; i++) l.moves.push_back(cycle[i % 4]);
        longSentAt_ = stats_.commands + 1;
        longDone_ = false;
        return randomWalk(l, rng_.between(0, 6));
    }

    Line newLine() {
        const int kind = rng_.below(100);
        if (kind < 8) return longLine();
        // As GUIs do: the game on the board and a move or two more.
        if (kind < 40 && cur_.moves.size() < 400) return randomWalk(cur_, rng_.between(1, 2));
        Line base;
        if (kind >= 75) base.base = "fen " + rng_.pick(kFens);
        return randomWalk(base, rng_.between(0, 30));
    }

    // Lines that turn a search waiting for stop into a finished turn.
    void endsTurns() {
        for (Go& g : pending_)
            if (g.openEnded && g.turnEndAt < 0) g.turnEndAt = nowMs();
    }

    void position() {
        const int kind = rng_.below(100);
        if (kind < 6) {
            // Refused, and the position stays: a move that is not legal.
            Line bad = newLine();
            for (const char* m : {"e2e5", "a1a8", "h7h1", "e7e8x", "zz"}) {
                if (!oracle_.isLegal(bad, m)) {
                    bad.moves.push_back(m);
                    break;
                }
            }
            send(bad.command());
        } else if (kind < 9) {
            send(rng_.chance(50) ? "position fen 8/8/8 w" : "position fen rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP w KQkq");
        } else {
            cur_ = newLine();
            send(cur_.command());
        }
        endsTurns();
    }

    void go() {
        Go g;
        g.pos = cur_;
        std::string t = "go";
        const int kind = rng_.below(100);
        if (kind < 25) {
            t += " depth " + std::to_string(rng_.between(1, 5));
        } else if (kind < 40) {
            t += " nodes " + std::to_string(rng_.between(1, 200000));
        } else if (kind < 55) {
            const int ms = rng_.between(1, 200);
            t += " movetime " + std::to_string(ms);
            g.limitMs = ms;
        } else if (kind < 70) {
            const int w = rng_.between(100, 3000), b = rng_.between(100, 3000);
            t += " wtime " + std::to_string(w) + " btime " + std::to_string(b);
            if (rng_.chance(50)) t += " winc " + std::to_string(rng_.between(0, 100)) + " binc 50";
            if (rng_.chance(30)) t += " movestogo " + std::to_string(rng_.between(1, 40));
            g.limitMs = std::max(w, b);
        } else if (kind < 76) {
            t += " mate " + std::to_string(rng_.between(1, 3)) + " depth " + std::to_string(rng_.between(1, 6));
        } else if (kind < 88) {
            t += " infinite";
            g.openEnded = true;
        } else if (kind < 96) {
            t += " ponder";
            g.openEnded = true;
            if (rng_.chance(60)) t += " wtime 2000 btime 2000";
        } else {
            g.openEnded = true;  // no limit: as infinite
        }
        if (rng_.chance(10)) {
            const Moves& legal = oracle_.legal(cur_);
            if (!legal.empty()) {
                t += " searchmoves";
                for (int i = rng_.between(1, 3); i > 0; i--) {
                    const std::string& m = rng_.pick(legal);
                    t += " " + m;
                    g.searchmoves.push_back(m);
                }
                // A move named that is mostly not legal, refused with a word;
                // where a piece can go from e2 to e5 it is one of the moves.
                if (rng_.chance(30)) {
                    t += " e2e5";
                    if (std::binary_search(legal.begin(), legal.end(), std::string("e2e5"))) g.searchmoves.push_back("e2e5");
                }
            }
        }
        endsTurns();
        g.text = t;
        g.sentAt = nowMs();
        if (pending_.empty()) g.startedAt = g.sentAt;
        g.seq = stats_.commands + 1;
        g.afterTables = tableSeq_ > tablesDoneSeq_;
        pending_.push_back(g);
        send(t);
    }

    void stop() {
        send("stop");
        const int64_t now = nowMs();
        for (Go& g : pending_) {
            if (g.stopAt < 0) g.stopAt = now;
            if (tableSeq_ > tablesDoneSeq_) g.afterTables = true;
        }
    }

    void setoption() {
        static const std::vector<std::string> checks = {"Ponder", "OwnBook", "UCI_AnalyseMode", "UCI_LimitStrength"};
        std::string o;
        switch (rng_.below(10)) {
            case 0: o = "Threads value " + std::to_string(rng_.between(1, cfg_.threads)); break;
            case 1: o = "Hash value " + std::to_string(rng_.chance(15) ? 1024 : rng_.between(1, 128)); break;
            case 2: o = "Clear Hash"; break;
            case 3: o = "MultiPV value " + std::to_string(rng_.between(1, 4)); break;
            case 4: o = "Skill Level value " + std::to_string(rng_.between(0, 20)); break;
            case 5: o = "UCI_Elo value " + std::to_string(rng_.between(1300, 2400)); break;
            case 6: o = "Variety value " + std::to_string(rng_.between(0, 60)); break;
            case 7: o = "Move Overhead value " + std::to_string(rng_.between(0, 100)); break;
            case 8: o = "Search value " + std::string(rng_.chance(50) ? "classic" : "extended"); break;
            default: o = rng_.pick(checks) + " value " + (rng_.chance(50) ? "true" : "false"); break;
        }
        if (o.rfind("Hash", 0) == 0 || o == "Clear Hash") tableSeq_ = stats_.commands + 1;
        send("setoption name " + o);
    }

    void isready() {
        ready_.push_back({nowMs(), stats_.commands + 1});
        send("isready");
    }

    // One command; in a burst several, sent one after the other without
    // waiting for any answer (only what the engine has printed is read, so
    // that it never waits for a full pipe).
    void act(bool burst) {
        const int n = burst ? rng_.between(3, 100) : 1;
        for (int i = 0; i < n && !failed_; i++) {
            if (i > 0) pump(0);
            const int k = rng_.below(100);
            if (k < 28)
                position();
            else if (k < 52)
                go();
            else if (k < 60)
                stop();
            else if (k < 64)
                send("ponderhit");
            else if (k < 74)
                isready();
            else if (k < 84)
                setoption();
            else if (k < 87) {
                send("ucinewgame");
                cur_ = Line{};
                endsTurns();
            } else if (k < 92)
                inPieces();
            else
                junk();
        }
    }

    // isready in two to four pieces: answered once its line has ended.
    void inPieces() {
        const std::string line = "isready\n";
        size_t at = 0;
        const int pieces = rng_.between(2, 4);
        for (int i = 1; i < pieces && at < line.size() - 1; i++) {
            const size_t n = static_cast<size_t>(rng_.between(1, static_cast<int>(line.size() - 1 - at)));
            sendPiece(line.substr(at, n));
            at += n;
            pump(rng_.between(0, 20));
        }
        ready_.push_back({nowMs(), stats_.commands + 1});
        sendPiece(line.substr(at));
    }

    void junk() {
        static const std::vector<std::string> lines = {"", "xyzzy", "debug on", "register later", "  isready  x",
                                                       "ponderhit now", "uci"};
        if (rng_.chance(15)) return send(std::string(70000, 'x'));
        const std::string& l = rng_.pick(lines);
        if (l == "  isready  x") ready_.push_back({nowMs(), stats_.commands + 1});  // the first known word counts
        send(l);
    }

    void finish() {
        const int how = rng_.below(3);
        // A replay of thousands of moves not yet answered for may be cut
        // short by quit: the positions of the searches after it are not
        // certain then.
        if (how < 2 && longSentAt_ > 0 && !longDone_)
            for (Go& g : pending_) g.checked = false;
        int64_t endAt;
        if (how == 0) {
            send("quit");
        } else if (how == 1) {
            log_.push_back("> (the end of input)");
            pipe_->closeStdin();
        } else {
            stop();
            isready();
            if (!waitFor([&] { return pending_.empty() && ready_.empty(); }, HANG_MS))
                return finding("no answer to stop and isready at the end");
            send("quit");
        }
        endAt = nowMs();
        for (Go& g : pending_)
            if (g.stopAt < 0) g.stopAt = endAt;
        waitFor([&] { return pipe_->stdoutEof(); }, ANSWER_MS + 4000);
        const int status = pipe_->waitExit(5000);
        const int64_t exitMs = nowMs() - endAt;
        stats_.latency(&stats_.maxExit, exitMs);
        check(pending_.empty(), std::to_string(pending_.size()) + " go lines without a bestmove at the end");
        check(ready_.empty(), "isready without readyok at the end");
        check(status == 0, "exit status " + std::to_string(status));
        check(exitMs <= ANSWER_MS, "the process ended " + std::to_string(exitMs) + " ms after the end");
        const auto err = pipe_->drainStderrFor(0);
        check(err.empty(), "standard error: " + (err.empty() ? "" : err.front()));
    }

    // The bestmove of the go at seq: every line before it has been carried
    // out (readyok says nothing of that: it may come before lines that
    // wait behind a search).
    void answered(long seq) {
        if (seq > longSentAt_) longDone_ = true;
    }

    static std::string bookText() {
        return "[White \"Kelvaris 5.3.2 QZ\"]\n[Black \"x\"]\n\n1. e4 e5 2. Nf3 Nc6 *\n\n"
               "[White \"x\"]\n[Black \"Kelvaris 5.3.2 QZ\"]\n\n1. d4 d5 2. c4 e6 *\n";
    }

    Line cur_;
    std::deque<Go> pending_;
    std::vector<Answer> toCheck_;
    std::deque<std::pair<int64_t, long>> ready_;  // when each isready was sent, and its place
    bool sawUciok_ = false;
    long longSentAt_ = 0;  // the last line of thousands of moves
    bool longDone_ = true;
    int64_t lastEmptyAt_ = 0;  // when output was last looked for and none had come
    // The last Hash or Clear Hash sent, and the last one an answer has come
    // after.
    long tableSeq_ = 0, tablesDoneSeq_ = 0;
};

}  // namespace

void runUciSession(const Config& cfg, uint64_t seed, Oracle& oracle, Stats& stats) {
    stats.sessions++;
    stats.uciSessions++;
    UciRun(cfg, seed, oracle, stats).run();
}

}  // namespace session_fuzz
