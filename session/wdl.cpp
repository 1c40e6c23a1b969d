#include "session/wdl.h"

#include <cmath>

#include "search/quiesce.h"

namespace kelvaris {

// The model's two numbers at a game ply, as cubics in ply / 64 fitted by
// tools/wdl/fit.py: a, the score at which a win is as likely as not, and b,
// how quickly the chances change around it (both in centipawns). Between
// the fitted plies the ends hold.
static const double aCoefficients[] = {136.791, -169.696, 133.694, -15.381};
static const double bCoefficients[] = {189.475, -191.660, 107.537, -16.798};
constexpr int FIRST_PLY = 16, LAST_PLY = 200;

// Scores this far from infinity are mates.
constexpr int MATE_SCORES = INF - 64;

static double cubic(const double* c, double x) { return c[0] + x * (c[1] + x * (c[2] + x * c[3])); }

// The chance of a win with the score s, per mille.
static int perMille(double a, double b, double s) { return static_cast<int>(std::lround(1000.0 / (1.0 + std::exp((a - s) / b)))); }

Wdl wdlOf(int score, int ply) {
    if (score >= MATE_SCORES) return {1000, 0, 0};
    if (score <= -MATE_SCORES) return {0, 0, 1000};
    const int p = ply < FIRST_PLY ? FIRST_PLY : (ply > LAST_PLY ? LAST_PLY : ply);
    const double x = p / 64.0;
    const double a = cubic(aCoefficients, x), b = cubic(bCoefficients, x);
    int win = perMille(a, b, score), loss = perMille(a, b, -score);
    // Rounded, the two may leave a draw of -1 where it has no chance at all.
    if (win + loss > 1000) (win > loss ? win : loss) = 1000 - (win > loss ? loss : win);
    return {win, 1000 - win - loss, loss};
}

}  // namespace kelvaris
