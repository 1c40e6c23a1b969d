#include "session/wdl.h"

#include <cmath>

#include "search/quiesce.h"

namespace kelvaris {

// The model's two numbers at a game ply, as cubics in ply / 64 fitted by
// tools/wdl/fit.py: a, the score at which a win is as likely as not, and b,
// how quickly the chances change around it (both in centipawns). Outside
// the fitted plies the ends hold. tools/wdl/fit.txt and fit-extended.txt
// have the fits' figures.
struct WdlModel {
    double a[4], b[4];
};
static const WdlModel models[] = {
    {{111.307, -116.566, 96.642, -8.488}, {155.380, -150.851, 88.684, -12.791}},  // classic
    {{107.365, 11.250, -23.793, 26.256}, {95.647, -61.877, 20.268, 3.232}},     // extended
};
static_assert(sizeof(models) / sizeof(models[0]) == SEARCH_PROFILES, "a model for each search");
constexpr int FIRST_PLY = 16, LAST_PLY = 200;

// Scores this far from infinity are mates.
constexpr int MATE_SCORES = INF - 64;

static double cubic(const double* c, double x) { return c[0] + x * (c[1] + x * (c[2] + x * c[3])); }

// The chance of a win with the score s, per mille.
static int perMille(double a, double b, double s) { return static_cast<int>(std::lround(1000.0 / (1.0 + std::exp((a - s) / b)))); }

Wdl wdlOf(int score, int ply, SearchProfile search) {
    if (score >= MATE_SCORES) return {1000, 0, 0};
    if (score <= -MATE_SCORES) return {0, 0, 1000};
    const int p = ply < FIRST_PLY ? FIRST_PLY : (ply > LAST_PLY ? LAST_PLY : ply);
    const double x = p / 64.0;
    const WdlModel& m = models[static_cast<int>(search)];
    const double a = cubic(m.a, x), b = cubic(m.b, x);
    int win = perMille(a, b, score), loss = perMille(a, b, -score);
    // Rounded, the two may leave a draw of -1 where it has no chance at all.
    if (win + loss > 1000) (win > loss ? win : loss) = 1000 - (win > loss ? loss : win);
    return {win, 1000 - win - loss, loss};
}

}  // namespace kelvaris
