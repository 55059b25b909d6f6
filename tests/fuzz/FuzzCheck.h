// The fuzz targets' checks: a broken invariant says what broke on standard
// error and aborts, which libFuzzer reports as a finding with its input.
#pragma once

#include <cstdarg>
#include <cstdio>
#include <cstdlib>

namespace fuzz {

// Writes "invariant broken: " and the printf-style message, then aborts.
[[noreturn]] __attribute__((format(printf, 1, 2))) inline void Fail(const char* Fmt, ...) {
    std::va_list Args;
    va_start(Args, Fmt);
    std::fputs("invariant broken: ", stderr);
    std::vfprintf(stderr, Fmt, Args);
    std::fputc('\n', stderr);
    va_end(Args);
    std::abort();
}

} // namespace fuzz

// Fails unless A and B, as long long, are equal; names both and their values.
#define CHECK_EQ(A, B)                                                                             \
    do {                                                                                           \
        long long CheckA_ = static_cast<long long>(A), CheckB_ = static_cast<long long>(B);        \
        if (CheckA_ != CheckB_)                                                                    \
            fuzz::Fail("%s:%d: %s == %lld, expected %s == %lld", __FILE__, __LINE__, #A, CheckA_,  \
                       #B, CheckB_);                                                               \
    } while (0)
