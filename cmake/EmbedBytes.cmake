# Turns one file into a C++ source that holds its bytes as an array.
#
# Run as a script:  cmake -DOUTPUT=out.cpp -DINPUT=/p/file -DSYMBOL=kName -P EmbedBytes.cmake
# The generated source defines, in namespace mapgame,
#   extern const unsigned char SYMBOL[];  extern const std::size_t SYMBOLSize;
file(READ "${INPUT}" hex HEX)
string(LENGTH "${hex}" hexlen)
math(EXPR size "${hexlen} / 2")
string(REGEX REPLACE "([0-9a-f][0-9a-f])" "0x\\1," bytes "${hex}")
string(REGEX REPLACE "(0x..,0x..,0x..,0x..,0x..,0x..,0x..,0x..,0x..,0x..,0x..,0x..,0x..,0x..,0x..,0x..,)"
       "\\1\n    " bytes "${bytes}")
file(WRITE "${OUTPUT}.tmp"
"// Generated from ${INPUT} at build time; do not edit.
#include <cstddef>

namespace mapgame {
extern const unsigned char ${SYMBOL}[];
extern const std::size_t ${SYMBOL}Size;
const unsigned char ${SYMBOL}[${size}] = {
    ${bytes}
};
const std::size_t ${SYMBOL}Size = ${size};
} // namespace mapgame
")
file(COPY_FILE "${OUTPUT}.tmp" "${OUTPUT}" ONLY_IF_DIFFERENT)
file(REMOVE "${OUTPUT}.tmp")
