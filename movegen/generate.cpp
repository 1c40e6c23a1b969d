#include "movegen/generate.h"

#include <type_traits>

namespace kelvaris {

// Anything but the first three directions falls to the 135-degree diagonal, so the caller must
// pass the direction of a line that really joins its squares.
static inline u64 lineAttacks(int dir, u64 o, int s) {
    switch (dir) {
        case DIR_RANK: return rankAttacks(o, s);
        case DIR_FILE: return fileAttacks(o, s);
        case DIR_45: return diag45Attacks(o, s);
        default: return diag135Attacks(o, s);
    }
}

static inline bool onSeventh(int sq, int c) { return rankOf(sq) == (c == WHITE ? 6 : 1); }
static inline bool onSecond(int sq, int c) { return rankOf(sq) == (c == WHITE ? 1 : 6); }
// The from square sits in the low six bits, the target starts at bit 6, the promotion piece at bit
// 12, the moving piece at bit 15 and the colour at bit 18. Target and promotion stay zero here and
// are ORed in later, as in QUEEN << 12.
static inline Move pieceWord(int sq, int piece, int c) { return static_cast<Move>(sq | piece << 15 | c << 18); }

// En-passant square usable by a pawn of c pinned on a diagonal.
static inline u64 pinnedEpTarget(const Position& p, int c) {
    // Zero means that there is no en-passant square; square 0 is never a real one, since those lie
    // on rank index 5 or 2.
    const int ep = p.flags & EP_MASK;
    return ep && rankOf(ep) == (c == WHITE ? 5 : 2) ? BIT[ep] : 0;
}

// An en-passant capture from sq takes two men off their squares and fills a
// third: the king must not be left to a slider (along the rank of both pawns,
// or any line through the taken one), and in check the capture must take or
// block the checker. Tested on the board as it would stand.
static inline bool epLegal(Position& p, int sq, int ep, int c, int k) {
    // ep ^ 8 finds the pawn being taken, one rank behind the target: 44 gives 36 when White
    // captures, 20 gives 28 when Black does. Only the colour boards change, and repeating the same
    // XORs after the test restores them.
    const u64 moved = BIT[sq] ^ BIT[ep], taken = BIT[ep ^ 8];
    p.colorb[c] ^= moved;
    p.colorb[c ^ 1] ^= taken;
    const bool legal = !battacked(p, k, c);
    p.colorb[c] ^= moved;
    p.colorb[c ^ 1] ^= taken;
    return legal;
}

static inline u64 pinnedPawnCaptures(Position& p, int sq, int c, int k, u64 enemy) {
    // The pawn must share a diagonal with its king, so anything but DIR_45 means the other
    // diagonal. The offset selects captures along that diagonal alone, which keeps the pawn on its
    // pin line. An en-passant square in the result still has to pass epLegal.
    const int kind = getDir(sq, k) == DIR_45 ? PCAP_45 : PCAP_135;
    return (pinnedEpTarget(p, c) | enemy) & pcaps[kind + 64 * c + sq];
}

constexpr u64 SEVENTH[2] = {0x00ff000000000000ULL, 0x000000000000ff00ULL};

// The pawns that can add anything to the captures stage: an enemy man on a
// capture square, the en-passant square in reach, or the seventh rank. The
// others would add nothing, so skipping them keeps the list as it is.
static inline u64 pawnsWithCaptures(u64 pawns, u64 enemy, int c, int ep) {
    // Shifts the enemy men back to the squares that attack them: for White, a man on 35 marks 28
    // (>> 7) and 26 (>> 9). The file masks drop sources that wrapped round the board edge.
    u64 r = c == WHITE ? ((enemy >> 7) & ~FILE_A) | ((enemy >> 9) & ~FILE_H)
                       : ((enemy << 9) & ~FILE_A) | ((enemy << 7) & ~FILE_H);
    r |= SEVENTH[c];
    // The other colour's captures from the en-passant square are exactly the squares from which a
    // pawn of c reaches it.
    if (ep) r |= pcaps[64 * (c ^ 1) + ep];
    return pawns & r;
}

// The pawns that can add anything to the quiet stage: a free square ahead,
// or the seventh rank (under-promotions by capture).
static inline u64 pawnsWithQuiets(u64 pawns, u64 empty, int c) {
    return pawns & (pawnsBehind(empty, c) | SEVENTH[c]);
}

// Counting the free pawns' moves as whole sets, for a list that is only
// counted: the same moves the per-pawn loops below would append.
constexpr u64 THIRD[2] = {0x0000000000ff0000ULL, 0x0000ff0000000000ULL};
constexpr u64 EIGHTH[2] = {0xff00000000000000ULL, 0x00000000000000ffULL};

// Decided at compile time. With a counting list the stages swap the free-pawn loops for set
// arithmetic, so a change to either form must be made in the other or counts and lists will
// differ.
template <class List>
constexpr bool countsOnly() {
    return std::is_same<List, CountOnly<TableBits>>::value
#if defined(KELVARIS_POPCOUNT_DISPATCH)
           || std::is_same<List, CountOnly<HardBits>>::value
#endif
        ;
}

// Captures, en passant and queen promotions of the free pawns.
template <class Bits>
static KELVARIS_ALWAYS_INLINE int countFreePawnCaps(Position& p, u64 free, u64 enemy, u64 empty, int c, int k, int ep) {
    const u64 rest = free & ~SEVENTH[c], promo = free & SEVENTH[c];
    // West and east captures are counted apart because two pawns may attack the same man: that is
    // two moves but only one target bit.
    int n = Bits::count(pawnsWest(rest, c) & enemy) + Bits::count(pawnsEast(rest, c) & enemy);
    if (ep)
        for (u64 b = rest & pcaps[64 * (c ^ 1) + ep]; b;)
            if (epLegal(p, pullLsb(&b), ep, c, k)) n++;
    // Each promotion counts once here, for the queen, and pushes are included although they
    // capture nothing. The other three pieces are counted by countFreePawnQuiets.
    if (promo)
        n += Bits::count(pawnsWest(promo, c) & enemy) + Bits::count(pawnsEast(promo, c) & enemy) +
             Bits::count(pawnsStep(promo, c) & empty);
    return n;
}

// Pushes, double steps and under-promotions of the free pawns.
template <class Bits>
static KELVARIS_ALWAYS_INLINE int countFreePawnQuiets(u64 free, u64 enemy, u64 empty, int c) {
    const u64 single = pawnsStep(free, c) & empty, promo = free & SEVENTH[c];
    // A single step that lands on the third rank began on the second, so stepping those pawns once
    // more gives the double steps. Steps onto the eighth rank are left out, being promotions.
    int n = Bits::count(single & ~EIGHTH[c]) + Bits::count(pawnsStep(single & THIRD[c], c) & empty);
    // Three under-promotions per target. A pawn with a free square ahead and one man to capture
    // adds 2 * 3 = 6 here and 2 queen promotions in the captures stage, 8 in all.
    if (promo)
        n += 3 * (Bits::count(single & EIGHTH[c]) + Bits::count(pawnsWest(promo, c) & enemy) +
                  Bits::count(pawnsEast(promo, c) & enemy));
    return n;
}

// The captures stage. With KEEP it leaves the attack set of every slider it
// visits in att[square], for the quiet stage of the same position.
template <bool KEEP, class List>
static KELVARIS_ALWAYS_INLINE void capsStage(Position& p, int c, int k, u64 pin, List* list, int* n, u64* att) {
    const u64 own = p.colorb[c], enemy = p.colorb[c ^ 1], o = own | enemy, empty = ~o;
    const int ep = p.flags & EP_MASK;

    regKings(p, pieceWord(k, KING, c), kmoves[k] & enemy, list, n, c, 1);

    const u64 pawns = own & p.pieceb[PAWN];
    if constexpr (countsOnly<List>())
        *n += countFreePawnCaps<typename List::Bits>(p, pawns & ~pin, enemy, empty, c, k, ep);
    else
    for (u64 b = pawnsWithCaptures(pawns & ~pin, enemy, c, ep); b;) {
        const int sq = pullLsb(&b);
        u64 caps = pcaps[64 * c + sq] & enemy;
        const Move pw = pieceWord(sq, PAWN, c);
        if (onSeventh(sq, c)) {
            // Queen promotions, by capture or by push, belong to this stage; the quiet stage adds
            // only the lesser pieces for the same targets.
            regMoves(p, pw | QUEEN << 12, caps, list, n, 1);
            regMoves(p, pw | QUEEN << 12, pmoves[64 * c + sq] & empty, list, n, 0);
            continue;
        }
        // The en-passant square is empty, so masking with enemy has removed it; it is put back
        // only if the capture leaves the king unattacked.
        if (ep && (pcaps[64 * c + sq] & BIT[ep]) && epLegal(p, sq, ep, c, k)) caps |= BIT[ep];
        regMoves(p, pw, caps, list, n, 1);
    }
    for (u64 b = pawns & pin; b;) {
        const int sq = pullLsb(&b);
        const int dir = getDir(sq, k);
        // A pawn pinned along a rank has no move: pushes and captures both leave the rank.
        if (dir == DIR_RANK) continue;
        const Move pw = pieceWord(sq, PAWN, c);
        u64 caps = 0, push = 0;
        if (dir == DIR_FILE) {
            push = pmoves[64 * c + sq] & empty;
        } else {
            caps = pinnedPawnCaptures(p, sq, c, k, enemy);
            if (ep && (caps & BIT[ep]) && !epLegal(p, sq, ep, c, k)) caps ^= BIT[ep];
        }
        if (onSeventh(sq, c)) {
            regMoves(p, pw | QUEEN << 12, caps, list, n, 1);
            regMoves(p, pw | QUEEN << 12, push, list, n, 0);
        } else {
            regMoves(p, pw, caps, list, n, 1);
        }
    }
    // Pinned knights are skipped altogether, since no knight move stays on the line of its pin.
    for (u64 b = own & p.pieceb[KNIGHT] & ~pin; b;) {
        const int sq = pullLsb(&b);
        regMoves(p, pieceWord(sq, KNIGHT, c), nmoves[sq] & enemy, list, n, 1);
    }
    for (u64 b = own & p.pieceb[BISHOP] & ~pin; b;) {
        const int sq = pullLsb(&b);
        const u64 a = bishopAttacks(o, sq);
        if (KEEP) att[sq] = a;
        regMoves(p, pieceWord(sq, BISHOP, c), a & enemy, list, n, 1);
    }
    for (u64 b = own & p.pieceb[ROOK] & ~pin; b;) {
        const int sq = pullLsb(&b);
        const u64 a = rookAttacks(o, sq);
        if (KEEP) att[sq] = a;
        regMoves(p, pieceWord(sq, ROOK, c), a & enemy, list, n, 1);
    }
    for (u64 b = own & p.pieceb[QUEEN] & ~pin; b;) {
        const int sq = pullLsb(&b);
        const u64 a = rookAttacks(o, sq) | bishopAttacks(o, sq);
        if (KEEP) att[sq] = a;
        regMoves(p, pieceWord(sq, QUEEN, c), a & enemy, list, n, 1);
    }
    // Here pin is not masked with own, yet the words are built with colour c, so pin must hold
    // only men of c.
    for (u64 b = pin & (p.pieceb[BISHOP] | p.pieceb[ROOK] | p.pieceb[QUEEN]); b;) {
        const int sq = pullLsb(&b);
        const int piece = identPiece(p, sq);
        const u64 a = pinnedSliderTargets(sq, piece, k, o);
        if (KEEP) att[sq] = a;
        regMoves(p, pieceWord(sq, piece, c), a & enemy, list, n, 1);
    }
}

// The unnamed checkers argument is ignored. With KEEP false the stage never touches att, so a null
// pointer will do.
void generateCaps(Position& p, u64, int c, int k, u64 pin, Move* list, int* n) { capsStage<false>(p, c, k, pin, list, n, nullptr); }

// The Chess960 castling of c with the rook on sq, if it is legal here (a
// rook has at most one, on its side of the king), else 0. Every square of
// both paths must be empty but for the king and the rook, and the king must
// not cross or land on an attacked square; these are tested with the king
// and the rook off the board, since a rook that leaves can open a line onto
// the king's new square. A castling rook pinned on its rank can never castle
// (the pinner stands next to the king's new square), so only free rooks ask.
// One function for every kind of list, out of line: normal chess never
// calls it.
__attribute__((noinline)) static Move castling960(Position& p, int sq, int c, u64 o) {
    for (int i = c; i < CASTLE_RIGHTS; i += 2) {
        const Castling& rule = p.castle[i];
        if (!(p.flags & (CASTLE_WK << i)) || rule.rook != sq) continue;
        if (o & rule.empty) return 0;
        const u64 both = BIT[p.kingpos[c]] | BIT[sq];
        p.colorb[c] ^= both;
        bool safe = true;
        for (u64 b = rule.path; b && safe;) safe = !battacked(p, pullLsb(&b), c);
        p.colorb[c] ^= both;
        return safe ? rule.move : 0;
    }
    return 0;
}

// Castling after the moves of the rook on sq; rook and king stand on their
// squares whenever the right is still set.
template <class List>
static KELVARIS_ALWAYS_INLINE void castlingFor(Position& p, int sq, int c, u64 o, List* list, int* n) {
    if (p.chess960) {
        if (const Move m = castling960(p, sq, c, o)) addMove(list, n, m);
        return;
    }
    const int fl = p.flags;
    const Move kw = pieceWord(c == WHITE ? 4 : 60, KING, c);
    if (c == WHITE) {
        if ((fl & CASTLE_WK) && sq == 7) {
            if ((rankAttacks(o, 7) & BIT[5]) && !(o & BIT[5]) && !battacked(p, 5, c) && !battacked(p, 6, c))
                addMove(list, n, kw | 6 << 6);
        } else if ((fl & CASTLE_WQ) && sq == 0) {
            if ((rankAttacks(o, 0) & BIT[3]) && !(o & BIT[3]) && !battacked(p, 3, c) && !battacked(p, 2, c))
                addMove(list, n, kw | 2 << 6);
        }
    } else {
        if ((fl & CASTLE_BK) && sq == 63) {
            if ((rankAttacks(o, 63) & BIT[61]) && !(o & BIT[61]) && !battacked(p, 61, c) && !battacked(p, 62, c))
                addMove(list, n, kw | 62 << 6);
        } else if ((fl & CASTLE_BQ) && sq == 56) {
            if ((rankAttacks(o, 56) & BIT[59]) && !(o & BIT[59]) && !battacked(p, 59, c) && !battacked(p, 58, c))
                addMove(list, n, kw | 58 << 6);
        }
    }
}

// The quiet stage. With REUSE the sliders' attack sets come from att, left
// there by capsStage<true> for this same position.
template <bool REUSE, class List>
static KELVARIS_ALWAYS_INLINE void nonCapsStage(Position& p, u64 ch, int c, int k, u64 pin, List* list, int* n, const u64* att) {
    const u64 own = p.colorb[c], enemy = p.colorb[c ^ 1], o = own | enemy, empty = ~o;
    const int forward = c == WHITE ? 8 : -8;

    regKings(p, pieceWord(k, KING, c), kmoves[k] & empty, list, n, c, 0);

    const u64 pawns = own & p.pieceb[PAWN];
    if constexpr (countsOnly<List>())
        *n += countFreePawnQuiets<typename List::Bits>(pawns & ~pin, enemy, empty, c);
    else
    for (u64 b = pawnsWithQuiets(pawns & ~pin, empty, c); b;) {
        const int sq = pullLsb(&b);
        u64 push = pmoves[64 * c + sq] & empty;
        // The second step is looked up from the square ahead, and only when that square is free: a
        // white pawn on 12 takes entry 12 for 20 and entry 20 for 28.
        if (push && onSecond(sq, c)) push = (pmoves[64 * c + sq] | pmoves[64 * c + sq + forward]) & empty;
        if (onSeventh(sq, c)) {
            regPromotions(p, sq, c, push, list, n, 0, 0);
            // Promotion captures are looked up again, because the captures stage gave them only as
            // queen promotions.
            const u64 caps = pcaps[64 * c + sq] & enemy;
            if (caps) regPromotions(p, sq, c, caps, list, n, 1, 0);
        } else {
            regMoves(p, pieceWord(sq, PAWN, c), push, list, n, 0);
        }
    }
    for (u64 b = pawns & pin; b;) {
        const int sq = pullLsb(&b);
        const int dir = getDir(sq, k);
        if (dir == DIR_RANK) continue;
        u64 push = 0;
        if (dir == DIR_FILE) {
            push = pmoves[64 * c + sq] & empty;
            if (push && onSecond(sq, c)) push = (pmoves[64 * c + sq] | pmoves[64 * c + sq + forward]) & empty;
        }
        if (onSeventh(sq, c)) {
            if (dir == DIR_FILE) {
                regPromotions(p, sq, c, push, list, n, 0, 0);
            } else {
                const u64 caps = pinnedPawnCaptures(p, sq, c, k, enemy);
                if (caps) regPromotions(p, sq, c, caps, list, n, 1, 0);
            }
        } else {
            regMoves(p, pieceWord(sq, PAWN, c), push, list, n, 0);
        }
    }
    for (u64 b = own & p.pieceb[KNIGHT] & ~pin; b;) {
        const int sq = pullLsb(&b);
        regMoves(p, pieceWord(sq, KNIGHT, c), nmoves[sq] & empty, list, n, 0);
    }
    // ch is used for nothing else in this stage: a king in check may not castle.
    const bool mayCastle = (p.flags & CASTLE_ALL) && !ch;
    // Rooks come before bishops here, the reverse of the captures stage, and castling follows its
    // rook. Reordering these loops changes the generation order that callers see.
    for (u64 b = own & p.pieceb[ROOK] & ~pin; b;) {
        const int sq = pullLsb(&b);
        regMoves(p, pieceWord(sq, ROOK, c), (REUSE ? att[sq] : rookAttacks(o, sq)) & empty, list, n, 0);
        if (mayCastle) castlingFor(p, sq, c, o, list, n);
    }
    for (u64 b = own & p.pieceb[BISHOP] & ~pin; b;) {
        const int sq = pullLsb(&b);
        regMoves(p, pieceWord(sq, BISHOP, c), (REUSE ? att[sq] : bishopAttacks(o, sq)) & empty, list, n, 0);
    }
    for (u64 b = own & p.pieceb[QUEEN] & ~pin; b;) {
        const int sq = pullLsb(&b);
        const u64 a = REUSE ? att[sq] : rookAttacks(o, sq) | bishopAttacks(o, sq);
        regMoves(p, pieceWord(sq, QUEEN, c), a & empty, list, n, 0);
    }
    for (u64 b = pin & (p.pieceb[BISHOP] | p.pieceb[ROOK] | p.pieceb[QUEEN]); b;) {
        const int sq = pullLsb(&b);
        const int piece = identPiece(p, sq);
        const u64 a = REUSE ? att[sq] : pinnedSliderTargets(sq, piece, k, o);
        regMoves(p, pieceWord(sq, piece, c), a & empty, list, n, 0);
    }
}

void generateNonCaps(Position& p, u64 ch, int c, int k, u64 pin, Move* list, int* n) {
    nonCapsStage<false>(p, ch, c, k, pin, list, n, nullptr);
}

void generateAll(Position& p, int c, int k, u64 pin, Move* list, int* n) {
    // Left uninitialised on purpose. The captures stage fills the entry of each slider of c,
    // pinned or free, and the quiet stage reads only those, so both calls need the same position
    // and pins, in this order.
    u64 att[64];
    capsStage<true>(p, c, k, pin, list, n, att);
    nonCapsStage<true>(p, 0, c, k, pin, list, n, att);
}

// ch must hold at least one checker. allowed marks the men that may answer the check: a pinned man
// never can, so callers pass the complement of the pins. Returns the number of checkers, while the
// moves go to list and n.
template <class List>
static KELVARIS_ALWAYS_INLINE int checkEscStage(Position& p, u64 ch, u64 allowed, int c, int k, List* list, int* n) {
    const u64 enemy = p.colorb[c ^ 1];
    const Move kw = pieceWord(k, KING, c);

    // Without the king on the board, the square behind it on a checking line counts as attacked.
    p.colorb[c] ^= BIT[k];
    regKings(p, kw, kmoves[k] & enemy, list, n, c, 1);
    regKings(p, kw, kmoves[k] & ~(p.colorb[0] | p.colorb[1]), list, n, c, 0);
    p.colorb[c] ^= BIT[k];

    // More than one bit left means a double check, which only a king move can answer.
    if (ch & (ch - 1)) return bitcnt(ch);

    // Read after the king is back on the board, because the search for blocking squares below
    // needs it in the occupancy.
    const u64 own = p.colorb[c], o = own | enemy, ownPawns = own & p.pieceb[PAWN];
    const int v = getLsb(ch);
    // Looks outward from the checker for men of c that can take it. Pawns come from the reversed
    // capture table, the others from reach.
    for (u64 b = allowed & ((pcaps[64 * (c ^ 1) + v] & ownPawns) | reach(p, v, c ^ 1)); b;) {
        const int sq = pullLsb(&b);
        const int piece = identPiece(p, sq);
        if (piece == PAWN && onSeventh(sq, c))
            regPromotions(p, sq, c, ch, list, n, 1, 1);
        else
            regMovesCaps(p, pieceWord(sq, piece, c), ch, 0, list, n);
    }

    // En passant takes a checking pawn, or (in a set-up position) lands
    // between the king and a checking slider.
    const int ep = p.flags & EP_MASK;
    if (ep) {
        for (u64 b = allowed & ownPawns & pcaps[64 * (c ^ 1) + ep]; b;) {
            const int sq = pullLsb(&b);
            if (epLegal(p, sq, ep, c, k)) regMovesCaps(p, pieceWord(sq, PAWN, c), BIT[ep], 0, list, n);
        }
    }

    // A knight or an adjacent checker leaves no square to block, so capturing it or moving the
    // king were the only answers.
    if (ch & (kmoves[k] | nmoves[k])) return 1;

    const int dir = getDir(k, v);
    // The rays from king and checker overlap only between the two. With the king on 4 and a rook
    // on 36, this gives 12, 20 and 28.
    u64 between = lineAttacks(dir, o, k) & lineAttacks(dir, o, v) & ~o;
    if (!between) return 1;

    const int forward = c == WHITE ? 8 : -8;
    const int doubleRank = c == WHITE ? 3 : 4;
    while (between) {
        const int b = pullLsb(&between);
        for (u64 blockers = allowed & reach(p, b, c ^ 1); blockers;) {
            const int sq = pullLsb(&blockers);
            regMovesCaps(p, pieceWord(sq, identPiece(p, sq), c), 0, BIT[b], list, n);
        }
        // s is where a pawn stepping onto b would come from. It falls off the board when b is on
        // the side's own first rank: for White, b = 3 gives -5.
        const int s = b - forward;
        if (s < 0 || s > 63) continue;
        if (BIT[s] & ownPawns & allowed) {
            if (onSeventh(s, c))
                regPromotions(p, s, c, BIT[b], list, n, 0, 1);
            else
                regMovesCaps(p, pieceWord(s, PAWN, c), 0, BIT[b], list, n);
        }
        // A double step needs the square in between to be free: for White, b = 28 has s = 20 empty
        // and the pawn on s2 = 12.
        if (rankOf(b) == doubleRank && !(o & BIT[s])) {
            const int s2 = s - forward;
            if (BIT[s2] & ownPawns & allowed) regMovesCaps(p, pieceWord(s2, PAWN, c), 0, BIT[b], list, n);
        }
    }
    return 1;
}

int generateCheckEsc(Position& p, u64 ch, u64 allowed, int c, int k, Move* list, int* n) {
    return checkEscStage(p, ch, allowed, c, k, list, n);
}

template <class Bits>
static KELVARIS_ALWAYS_INLINE int countAllWith(Position& p, int c, int k, u64 pin) {
    CountOnly<Bits> counter;
    // Against two pieces or fewer (kings and pawns aside) one map of the
    // opponent's attacks costs less than testing the king's squares one by one.
    u64 officers = p.colorb[c ^ 1] & ~p.pieceb[PAWN] & ~p.pieceb[KING];
    // Clears one officer, then the test below asks whether at most one is left. Zero passes
    // through both steps unharmed.
    officers &= officers - 1;
    if (!(officers & (officers - 1))) {
        counter.attacks = opponentAttacks(p, c);
        counter.mapped = true;
    }
    u64 att[64];
    int n = 0;
    capsStage<true>(p, c, k, pin, &counter, &n, att);
    nonCapsStage<true>(p, 0, c, k, pin, &counter, &n, att);
    return n;
}

template <class Bits>
static KELVARIS_ALWAYS_INLINE int countCheckEscWith(Position& p, u64 ch, u64 allowed, int c, int k) {
    CountOnly<Bits> counter;
    int n = 0;
    checkEscStage(p, ch, allowed, c, k, &counter, &n);
    return n;
}

#if defined(KELVARIS_POPCOUNT_DISPATCH)
// The stages are forced inline, so their HardBits counting is compiled under this function's
// target. It may run only after hasPopcount has been checked.
KELVARIS_POPCOUNT_TARGET static int countAllHard(Position& p, int c, int k, u64 pin) { return countAllWith<HardBits>(p, c, k, pin); }
KELVARIS_POPCOUNT_TARGET static int countCheckEscHard(Position& p, u64 ch, u64 allowed, int c, int k) {
    return countCheckEscWith<HardBits>(p, ch, allowed, c, k);
}
#endif

int countAll(Position& p, int c, int k, u64 pin) {
#if defined(KELVARIS_POPCOUNT_DISPATCH)
    if (hasPopcount) return countAllHard(p, c, k, pin);
#endif
    return countAllWith<TableBits>(p, c, k, pin);
}

int countCheckEsc(Position& p, u64 ch, u64 allowed, int c, int k) {
#if defined(KELVARIS_POPCOUNT_DISPATCH)
    if (hasPopcount) return countCheckEscHard(p, ch, allowed, c, k);
#endif
    return countCheckEscWith<TableBits>(p, ch, allowed, c, k);
}

// The checkers in ch must be those of the current position, as they alone decide whether evasions
// are built. Out of check with both flags zero, the list stays empty and 0 is returned.
int generate(Position& p, u64 ch, int c, Move* list, int* n, int caps, int noncaps) {
    *n = 0;
    const int k = p.kingpos[c];
    const u64 pin = pinsOn(p, k, c);
    if (ch)
        generateCheckEsc(p, ch, ~pin, c, k, list, n);
    else if (caps && noncaps)
        generateAll(p, c, k, pin, list, n);
    else {
        if (caps) generateCaps(p, 0, c, k, pin, list, n);
        if (noncaps) generateNonCaps(p, 0, c, k, pin, list, n);
    }
    return *n;
}

int generateLegal(Position& p, int c, Move* list) {
    int n;
    return generate(p, checkersOf(p, c), c, list, &n, 1, 1);
}

// Compares the whole move word, so piece, colour and promotion must match as well as the two
// squares. Each call generates the full list.
bool isLegalMove(Position& p, Move m, int c) {
    if (!m) return false;
    Move list[MAX_MOVES];
    const int n = generateLegal(p, c, list);
    for (int i = 0; i < n; i++)
        if (list[i] == m) return true;
    return false;
}

}  // namespace kelvaris
