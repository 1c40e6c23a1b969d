#include "board/keys.h"

namespace kelvaris {

u64 hashxor[4096];
static_assert(sizeof(hashxor) / sizeof(hashxor[0]) == 4096, "key table layout");

static uint32_t r_x = 30903, r_y = 30903, r_z = 30903, r_w = 30903, r_carry = 0;

// The generator keeps 32-bit state; every result is cut to 32 bits so all
// builds draw the same numbers.
static uint32_t _rand_32() {
    r_x = r_x * 69069u + 1u;
    r_y ^= r_y << 13;
    r_y ^= r_y >> 17;
    r_y ^= r_y << 5;
    const uint32_t t = 2u * r_w + r_z + r_carry;
    r_carry = ((r_z >> 2) + (r_w >> 3) + (r_carry >> 2)) >> 30;
    r_z = r_w;
    r_w = t;
    return r_x + r_y + r_w;
}

static u64 _rand_64() {
    const u64 first = _rand_32();
    return (first << 32) | _rand_32();
}

void _init_hashxor() {
    r_x = r_y = r_z = r_w = 30903;
    r_carry = 0;
    for (int i = 0; i < 4096; i++) hashxor[i] = _rand_64();
}

}  // namespace kelvaris
