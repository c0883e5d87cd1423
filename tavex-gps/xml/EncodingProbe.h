#pragma once

#include <string>

namespace TavexGps {

// Whether every byte below 0x80 that the parser's decoder reads stands for that ASCII character
// on its own: then each '<', '>', quote and line end that the scanner finds in the bytes is the
// character the parser reads. So each ASCII byte must decode as itself, and each other byte as
// one character of its own, or else it must never take an ASCII byte after it into a character
// (EUC-JP's lead bytes, or bytes the encoding lacks, which the parser refuses). Shift_JIS, Big5
// and GBK, whose characters may end in ASCII bytes, fail, as do UTF-16, UTF-32, EBCDIC, UTF-7 and
// ISO-2022 on the ASCII bytes. Throws std::bad_alloc when libxml2 runs out of memory.
bool KeepsAsciiBytes(const std::string& iDecoderName);

}  // namespace TavexGps
