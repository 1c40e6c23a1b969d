#!/usr/bin/env python3
"""How soon "quit" and the end of input end the engine, in each state.

  bench/quit_bench.py [ENGINE] [-n TRIES] [--hash MB]

Starts the engine (default build/kelvaris) TRIES times per state (default 5)
and times, from the moment "quit" is written or the input is closed, until
the process has ended: idle; searching without limit; right after a Hash
resize to MB megabytes (default 16384; the system gives the memory as it is
touched, so this needs no free memory of that size); right after Clear Hash
on such a table after a second of search; replaying four lines of 65,534
characters; with 100 lines queued behind a search; counting perft at depth 12
in xboard mode; reading a 100 MB book at start-up. Prints the median and the
slowest time per state. A bench: it prints figures, it never fails.
"""
import os
import shutil
import statistics
import subprocess
import sys
import tempfile
import time


def long_line():
    line = "position startpos moves"
    while len(line) + 25 < 65534:
        line += " g1f3 g8f6 f3g1 f6g8"
    return line + " e2e4"


def states(mb):
    line = long_line()
    return [
        ("idle", "uci", ["uci", "isready"], "readyok", []),
        ("searching", "uci", ["uci", "position startpos", "go infinite"], "info depth 8", []),
        ("Hash resize", "uci", ["uci", "isready"], "readyok", ["setoption name Hash value %d" % mb]),
        ("Clear Hash after search", "uci",
         ["uci", "setoption name Hash value %d" % mb, "position startpos", "go movetime 1000"], "bestmove",
         ["setoption name Clear Hash"]),
        ("long replays", "uci", ["uci", "isready"], "readyok", [line] * 4),
        ("100 lines queued", "uci", ["uci", "position startpos", "go depth 40"], "info depth 3",
         ["position startpos moves e2e4", "go depth 30"] * 50),
        ("perft", "xboard", ["xboard", "new", "sd 12"], "feature", ["perft"]),
        ("book read", "book", [], None, []),
    ]


def book(directory):
    path = os.path.join(directory, "kelbook.pgn")
    with open(path, "w") as f:
        f.write('[White "Kelvaris 5.3.2 QZ"]\n\n1. e4 e5 ')
        n, size = 2, 0
        while size < 100 << 20:
            chunk = "".join("%d. Nf3 Nf6 %d. Ng1 Ng8\n" % (k, k + 1) for k in range(n, n + 2000, 2))
            f.write(chunk)
            size += len(chunk)
            n += 2000
        f.write("*\n")


def run(engine, directory, setup, ready, then, by_end):
    p = subprocess.Popen([engine], cwd=directory, stdin=subprocess.PIPE, stdout=subprocess.PIPE,
                         stderr=subprocess.DEVNULL, bufsize=0)

    def send(line):
        p.stdin.write((line + "\n").encode())

    for line in setup:
        send(line)
    p.stdin.flush()
    if ready:
        while True:
            out = p.stdout.readline().decode()
            if not out or out.startswith(ready):
                break
    for line in then:
        send(line)
    start = time.monotonic()
    if by_end:
        p.stdin.close()
    else:
        send("quit")
        p.stdin.flush()
    # Whatever it prints meanwhile is read, so that it never waits on the pipe.
    while p.stdout.read(65536):
        pass
    p.wait()
    return (time.monotonic() - start) * 1000


def main():
    args = sys.argv[1:]
    engine = os.path.join(os.path.dirname(__file__), "..", "build", "kelvaris")
    tries, mb = 5, 16384
    i = 0
    while i < len(args):
        if args[i] == "-n":
            tries = int(args[i + 1]); i += 2
        elif args[i] == "--hash":
            mb = int(args[i + 1]); i += 2
        else:
            engine = args[i]; i += 1
    engine = os.path.abspath(engine)
    plain = tempfile.mkdtemp(prefix="kelvaris-quit-bench-")
    with_book = tempfile.mkdtemp(prefix="kelvaris-quit-bench-book-")
    book(with_book)
    try:
        print("%-36s %8s %12s" % ("state", "median ms", "slowest ms"))
        for name, kind, setup, ready, then in states(mb):
            for by_end in (False, True):
                times = []
                for _ in range(tries):
                    if kind == "book":
                        times.append(run(engine, with_book, [], None, [], by_end))
                    else:
                        times.append(run(engine, plain, setup, ready, then, by_end))
                label = name + (", end of input" if by_end else ", quit")
                print("%-36s %8.0f %12.0f" % (label, statistics.median(times), max(times)), flush=True)
    finally:
        shutil.rmtree(plain, ignore_errors=True)
        shutil.rmtree(with_book, ignore_errors=True)


if __name__ == "__main__":
    main()
