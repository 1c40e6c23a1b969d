#!/usr/bin/env python3
"""How soon the engine answers: the move after "ponderhit" with a clock of
20 ms, and "isready" during a search.

  bench/answer_bench.py [ENGINE] [-n TRIES] [-c CLOCK_MS]

Starts the engine (default build/kelvaris) in UCI mode, and TRIES times
(default 200): a ponder search with CLOCK_MS on both clocks (default 20),
"ponderhit" after 0.3 s, then the time until its bestmove; the pipe's round
trip is measured with isready/readyok before each try. Then TRIES times
"isready" during one "go infinite", each answered while the search runs
(it looks at its input every thousand nodes or so). Prints medians and
worst times. A bench: it prints figures, it never fails.
"""
import os
import statistics
import subprocess
import sys
import time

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


if __name__ == "__main__":
    main()
