// The arithmetic rules of the map component, for its owners too.
//
// Integer arithmetic on 32-bit values wraps around; integer division
// truncates toward zero; a floating-point quotient rounds to the nearest
// integer, exact halves to the even one. Division by zero and invalid or
// overflowing floating-point operations raise errors (SysUtils.h) instead of
// trapping or returning garbage.
#pragma once

#include "mapgame/controls/SysUtils.h"

#include <cstdint>

namespace mapgame {

// 32-bit wraparound arithmetic, without undefined behaviour.
constexpr int32_t WrapAdd(int32_t A, int32_t B) {
    return static_cast<int32_t>(static_cast<uint32_t>(A) + static_cast<uint32_t>(B));
}
// A - B, wrapping around as WrapAdd does.
constexpr int32_t WrapSub(int32_t A, int32_t B) {
    return static_cast<int32_t>(static_cast<uint32_t>(A) - static_cast<uint32_t>(B));
}

// A div B, truncating toward zero. Raises EDivByZero when B is 0;
// INT32_MIN div -1 wraps around to INT32_MIN.
inline int32_t IntDiv(int32_t A, int32_t B) {
    if (B == 0) throw EDivByZero();
    if (B == -1) return WrapSub(0, A);
    return A / B;
}

// A mod B with the sign of A (the remainder of IntDiv).
inline int32_t IntMod(int32_t A, int32_t B) {
    if (B == 0) throw EDivByZero();
    if (B == -1) return 0;
    return A % B;
}

// Brings V into 0 .. N - 1 by adding or subtracting N as often as needed
// (what "while V < 0 add N; while V >= N subtract N" gives), in constant
// time. N must be positive.
constexpr int32_t FoldInto(int32_t V, int32_t N) {
    int64_t R = static_cast<int64_t>(V) % N;
    return static_cast<int32_t>(R < 0 ? R + N : R);
}

// A / B as a floating-point division. Raises EZeroDivide for x / 0 (x not
// 0), EInvalidOp for 0 / 0 and EOverflow when the quotient is not finite.
double FloatDiv(double A, double B);

// Rounds to the nearest integer, exact halves to the even neighbour.
// Raises EInvalidOp when V is not a number or lies outside the 32-bit range.
int32_t Round(double V);

} // namespace mapgame
