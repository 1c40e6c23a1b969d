#!/usr/bin/env python3
"""How long after "ponderhit" the move comes, with a clock of 20 ms.

  bench/ponderhit_bench.py [ENGINE] [-n TRIES] [-c CLOCK_MS]

Starts the engine in UCI mode (default build/kelvaris), and TRIES times
(default 200): a ponder search with CLOCK_MS on both clocks (default 20),
"ponderhit" after 0.3 s, then the time until its bestmove. The pipe's round
trip is measured with isready/readyok before each try. Prints the median and
worst times and how many replies came later than the clock plus the round
trip. A bench: it prints figures, it never fails.
"""
import os
import statistics
import subprocess
import sys
import time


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
    p = subprocess.Popen([engine], stdin=subprocess.PIPE, stdout=subprocess.PIPE, bufsize=0)

    def send(line):
        p.stdin.write((line + "\n").encode())
        p.stdin.flush()

    def wait_for(prefix):
        while True:
            line = p.stdout.readline()
            if not line:
                sys.exit("the engine has gone")
            if line.decode().startswith(prefix):
                return

    send("uci")
    wait_for("uciok")
    replies, trips = [], []
    moves = ["e2e4", "d2d4", "c2c4", "g1f3"]
    for n in range(tries):
        t = time.perf_counter()
        send("isready")
        wait_for("readyok")
        trips.append(time.perf_counter() - t)
        send("position startpos moves " + moves[n % len(moves)])
        send("go ponder wtime %d btime %d" % (clock, clock))
        time.sleep(0.3)
        t = time.perf_counter()
        send("ponderhit")
        wait_for("bestmove")
        replies.append(time.perf_counter() - t)
    send("quit")
    p.wait()
    ms = [1000 * r for r in replies]
    rtt = [1000 * r for r in trips]
    worst_trip = max(rtt)
    late = [m for m in ms if m > clock + worst_trip]
    print("%d ponder hits, clock %d ms" % (tries, clock))
    print("reply after the hit: median %.2f ms, 90th %.2f ms, worst %.2f ms" %
          (statistics.median(ms), sorted(ms)[int(0.9 * len(ms))], max(ms)))
    print("pipe round trip: median %.2f ms, worst %.2f ms" % (statistics.median(rtt), worst_trip))
    print("later than the clock plus the worst round trip: %d" % len(late))


if __name__ == "__main__":
    main()
