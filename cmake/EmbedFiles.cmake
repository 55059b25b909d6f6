# Turns files into a C++ source that holds their bytes, so the program
# carries its pictures inside the executable and reads no files.
#
# Run as a script:  cmake -DOUTPUT=out.cpp -DNAMES="a.bmp;b.bmp" -DINPUTS="/p/a.bmp;/p/b.bmp"
#                         -P EmbedFiles.cmake
# The generated source defines EmbeddedFiles() declared in EmbeddedFiles.h.
list(LENGTH INPUTS count)
set(body "")
set(table "")
math(EXPR last "${count} - 1")
foreach(i RANGE ${last})
    list(GET INPUTS ${i} input)
    list(GET NAMES ${i} name)
    file(READ "${input}" hex HEX)
    string(LENGTH "${hex}" hexlen)
    math(EXPR size "${hexlen} / 2")
    string(REGEX REPLACE "([0-9a-f][0-9a-f])" "0x\\1," bytes "${hex}")
    string(REGEX REPLACE "(0x..,0x..,0x..,0x..,0x..,0x..,0x..,0x..,0x..,0x..,0x..,0x..,0x..,0x..,0x..,0x..,)"
           "\\1\n    " bytes "${bytes}")
    string(APPEND body "const unsigned char kFile${i}[${size}] = {\n    ${bytes}\n};\n")
    string(APPEND table "    {\"${name}\", kFile${i}, ${size}},\n")
endforeach()
file(WRITE "${OUTPUT}.tmp"
"// Generated from the files under assets/ at build time; do not edit.
#include \"EmbeddedFiles.h\"

namespace {
${body}
const TEmbeddedFile kFiles[] = {
${table}};
} // namespace

std::span<const TEmbeddedFile> EmbeddedFiles() { return kFiles; }
")
file(COPY_FILE "${OUTPUT}.tmp" "${OUTPUT}" ONLY_IF_DIFFERENT)
file(REMOVE "${OUTPUT}.tmp")
