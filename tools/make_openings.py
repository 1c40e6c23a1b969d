#!/usr/bin/env python3
"""Writes opening lines for engine matches from kelvaris's own play.

    tools/make_openings.py ENGINE COUNT PLIES > openings.pgn

Each line is the engine against itself in UCI at a shallow depth with
Variety on, so that it picks among the moves near its best: sound, varied
openings of PLIES plies, each line once. The moves are written in coordinate
form, which xboard reads in a PGN file.
"""
import subprocess
import sys


def main():
    engine, count, plies = sys.argv[1], int(sys.argv[2]), int(sys.argv[3])
    p = subprocess.Popen([engine], stdin=subprocess.PIPE, stdout=subprocess.PIPE, text=True, bufsize=1)

    def send(line):
        p.stdin.write(line + "\n")
        p.stdin.flush()

    def until(prefix):
        while True:
            line = p.stdout.readline()
            if not line:
                sys.exit("the engine ended")
            if line.startswith(prefix):
                return line.split()

    send("uci")
    until("uciok")
    send("setoption name OwnBook value false")
    send("setoption name Variety value 40")
    seen = set()
    tries = 0
    while len(seen) < count and tries < count * 20:
        tries += 1
        send("ucinewgame")
        moves = []
        for _ in range(plies):
            send("position startpos moves " + " ".join(moves))
            send("go depth 5")
            best = until("bestmove")[1]
            if best == "0000":
                break
            moves.append(best)
        line = " ".join(moves)
        if len(moves) == plies and line not in seen:
            seen.add(line)
            n = len(seen)
            text = []
            for i, m in enumerate(moves):
                text.append(f"{i // 2 + 1}. {m}" if i % 2 == 0 else m)
            print(f'[Event "opening {n}"]\n[White "?"]\n[Black "?"]\n[Result "*"]\n\n{" ".join(text)} *\n')
    send("quit")
    p.wait()


if __name__ == "__main__":
    main()
