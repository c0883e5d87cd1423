#include "KELUnicodeString.h"

#include <cstring>

KELUnicodeString::KELUnicodeString() = default;
KELUnicodeString::KELUnicodeString(const char* iText) : Text(iText != nullptr ? iText : "") {}
KELUnicodeString::KELUnicodeString(const char* iText, std::size_t iLength) : Text(iText, iLength) {}
KELUnicodeString::KELUnicodeString(const KELUnicodeString& iOther) = default;
KELUnicodeString& KELUnicodeString::operator=(const KELUnicodeString& iOther) = default;
KELUnicodeString::~KELUnicodeString() = default;

KELUnicodeString& KELUnicodeString::operator=(const char* iText) {
  Text.assign(iText != nullptr ? iText : "");
  return *this;
}

int KELUnicodeString::operator==(const char* iText) const {
  // One pass that stops at the first difference: the plug-in matches names against whole tables.
  return iText != nullptr && std::strcmp(Text.c_str(), iText) == 0 && std::strlen(iText) == Text.size() ? 1 : 0;
}

int KELUnicodeString::operator!=(const char* iText) const { return *this == iText ? 0 : 1; }

KELUnicodeString::operator const char*() const { return Text.c_str(); }
const char* KELUnicodeString::CastToCharPtr() const { return Text.c_str(); }
int KELUnicodeString::GetLengthInChar() const { return static_cast<int>(Text.size()); }

void KELUnicodeString::Assign(const char* iText, std::size_t iLength) { Text.assign(iText, iLength); }
