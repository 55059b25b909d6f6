/*
 * Formats printf-style text into a std::string and does checked arithmetic: FloatDiv and Round
 * throw EInvalidOp, EZeroDivide or EOverflow where plain arithmetic would give NaN, infinity or an
 * integer out of range.
 */
#include "SysUtils.h"

#include <cmath>
#include <cstdarg>
#include <cstdio>

std::string Format(const char* Fmt, ...) {
    va_list Args;
    va_start(Args, Fmt);
    va_list Copy;
    va_copy(Copy, Args);
    // The length is measured on a copy because vsnprintf consumes a va_list. A length of zero, or
    // a negative one on an encoding error, gives an empty string.
    int Length = std::vsnprintf(nullptr, 0, Fmt, Copy);
    va_end(Copy);
    std::string Result(Length > 0 ? static_cast<size_t>(Length) : 0, '\0');
    if (Length > 0) std::vsnprintf(Result.data(), Result.size() + 1, Fmt, Args);
    va_end(Args);
    return Result;
}

double FloatDiv(double A, double B) {
    if (std::isnan(A) || std::isnan(B)) throw EInvalidOp();
    if (B == 0.0) {
        // 0/0 is an invalid operation, while any other number over zero is a division by zero.
        if (A == 0.0) throw EInvalidOp();
        throw EZeroDivide();
    }
    double Q = A / B;
    // Finite operands can still overflow, for example 1e308 / 1e-10.
    if (!std::isfinite(Q)) throw EOverflow();
    return Q;
}

int32_t Round(double V) {
    if (!std::isfinite(V)) throw EInvalidOp();
    double R = std::nearbyint(V); // the default rounding mode: halves to even
    // The range is checked after rounding: 2147483647.4 gives INT32_MAX, but 2147483647.5 rounds
    // to 2147483648 and throws.
    if (R < static_cast<double>(INT32_MIN) || R > static_cast<double>(INT32_MAX))
        throw EInvalidOp();
    return static_cast<int32_t>(R);
}
