#!/usr/bin/env python3
"""Turns games saved by xboard (-sgf) into the data the WDL model is fitted to.

Every move of a game carries the mover's score in its comment ("{+0.14/6 0.1}",
pawns from the mover's point of view); each becomes one sample of (game ply,
score in centipawns, the game's result for the mover). The samples are counted
by ply and by score rounded to 10 centipawns, which is all the fit reads.

usage: tools/wdl/extract.py GAMES.pgn... > tools/wdl/data.csv
"""
import re
import sys
from collections import Counter

# Scores beyond these are mates or games long decided: they say nothing about
# where the chances change.
MAX_CP = 1000
# The first moves are chosen with variety (tools/wdl/play.sh): not the best.
FIRST_PLY = 16
LAST_PLY = 400

TAG = re.compile(r'^\[(\w+) "(.*)"\]')
TOKEN = re.compile(r'\{([^}]*)\}|(\d+)\.(?:\.\.)?|(1-0|0-1|1/2-1/2|\*)|([^\s{}]+)')
SCORE = re.compile(r'^([+-]?\d+\.\d+)/(\d+)')


def games(lines):
    """Yields (result, text of the moves) for each game."""
    result, moves = None, []
    for line in lines:
        m = TAG.match(line)
        if m:
            if moves and result:
                yield result, " ".join(moves)
                moves = []
            if m.group(1) == "Result":
                result = m.group(2)
        elif line.strip():
            moves.append(line.strip())
    if moves and result:
        yield result, " ".join(moves)


def samples(result, text):
    """Yields (ply, cp, outcome for the mover: 1 win, 0 draw, -1 loss)."""
    white = {"1-0": 1, "0-1": -1, "1/2-1/2": 0}.get(result)
    if white is None:
        return
    ply = -1
    for m in TOKEN.finditer(text):
        comment, _, _, move = m.groups()
        if move:
            ply += 1
        elif comment is not None and ply >= 0:
            s = SCORE.match(comment.strip())
            if not s:
                continue
            cp = round(float(s.group(1)) * 100)
            if FIRST_PLY <= ply <= LAST_PLY and abs(cp) <= MAX_CP:
                yield ply, cp, white if ply % 2 == 0 else -white


def main():
    counts = Counter()
    n = 0
    for name in sys.argv[1:]:
        with open(name, encoding="utf-8", errors="replace") as f:
            for result, text in games(f):
                n += 1
                for ply, cp, outcome in samples(result, text):
                    counts[(ply, int(round(cp / 10.0)) * 10, outcome)] += 1
    print("# %d games; ply,cp,wins,draws,losses (for the side that moved)" % n)
    keys = sorted({(p, c) for p, c, _ in counts})
    for p, c in keys:
        print("%d,%d,%d,%d,%d" % (p, c, counts[(p, c, 1)], counts[(p, c, 0)], counts[(p, c, -1)]))


if __name__ == "__main__":
    main()
