#!/usr/bin/env python3
"""How soon the engine answers: the move after "ponderhit" with a clock of
20 ms, "isready" during a search, and the move of one second a move.

  bench/answer_bench.py [ENGINE] [-n TRIES] [-c CLOCK_MS]

Starts the engine (default build/kelvaris) in UCI mode, and TRIES times
(default 200): a ponder search with CLOCK_MS on both clocks (default 20),
"ponderhit" after 0.3 s, then the time until its bestmove; the pipe's round
trip is measured with isready/readyok before each try. Then TRIES times
"isready" during one "go infinite", each answered while the search runs
(it looks at its input every thousand nodes or so). Then in xboard mode,
"st 1" on three positions, one of them a quiescence explosion whose first
iteration alone would take many seconds: the wall time from "go" to the
move, three times each, which the interface wants under a second. Prints
medians and worst times. A bench: it prints figures, it never fails.
"""
import os
import statistics
import subprocess
import sys
import time

ONE_SECOND_FENS = [
    "r3k2r/p1ppqpb1/bn2pnp1/3PN3/1p2P3/2N2Q1p/PPPBBPPP/R3K2R w KQkq - 0 1",
    "r3k1N1/P2N4/bRppnp1p/BBP1B3/R3K1Rr/bRp5/n1pp4/8 b - - 0 1",
    "3QbB2/2PR1p1P/3b1ppn/pBn2PpP/1NK2P2/1rp1pr2/P2PP2p/1R2kN1q b - - 0 1",
]


class Engine:
    def __init__(self, path):
        self.p = subprocess.Popen([path], stdin=subprocess.PIPE, stdout=subprocess.PIPE, bufsize=0)

    def send(self, line):
        self.p.stdin.write((line + "\n").encode())
        self.p.stdin.flush()

    def wait_for(self, prefix):
        while True:
            line = self.p.stdout.readline()
            if not line:
                sys.exit("the engine has gone")
            if line.decode().startswith(prefix):
                return

    def timed(self, line, prefix):
        t = time.perf_counter()
        self.send(line)
        self.wait_for(prefix)
        return 1000 * (time.perf_counter() - t)

    def quit(self):
        self.send("quit")
        self.p.wait()


def spread(ms):
    return "median %.2f ms, 90th %.2f ms, worst %.2f ms" % (statistics.median(ms), sorted(ms)[int(0.9 * len(ms))],
                                                           max(ms))


def main():
    args = sys.argv[1:]
    engine = os.path.join(os.path.dirname(__file__), "..", "build", "kelvaris")
    tries, clock = 200, 20
    i = 0
    while i < len(args):
        if args[i] == "-n":
            tries = int(args[i + 1]); i += 2
        elif args[i] == "-c":
            clock = int(args[i + 1]); i += 2
        else:
            engine = args[i]; i += 1

    e = Engine(engine)
    e.send("uci")
    e.wait_for("uciok")
    replies, trips = [], []
    moves = ["e2e4", "d2d4", "c2c4", "g1f3"]
    for n in range(tries):
        trips.append(e.timed("isready", "readyok"))
        e.send("position startpos moves " + moves[n % len(moves)])
        e.send("go ponder wtime %d btime %d" % (clock, clock))
        time.sleep(0.3)
        replies.append(e.timed("ponderhit", "bestmove"))
    e.send("position startpos")
    e.send("go infinite")
    e.wait_for("info depth 4 ")
    during = [e.timed("isready", "readyok") for _ in range(tries)]
    e.send("stop")
    e.wait_for("bestmove")
    e.quit()

    late = [m for m in replies if m > clock + max(trips)]
    print("%d ponder hits, clock %d ms" % (tries, clock))
    print("reply after the hit: " + spread(replies))
    print("pipe round trip: " + spread(trips))
    print("later than the clock plus the worst round trip: %d" % len(late))
    print("isready during a search: " + spread(during))

    for fen in ONE_SECOND_FENS:
        times = []
        for _ in range(3):
            x = Engine(engine)
            for line in ("xboard", "force", "setboard " + fen, "sd 32", "st 1"):
                x.send(line)
            x.timed("ready?", "UNKNOWN COMMAND")  # everything above is done
            times.append(x.timed("go", "move "))
            x.quit()
        print("st 1, move after go: median %.0f ms, worst %.0f ms  %s" % (statistics.median(times), max(times), fen))


if __name__ == "__main__":
    main()
