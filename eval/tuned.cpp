#include "eval/tuned.h"

#include <cstring>

#include "board/attacks.h"
#include "eval/tuned_weights.h"

namespace kelvaris {

namespace {

constexpr u64 DARK_SQUARES = 0xAA55AA55AA55AA55ULL;
constexpr u64 RANK_1 = 0xFFULL;

// Both halves of a weight in one int, the middle game in the high half: one
// add sums both. A side's sums stay far inside 16 bits each.
constexpr int32_t pack(Score s) { return s.mg * 65536 + s.eg; }
inline int packedEg(int32_t v) { return static_cast<int16_t>(static_cast<uint16_t>(v & 0xffff)); }
inline int packedMg(int32_t v) { return (v - packedEg(v)) / 65536; }

struct PackedWeights {
    int32_t w[TERM_COUNT];
};
constexpr PackedWeights packAll() {
    PackedWeights p{};
    for (int i = 0; i < TERM_COUNT; i++) p.w[i] = pack(tunedWeights[i]);
    return p;
}
constexpr PackedWeights packed = packAll();

// The weighted sums of each side, the evaluation's own accumulator.
struct Sums {
    int32_t sum[2] = {0, 0};
    KELVARIS_ALWAYS_INLINE void add(int side, int term, int n) { sum[side] += packed.w[term] * n; }
};

// The same walk recording counts instead of weights, for the tuner.
struct Tracer {
    EvalTrace* trace;
    void add(int side, int term, int n) { trace->coef[term] = static_cast<int16_t>(trace->coef[term] + (side == WHITE ? n : -n)); }
};

inline u64 neighbourFiles(int file) {
    return (file > 0 ? FILE_A << (file - 1) : 0) | (file < 7 ? FILE_A << (file + 1) : 0);
}
inline int distance(int a, int b) {
    const int df = fileOf(a) > fileOf(b) ? fileOf(a) - fileOf(b) : fileOf(b) - fileOf(a);
    const int dr = rankOf(a) > rankOf(b) ? rankOf(a) - rankOf(b) : rankOf(b) - rankOf(a);
    return df > dr ? df : dr;
}

inline u64 westOf(u64 b) { return (b & ~FILE_A) >> 1; }
inline u64 eastOf(u64 b) { return (b & ~FILE_H) << 1; }
inline u64 fillUp(u64 b) {
    b |= b << 8;
    b |= b << 16;
    return b | b << 32;
}
inline u64 fillDown(u64 b) {
    b |= b >> 8;
    b |= b >> 16;
    return b | b >> 32;
}
// The squares ahead of b as side moves, b itself included.
inline u64 fillAhead(u64 b, int side) { return side == WHITE ? fillUp(b) : fillDown(b); }
// The squares behind b as side moves, b itself left out.
inline u64 spanBehind(u64 b, int side) { return side == WHITE ? fillDown(b >> 8) : fillUp(b << 8); }

// The pawns' terms that depend on the pawns alone: material, squares,
// structure and passed pawns by rank, read from whole sets, which costs no
// branch per pawn. Returns the side's passed pawns.
template <class Bits, class Out>
KELVARIS_ALWAYS_INLINE u64 pawnStructure(const Position& p, int side, Out& out) {
    const int opp = side ^ 1, flip = side == WHITE ? 0 : 56;
    const u64 ownPawns = p.colorb[side] & p.pieceb[PAWN], oppPawns = p.colorb[opp] & p.pieceb[PAWN];
    const u64 oppPawnAttacks = pawnsWest(oppPawns, opp) | pawnsEast(oppPawns, opp);
    const u64 ownPawnAttacks = pawnsWest(ownPawns, side) | pawnsEast(ownPawns, side);
    const u64 ownFiles = fillUp(ownPawns) | fillDown(ownPawns);
    const u64 besides = westOf(ownPawns) | eastOf(ownPawns);
    out.add(side, T_MATERIAL + TP_PAWN, Bits::count(ownPawns));
    for (u64 b = ownPawns; b;) out.add(side, T_PST + TP_PAWN * 64 + (pullLsb(&b) ^ flip), 1);
    // Doubled: an own pawn ahead on the file. Isolated: no own pawn on the
    // next files. Backward: not isolated, no own pawn on the next files
    // beside or behind it, and its stop square covered by an enemy pawn.
    const u64 behindOwn = spanBehind(ownPawns, side);
    const u64 isolated = ownPawns & ~(westOf(ownFiles) | eastOf(ownFiles));
    const u64 backward = ownPawns & ~isolated & ~fillAhead(besides, side) & pawnsBehind(oppPawnAttacks, side);
    out.add(side, T_PAWN_DOUBLED, Bits::sparse(ownPawns & behindOwn));
    out.add(side, T_PAWN_ISOLATED, Bits::sparse(isolated));
    out.add(side, T_PAWN_BACKWARD, Bits::sparse(backward));
    for (u64 b = ownPawns & (ownPawnAttacks | besides); b;) out.add(side, T_PAWN_CONNECTED + rankOf(pullLsb(&b) ^ flip), 1);
    // Passed: no enemy pawn ahead on its file or the next, and the front one of its file.
    const u64 stopped = spanBehind(oppPawns | westOf(oppPawns) | eastOf(oppPawns), side);
    const u64 passed = ownPawns & ~stopped & ~behindOwn;
    for (u64 b = passed; b;) out.add(side, T_PASSED + rankOf(pullLsb(&b) ^ flip), 1);
    return passed;
}

// What the side's passed pawns get from the rest of the board: an empty
// stop square, and the kings' distances to it.
template <class Out>
KELVARIS_ALWAYS_INLINE void passerTerms(const Position& p, int side, u64 passed, Out& out) {
    const int opp = side ^ 1, flip = side == WHITE ? 0 : 56;
    const u64 occ = p.colorb[0] | p.colorb[1];
    for (u64 b = passed; b;) {
        const int s = pullLsb(&b);
        const int rank = rankOf(s ^ flip);
        const int stop = s + (side == WHITE ? 8 : -8);
        if (!(BIT[stop] & occ)) out.add(side, T_PASSED_FREE + rank, 1);
        const int weight = rank - 2;
        if (weight > 0) {
            out.add(side, T_PASSED_OWN_KING + distance(p.kingpos[side], stop), weight);
            out.add(side, T_PASSED_ENEMY_KING + distance(p.kingpos[opp], stop), weight);
        }
    }
}

// The pieces of one kind: material, squares, mobility and the attack units
// on the enemy king zone (a minor piece 2 a square, a rook 3, a queen 5).
// Returns every square they attack.
template <class Bits, int KIND, class Out>
KELVARIS_ALWAYS_INLINE u64 pieceKind(u64 pieces, int side, u64 occ, u64 area, u64 zone, int* units, Out& out) {
    constexpr int mobility = KIND == TP_KNIGHT ? T_MOB_KNIGHT
                             : KIND == TP_BISHOP ? T_MOB_BISHOP
                             : KIND == TP_ROOK   ? T_MOB_ROOK
                                                 : T_MOB_QUEEN;
    constexpr int weight = KIND == TP_QUEEN ? 5 : KIND == TP_ROOK ? 3 : 2;
    const int flip = side == WHITE ? 0 : 56;
    u64 reach = 0;
    out.add(side, T_MATERIAL + KIND, Bits::count(pieces));
    for (u64 b = pieces; b;) {
        const int s = pullLsb(&b);
        u64 a;
        if constexpr (KIND == TP_KNIGHT)
            a = nmoves[s];
        else if constexpr (KIND == TP_BISHOP)
            a = bishopAttacks(occ, s);
        else if constexpr (KIND == TP_ROOK)
            a = rookAttacks(occ, s);
        else
            a = rookAttacks(occ, s) | bishopAttacks(occ, s);
        out.add(side, T_PST + KIND * 64 + (s ^ flip), 1);
        out.add(side, mobility + Bits::count(a & area), 1);
        *units += weight * Bits::sparse(a & zone);
        reach |= a;
    }
    return reach;
}

// Pieces: material, squares, mobility, their files and outposts, the attack
// on the enemy king and the threats on enemy pieces; then the own king.
template <class Bits, class Out>
KELVARIS_ALWAYS_INLINE void pieceTerms(const Position& p, int side, Out& out) {
    const int opp = side ^ 1, flip = side == WHITE ? 0 : 56;
    const u64 own = p.colorb[side], enemy = p.colorb[opp];
    const u64 occ = own | enemy;
    const u64 ownPawns = own & p.pieceb[PAWN], oppPawns = enemy & p.pieceb[PAWN];
    const u64 ownPawnAttacks = pawnsWest(ownPawns, side) | pawnsEast(ownPawns, side);
    const u64 oppPawnAttacks = pawnsWest(oppPawns, opp) | pawnsEast(oppPawns, opp);
    // Mobility counts squares not held by own pieces nor covered by enemy pawns.
    const u64 area = ~own & ~oppPawnAttacks;
    const int oppKing = p.kingpos[opp];
    const u64 zone = kmoves[oppKing] | BIT[oppKing];
    // Outposts: ranks 4 to 6, protected by an own pawn, out of reach of every enemy pawn.
    const u64 outposts = (side == WHITE ? 0x0000FFFFFF000000ULL : 0x000000FFFFFF0000ULL) & ownPawnAttacks &
                         ~spanBehind(westOf(oppPawns) | eastOf(oppPawns), side);
    int units = 0;

    const u64 knights = own & p.pieceb[KNIGHT], bishops = own & p.pieceb[BISHOP];
    const u64 minorReach = pieceKind<Bits, TP_KNIGHT>(knights, side, occ, area, zone, &units, out) |
                           pieceKind<Bits, TP_BISHOP>(bishops, side, occ, area, zone, &units, out);
    out.add(side, T_KNIGHT_OUTPOST, Bits::sparse(knights & outposts));
    out.add(side, T_BISHOP_OUTPOST, Bits::sparse(bishops & outposts));
    if (Bits::count(bishops) >= 2) out.add(side, T_BISHOP_PAIR, 1);
    const u64 rooks = own & p.pieceb[ROOK];
    const u64 rookReach = pieceKind<Bits, TP_ROOK>(rooks, side, occ, area, zone, &units, out);
    for (u64 b = rooks; b;) {
        const u64 file = FILE_A << fileOf(pullLsb(&b));
        if (!(file & (ownPawns | oppPawns)))
            out.add(side, T_ROOK_OPEN, 1);
        else if (!(file & ownPawns))
            out.add(side, T_ROOK_SEMI_OPEN, 1);
    }
    pieceKind<Bits, TP_QUEEN>(own & p.pieceb[QUEEN], side, occ, area, zone, &units, out);
    out.add(side, T_KING_ATTACK + (units < KING_ATTACK_SIZE ? units : KING_ATTACK_SIZE - 1), 1);

    const u64 enemyMajors = enemy & (p.pieceb[ROOK] | p.pieceb[QUEEN]);
    if (ownPawnAttacks & enemy & ~oppPawns & ~p.pieceb[KING]) {
        out.add(side, T_THREAT_BY_PAWN + 0, Bits::sparse(ownPawnAttacks & enemy & p.pieceb[KNIGHT]));
        out.add(side, T_THREAT_BY_PAWN + 1, Bits::sparse(ownPawnAttacks & enemy & p.pieceb[BISHOP]));
        out.add(side, T_THREAT_BY_PAWN + 2, Bits::sparse(ownPawnAttacks & enemy & p.pieceb[ROOK]));
        out.add(side, T_THREAT_BY_PAWN + 3, Bits::sparse(ownPawnAttacks & enemy & p.pieceb[QUEEN]));
    }
    if (minorReach & enemyMajors) {
        out.add(side, T_THREAT_BY_MINOR + 0, Bits::sparse(minorReach & enemy & p.pieceb[ROOK]));
        out.add(side, T_THREAT_BY_MINOR + 1, Bits::sparse(minorReach & enemy & p.pieceb[QUEEN]));
    }
    out.add(side, T_THREAT_BY_ROOK, Bits::sparse(rookReach & enemy & p.pieceb[QUEEN]));

    // The own king: its square and the pawns in front of it.
    const int k = p.kingpos[side];
    out.add(side, T_PST + TP_KING * 64 + (k ^ flip), 1);
    const u64 files = (FILE_A << fileOf(k)) | neighbourFiles(fileOf(k));
    const u64 ahead1 = pawnsStep(RANK_1 << (8 * rankOf(k)), side), ahead2 = pawnsStep(ahead1, side);
    out.add(side, T_SHIELD_NEAR, Bits::sparse(files & ahead1 & ownPawns));
    out.add(side, T_SHIELD_FAR, Bits::sparse(files & ahead2 & ownPawns));
    if (!((FILE_A << fileOf(k)) & ownPawns)) out.add(side, T_KING_OPEN_FILE, 1);
}

// How much of the end-game half counts: little when the side ahead in
// material has no pawn and at most a minor piece more, or with no pawns and
// equal material; half with bishops of opposite colours alone.
template <class Bits>
KELVARIS_ALWAYS_INLINE int endgameScale(const Position& p) {
    const u64 pawns = p.pieceb[PAWN];
    if (p.mat == 0 && !pawns) return SCALE_NORMAL / 4;
    if (p.mat != 0) {
        const int strong = p.mat > 0 ? WHITE : BLACK;
        if (!(p.colorb[strong] & pawns)) {
            int pieces[2];
            for (int c = 0; c < 2; c++)
                pieces[c] = 290 * Bits::count(p.colorb[c] & p.pieceb[KNIGHT]) + 310 * Bits::count(p.colorb[c] & p.pieceb[BISHOP]) +
                            500 * Bits::count(p.colorb[c] & p.pieceb[ROOK]) + 950 * Bits::count(p.colorb[c] & p.pieceb[QUEEN]);
            if (pieces[strong] - pieces[strong ^ 1] < 400) return SCALE_NORMAL / 4;
        }
    }
    const u64 bishops = p.pieceb[BISHOP];
    if (!(p.pieceb[KNIGHT] | p.pieceb[ROOK] | p.pieceb[QUEEN]) && Bits::count(p.colorb[WHITE] & bishops) == 1 &&
        Bits::count(p.colorb[BLACK] & bishops) == 1) {
        const u64 dark = bishops & DARK_SQUARES;
        if (dark && dark != bishops) return SCALE_NORMAL / 2;
    }
    return SCALE_NORMAL;
}

template <class Bits>
KELVARIS_ALWAYS_INLINE int gamePhase(const Position& p) {
    const int ph = Bits::count(p.pieceb[KNIGHT] | p.pieceb[BISHOP]) + 2 * Bits::count(p.pieceb[ROOK]) +
                   4 * Bits::count(p.pieceb[QUEEN]);
    return ph < PHASE_FULL ? ph : PHASE_FULL;
}

// Every term but the pawns' own.
template <class Bits, class Out>
KELVARIS_ALWAYS_INLINE void boardTerms(const Position& p, int side, u64 passed, Out& out) {
    for (int c = WHITE; c <= BLACK; c++) {
        passerTerms(p, c, passed & p.colorb[c], out);
        pieceTerms<Bits>(p, c, out);
    }
    out.add(side, T_TEMPO, 1);
}

template <class Bits, class Out>
KELVARIS_ALWAYS_INLINE void allTerms(const Position& p, int side, Out& out) {
    const u64 passed = pawnStructure<Bits>(p, WHITE, out) | pawnStructure<Bits>(p, BLACK, out);
    boardTerms<Bits>(p, side, passed, out);
}

template <class Bits>
KELVARIS_ALWAYS_INLINE int blended(const Position& p, int side, const Sums& sums) {
    const int32_t diff = sums.sum[WHITE] - sums.sum[BLACK];
    const int v = blendScore(packedMg(diff), packedEg(diff), gamePhase<Bits>(p), endgameScale<Bits>(p));
    return side == WHITE ? v : -v;
}

template <class Bits>
KELVARIS_ALWAYS_INLINE int evalTunedWith(const Position& p, int side) {
    Sums sums;
    allTerms<Bits>(p, side, sums);
    return blended<Bits>(p, side, sums);
}

template <class Bits>
KELVARIS_ALWAYS_INLINE int evalTunedCached(const Position& p, int side, PawnCache& cache) {
    const u64 white = p.colorb[WHITE] & p.pieceb[PAWN], black = p.colorb[BLACK] & p.pieceb[PAWN];
    PawnEntry& e = cache.slot(white, black);
    if (e.pawns[WHITE] != white || e.pawns[BLACK] != black) {
        Sums pawns;
        e.passed = pawnStructure<Bits>(p, WHITE, pawns) | pawnStructure<Bits>(p, BLACK, pawns);
        e.sum = pawns.sum[WHITE] - pawns.sum[BLACK];
        e.pawns[WHITE] = white;
        e.pawns[BLACK] = black;
    }
    Sums sums;
    sums.sum[WHITE] = e.sum;
    boardTerms<Bits>(p, side, e.passed, sums);
    return blended<Bits>(p, side, sums);
}

#if defined(KELVARIS_POPCOUNT_DISPATCH)
KELVARIS_POPCOUNT_TARGET int evalTunedHard(const Position& p, int side) { return evalTunedWith<HardBits>(p, side); }
KELVARIS_POPCOUNT_TARGET int evalTunedHard(const Position& p, int side, PawnCache& cache) {
    return evalTunedCached<HardBits>(p, side, cache);
}
#endif

}  // namespace

int evalTuned(const Position& p, int side) {
#if defined(KELVARIS_POPCOUNT_DISPATCH)
    if (hasPopcount) return evalTunedHard(p, side);
#endif
    return evalTunedWith<TableBits>(p, side);
}

int evalTuned(const Position& p, int side, PawnCache& cache) {
#if defined(KELVARIS_POPCOUNT_DISPATCH)
    if (hasPopcount) return evalTunedHard(p, side, cache);
#endif
    return evalTunedCached<TableBits>(p, side, cache);
}

void traceTuned(const Position& p, int side, EvalTrace* trace) {
    std::memset(trace->coef, 0, sizeof(trace->coef));
    Tracer out{trace};
    allTerms<TableBits>(p, side, out);
    trace->phase = gamePhase<TableBits>(p);
    trace->scale = endgameScale<TableBits>(p);
}

int scoreTrace(const EvalTrace& trace, const Score* weights, int side) {
    int mg = 0, eg = 0;
    for (int i = 0; i < TERM_COUNT; i++) {
        mg += trace.coef[i] * weights[i].mg;
        eg += trace.coef[i] * weights[i].eg;
    }
    const int v = blendScore(mg, eg, trace.phase, trace.scale);
    return side == WHITE ? v : -v;
}

}  // namespace kelvaris
