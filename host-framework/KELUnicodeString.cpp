#include "KELUnicodeString.h"

#include <cstring>

KELUnicodeString::KELUnicodeString(const char* iText, std::size_t iLength) : Text(Inline) { Assign(iText, iLength); }

KELUnicodeString::KELUnicodeString(const KELUnicodeString& iOther) : Text(Inline) {
  Assign(iOther.Text, iOther.Length);
}

KELUnicodeString& KELUnicodeString::operator=(const KELUnicodeString& iOther) {
  if (this != &iOther) Assign(iOther.Text, iOther.Length);
  return *this;
}

KELUnicodeString& KELUnicodeString::operator=(const char* iText) {
  if (iText == nullptr) iText = "";
  Assign(iText, std::strlen(iText));
  return *this;
}

void KELUnicodeString::ReleaseHeapText() { delete[] Text; }

int KELUnicodeString::operator==(const char* iText) const {
  if (iText == nullptr) return 0;
  // Stops at the first difference and reads no further into iText than this text's length: a
  // shorter iText differs at its NUL, and where this text holds a NUL itself, iText has ended.
  for (std::size_t i = 0; i < Length; ++i) {
    if (Text[i] != iText[i] || iText[i] == '\0') return 0;
  }
  return iText[Length] == '\0' ? 1 : 0;
}

int KELUnicodeString::operator!=(const char* iText) const { return *this == iText ? 0 : 1; }

void KELUnicodeString::AssignLonger(const char* iText, std::size_t iLength) {
  // The old block goes only once the new one is there: iText may lie in it.
  char* block = new char[iLength + 1];
  std::memcpy(block, iText, iLength);
  if (Text != Inline) delete[] Text;
  Text = block;
  Capacity = iLength;
  Text[iLength] = '\0';
  Length = iLength;
}
