# cmake -DIN=<file> -DOUT=<file.cpp> -DNAME=<identifier> -P embed_binary.cmake: writes a C++
# source defining marlune::platform::NAME (the file's bytes) and NAME##Size.
file(READ ${IN} _hex HEX)
string(REGEX REPLACE "([0-9a-f][0-9a-f])" "0x\\1," _bytes "${_hex}")
string(REGEX REPLACE "(0x..,0x..,0x..,0x..,0x..,0x..,0x..,0x..,0x..,0x..,0x..,0x..,0x..,0x..,0x..,0x..,)" "\\1\n" _bytes "${_bytes}")
file(WRITE ${OUT}.tmp "// Generated from ${IN}.\n#include <cstddef>\nnamespace marlune::platform {\nextern const unsigned char ${NAME}[] = {\n${_bytes}\n};\nextern const std::size_t ${NAME}Size = sizeof(${NAME});\n}  // namespace marlune::platform\n")
file(RENAME ${OUT}.tmp ${OUT})
