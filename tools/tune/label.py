#!/usr/bin/env python3
"""Scores positions with Debian's stockfish as an oracle.

Reads "FEN | result | ..." lines on standard input and writes
"FEN | result | expected score for White" lines on standard output, in the
same order. The expected score is stockfish's own win/draw/loss estimate at a
fixed depth (UCI_ShowWDL): (wins + draws / 2) / 1000, turned to White's side.

usage: label.py [-j JOBS] [-d DEPTH] [--stockfish PATH] < positions > data
"""
import argparse
import subprocess
import sys
import threading


def score_chunk(lines, depth, program, out, slot):
    sf = subprocess.Popen([program], stdin=subprocess.PIPE, stdout=subprocess.PIPE, text=True, bufsize=1)

    def send(text):
        sf.stdin.write(text + "\n")
        sf.stdin.flush()

    def wait_for(word):
        while True:
            line = sf.stdout.readline()
            if not line:
                raise RuntimeError("stockfish ended")
            if line.startswith(word):
                return line

    send("uci")
    wait_for("uciok")
    for option in ("Threads value 1", "Hash value 16", "UCI_ShowWDL value true"):
        send("setoption name " + option)
    send("isready")
    wait_for("readyok")
    results = []
    for line in lines:
        fen = line.split("|")[0].strip()
        result = line.split("|")[1].strip()
        send("position fen " + fen)
        send("go depth %d" % depth)
        wdl = None
        while True:
            reply = sf.stdout.readline()
            if not reply:
                raise RuntimeError("stockfish ended")
            if reply.startswith("bestmove"):
                break
            words = reply.split()
            if "wdl" in words and "upperbound" not in words and "lowerbound" not in words:
                i = words.index("wdl")
                wdl = [int(w) for w in words[i + 1:i + 4]]
        if wdl is None:
            results.append(None)
            continue
        expected = (wdl[0] + wdl[1] / 2) / 1000
        if fen.split()[1] == "b":
            expected = 1 - expected
        results.append("%s | %s | %.3f" % (fen, result, expected))
    send("quit")
    sf.wait()
    out[slot] = results


def main():
    ap = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    ap.add_argument("-j", type=int, default=2, help="stockfish processes at once")
    ap.add_argument("-d", type=int, default=8, help="depth of each search")
    ap.add_argument("--stockfish", default="/usr/games/stockfish")
    args = ap.parse_args()
    lines = [l.rstrip("\n") for l in sys.stdin if l.strip() and not l.startswith("#")]
    jobs = max(1, args.j)
    out = [None] * jobs
    workers = []
    for i in range(jobs):
        chunk = lines[len(lines) * i // jobs:len(lines) * (i + 1) // jobs]
        w = threading.Thread(target=score_chunk, args=(chunk, args.d, args.stockfish, out, i))
        w.start()
        workers.append(w)
    for w in workers:
        w.join()
    missing = 0
    for results in out:
        if results is None:
            sys.exit("label.py: a stockfish process failed")
        for r in results:
            if r is None:
                missing += 1
            else:
                print(r)
    if missing:
        print("label.py: %d positions got no score" % missing, file=sys.stderr)


if __name__ == "__main__":
    main()
