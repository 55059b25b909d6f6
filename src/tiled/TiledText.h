// Quoting a file's own text in a message: a short excerpt, escaped, so that
// no message carries a file's text unbounded or its control characters.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace mapgame::tiled {

// The longest excerpt of a file's text a message quotes, in bytes.
constexpr std::size_t kExcerptBytes = 64;

// S in double quotes: at most kExcerptBytes of it (cut before a UTF-8
// sequence it would split, then "..." after the quote), with quotes,
// backslashes and control characters escaped as \" \\ \xNN.
inline std::string Quoted(std::string_view S) {
    std::size_t Cut = S.size();
    if (Cut > kExcerptBytes) {
        Cut = kExcerptBytes;
        while (Cut > 0 && (static_cast<unsigned char>(S[Cut]) & 0xC0) == 0x80)
            --Cut;
    }
    std::string Out = "\"";
    for (std::size_t I = 0; I < Cut; ++I) {
        const auto C = static_cast<unsigned char>(S[I]);
        if (C == '"' || C == '\\') {
            Out += '\\';
            Out += static_cast<char>(C);
        } else if (C < 0x20 || C == 0x7F) {
            constexpr char Hex[] = "0123456789abcdef";
            Out += "\\x";
            Out += Hex[C >> 4];
            Out += Hex[C & 15];
        } else {
            Out += static_cast<char>(C);
        }
    }
    Out += '"';
    if (Cut < S.size()) Out += "...";
    return Out;
}

} // namespace mapgame::tiled
