/*
 * Formats strings printf-style and passes log lines to one replaceable sink, under a recursive
 * lock.
 */
#include <mapgame/controls/SysUtils.h>

#include <cstdarg>
#include <cstdio>
#include <mutex>

namespace mapgame {

std::string Format(const char* Fmt, ...) {
    va_list Args;
    va_start(Args, Fmt);
    va_list Copy;
    va_copy(Copy, Args);
    // The first pass only measures, on a copy, because a va_list is used up by one pass; a format
    // error (negative length) yields an empty string.
    int Length = std::vsnprintf(nullptr, 0, Fmt, Copy);
    va_end(Copy);
    std::string Result(Length > 0 ? static_cast<size_t>(Length) : 0, '\0');
    // Length characters plus the terminator fit, since a std::string holds a spare null past its
    // size.
    if (Length > 0) std::vsnprintf(Result.data(), Result.size() + 1, Fmt, Args);
    va_end(Args);
    return Result;
}

namespace {
struct TLog {
    std::recursive_mutex Lock; // a sink may log itself
    TLogSink Sink = StandardErrorSink;
};
TLog& Log() {
    static TLog* const Instance = new TLog; // never destroyed: lines may come at exit
    return *Instance;
}
} // namespace

void SetLogSink(TLogSink Sink) {
    TLog& L = Log();
    const std::lock_guard<std::recursive_mutex> Hold(L.Lock);
    L.Sink = std::move(Sink);
}

void StandardErrorSink(const std::string& Line) {
    std::fprintf(stderr, "%s\n", Line.c_str());
    std::fflush(stderr);
}

void LogLine(const std::string& Line) {
    TLog& L = Log();
    const std::lock_guard<std::recursive_mutex> Hold(L.Lock);
    // An empty sink drops the line; calling the sink under the lock keeps lines from several
    // threads apart.
    if (L.Sink) L.Sink(Line);
}

} // namespace mapgame
