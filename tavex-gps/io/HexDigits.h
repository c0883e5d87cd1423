#pragma once

// Hexadecimal digits, read in either letter case and written in lower case: one table for the
// listing's octets, the words' colours, the escapes of messages and the codes of system errors.

namespace TavexGps {

inline constexpr char kHexDigits[] = "0123456789abcdef";

// The digit of the low four bits of iValue.
constexpr char HexDigit(unsigned iValue) { return kHexDigits[iValue & 0x0Fu]; }

// The value of one digit, or -1 for a character that is none.
constexpr int HexDigitValue(char iCharacter) {
  if (iCharacter >= '0' && iCharacter <= '9') return iCharacter - '0';
  if (iCharacter >= 'a' && iCharacter <= 'f') return iCharacter - 'a' + 10;
  if (iCharacter >= 'A' && iCharacter <= 'F') return iCharacter - 'A' + 10;
  return -1;
}

static_assert(HexDigitValue('B') == 11 && HexDigitValue('g') == -1 && HexDigit(0x1Fu) == 'f');

}  // namespace TavexGps
