// The 960 start positions of Chess960, by their standard numbers.
#pragma once
#include "board/position.h"

namespace kelvaris {

constexpr int CHESS960_POSITIONS = 960;

// The FEN text of start position number (0..959, numbered as Scharnagl
// does: 518 is the start position of normal chess) into out (at least
// FEN_TEXT_SIZE bytes), with the rights written in style (X-FEN gives
// KQkq, Shredder-FEN the rooks' files); returns out, or nullptr for a number
// out of range.
char* chess960StartFen(int number, char* out, FenCastling style = FEN_SHREDDER);

}  // namespace kelvaris
