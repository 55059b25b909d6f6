/*
 * Checked double division and rounding to int32_t: each raises EInvalidOp, EZeroDivide or
 * EOverflow instead of yielding NaN, infinity or an out-of-range value.
 */
#include <mapgame/component/Arithmetic.h>

#include <cmath>

namespace mapgame {

double FloatDiv(double A, double B) {
    if (std::isnan(A) || std::isnan(B)) throw EInvalidOp();
    if (B == 0.0) {
        if (A == 0.0) throw EInvalidOp();
        throw EZeroDivide();
    }
    double Q = A / B;
    if (!std::isfinite(Q)) throw EOverflow();
    return Q;
}

int32_t Round(double V) {
    if (!std::isfinite(V)) throw EInvalidOp();
    // Round(2.5) is 2, and Round(3.5) is 4.
    double R = std::nearbyint(V); // the default rounding mode: halves to even
    if (R < static_cast<double>(INT32_MIN) || R > static_cast<double>(INT32_MAX))
        throw EInvalidOp();
    return static_cast<int32_t>(R);
}

} // namespace mapgame
