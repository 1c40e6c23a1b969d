#!/usr/bin/env python3
# The UCI driver of threads_bench.sh: runs one engine over the bench
# positions at each number of threads and prints the figures.
#
#   threads_bench.py ENGINE POSITIONS-HEADER [--threads 1,2,4,8]
#                    [--movetime MS] [--depth N] [--hash MB] [--runs N] [--search NAME]
#
# For every thread count a fresh engine process gets Threads, Hash, Search
# (default classic) and OwnBook false; every search starts from cleared tables ("ucinewgame" and
# "Clear Hash"). Per position: the nodes per second of a "go infinite"
# stopped after MS milliseconds (the last report's nodes over its time: the
# engine ends a "go movetime" early when the next iteration would not fit,
# so that would not be a fixed time), and the wall time and the node count
# that the "info depth N" line of a "go depth N" gives. With --runs the figures are
# the medians of that many searches. Ratios are to the first thread count.
import argparse
import math
import re
import statistics
import subprocess
import sys
import time


def positions(header):
    # {"name", "fen", depth}, as bench_positions.h lists them.
    entry = re.compile(r'^\s*\{"([^"]+)",\s*"([^"]+)",\s*\d+\},')
    with open(header) as f:
        found = [m.groups() for m in map(entry.match, f) if m]
    if not found:
        sys.exit("threads_bench.py: no positions in %s" % header)
    return found


class Engine:
    def __init__(self, command):
        self.proc = subprocess.Popen([command], stdin=subprocess.PIPE, stdout=subprocess.PIPE,
                                     stderr=subprocess.DEVNULL, text=True, bufsize=1)

    def send(self, line):
        self.proc.stdin.write(line + "\n")
        self.proc.stdin.flush()

    def until(self, prefix, seen=None):
        # Lines up to the first that starts with prefix (which ends them).
        lines = []
        while True:
            line = self.proc.stdout.readline()
            if not line:
                sys.exit("threads_bench.py: the engine ended (waiting for %r)" % prefix)
            line = line.strip()
            if seen:
                seen(line)
            lines.append(line)
            if line.startswith(prefix):
                return lines

    def ready(self):
        self.send("isready")
        self.until("readyok")

    def quit(self):
        try:
            self.send("quit")
            self.proc.wait(timeout=10)
        except (BrokenPipeError, subprocess.TimeoutExpired):
            self.proc.kill()


def field(line, name):
    words = line.split()
    for i, w in enumerate(words[:-1]):
        if w == name:
            return int(words[i + 1])
    return None


def start(command, threads, hash_mb, search):
    e = Engine(command)
    e.send("uci")
    lines = e.until("uciok")
    if not any(l.startswith("option name Threads ") for l in lines):
        sys.exit("threads_bench.py: the engine has no Threads option")
    e.send("setoption name Threads value %d" % threads)
    e.send("setoption name Hash value %d" % hash_mb)
    e.send("setoption name OwnBook value false")
    e.send("setoption name Search value " + search)
    e.ready()
    return e


def fresh(e, fen):
    e.send("ucinewgame")
    e.send("setoption name Clear Hash")
    e.ready()
    e.send("position fen " + fen)


def nps(e, fen, movetime):
    # The last "info ... nodes N ... time T" before bestmove.
    fresh(e, fen)
    e.send("go infinite")
    time.sleep(movetime / 1000.0)
    e.send("stop")
    nodes = ms = None
    for line in e.until("bestmove"):
        n, t = field(line, "nodes"), field(line, "time")
        if line.startswith("info") and n is not None and t is not None:
            nodes, ms = n, t
    return nodes * 1000.0 / ms if nodes and ms else None


def depth_time(e, fen, depth):
    # The time and the nodes on the "info depth N" line; None when the
    # search ends before it (a mate found earlier).
    fresh(e, fen)
    e.send("go depth %d" % depth)
    ms = nodes = None
    for line in e.until("bestmove"):
        if line.startswith("info depth %d " % depth) and field(line, "time") is not None:
            ms, nodes = field(line, "time"), field(line, "nodes")
    return ms, nodes


def median(values):
    values = [v for v in values if v is not None]
    return statistics.median(values) if values else None


def geomean(values):
    values = [v for v in values if v]
    return math.exp(sum(map(math.log, values)) / len(values)) if values else None


def fmt(v, pattern):
    return format(v, pattern) if v is not None else "-"


def ratio(a, b):
    return a / b if a and b else None


def table(title, names, counts, figures, pattern, unit, faster):
    # figures[count][position]; faster(base, this) is the speed-up.
    print()
    print("%s (%s; ratio to %d thread%s)" % (title, unit, counts[0], "" if counts[0] == 1 else "s"))
    head = "%-14s" % "position"
    for c in counts:
        head += " %10s" % ("%d thr" % c)
        if c != counts[0]:
            head += " %6s" % "ratio"
    print(head)
    ratios = {c: [] for c in counts[1:]}
    for p, name in enumerate(names):
        row = "%-14s" % name
        for c in counts:
            row += " %10s" % fmt(figures[c][p], pattern)
            if c != counts[0]:
                r = faster(figures[counts[0]][p], figures[c][p])
                ratios[c].append(r)
                row += " %6s" % fmt(r, ".2f")
        print(row)
    for label, f in (("median", median), ("geomean", geomean)):
        row = "%-14s" % label
        for c in counts:
            row += " %10s" % ""
            if c != counts[0]:
                row += " %6s" % fmt(f(ratios[c]), ".2f")
        print(row)


def main():
    a = argparse.ArgumentParser(description="Search speed of the engine at several thread counts")
    a.add_argument("engine")
    a.add_argument("header")
    a.add_argument("--threads", default="1,2,4,8")
    a.add_argument("--movetime", type=int, default=3000)
    a.add_argument("--depth", type=int, default=12)
    a.add_argument("--hash", type=int, default=256)
    a.add_argument("--runs", type=int, default=1)
    a.add_argument("--search", default="classic")
    args = a.parse_args()
    counts = [int(c) for c in args.threads.replace(" ", ",").split(",") if c]
    pos = positions(args.header)
    names = [n for n, _ in pos]

    print("engine %s, Search %s, Hash %d MB, movetime %d ms, depth %d, %d run%s per figure" %
          (args.engine, args.search, args.hash, args.movetime, args.depth, args.runs, "" if args.runs == 1 else "s"))
    speed, depth, nodes = {}, {}, {}
    began = time.time()
    for c in counts:
        e = start(args.engine, c, args.hash, args.search)
        speed[c] = [median([nps(e, fen, args.movetime) for _ in range(args.runs)]) for _, fen in pos]
        runs = [[depth_time(e, fen, args.depth) for _ in range(args.runs)] for _, fen in pos]
        depth[c] = [median([ms for ms, _ in r]) for r in runs]
        nodes[c] = [median([n for _, n in r]) for r in runs]
        e.quit()
        print("%d thread%s done (%.0f s so far)" % (c, "" if c == 1 else "s", time.time() - began), flush=True)

    table("Nodes per second, go infinite stopped after %d ms" % args.movetime, names, counts,
          {c: [v / 1000 if v else None for v in speed[c]] for c in counts}, ".0f", "knps",
          lambda base, this: ratio(this, base))
    table("Time to complete depth %d" % args.depth, names, counts, depth, ".0f", "ms",
          lambda base, this: ratio(base, this))
    table("Nodes to complete depth %d, all threads" % args.depth, names, counts,
          {c: [v / 1000 if v else None for v in nodes[c]] for c in counts}, ".0f", "thousands",
          lambda base, this: ratio(this, base))
    print("('-': no figure; the search ended before the depth, as on a mate found earlier)")


if __name__ == "__main__":
    main()
