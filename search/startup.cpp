/*
 * Fills the engine's tables by running each initialiser in turn, keeping no state itself.
 */
#include "search/startup.h"

#include "board/attacks.h"
#include "board/bitboard.h"
#include "board/keys.h"
#include "search/tt.h"

namespace kelvaris {

void _init_engine() {
    _init_bittables();
    _init_hashxor();
    clearTables();
    _init_attacks();
    _init_mobility();
}

}  // namespace kelvaris
