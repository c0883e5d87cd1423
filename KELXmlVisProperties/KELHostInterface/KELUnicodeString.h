#pragma once

#include <cstddef>

#include "KELHostApi.h"

// The host's string. It holds UTF-8; the narrow text is those bytes, NUL-terminated. It keeps its
// length, and a text of up to kInlineCapacity bytes lives in the string itself: the names and
// values of an element that a plug-in reads take nothing from the heap.
class KEL_HOST_API KELUnicodeString {
public:
  KELUnicodeString();
  KELUnicodeString(const char* iText);
  KELUnicodeString(const char* iText, std::size_t iLength);
  KELUnicodeString(const KELUnicodeString& iOther);
  KELUnicodeString& operator=(const KELUnicodeString& iOther);
  KELUnicodeString& operator=(const char* iText);
  ~KELUnicodeString();

  // Exact, case-sensitive comparison with a narrow text: 1 when true, else 0.
  int operator==(const char* iText) const;
  int operator!=(const char* iText) const;

  // Inline: a plug-in reads a string's text and length for every name and value it is given.
  operator const char*() const { return Text; }
  const char* CastToCharPtr() const { return Text; }
  int GetLengthInChar() const { return static_cast<int>(Length); }

  // Host side: replaces the text without a temporary string.
  void Assign(const char* iText, std::size_t iLength);

private:
  static constexpr std::size_t kInlineCapacity = 31;

  char* Text;  // Inline, or a block of Capacity + 1 bytes from the heap
  std::size_t Length = 0;
  std::size_t Capacity = kInlineCapacity;
  char Inline[kInlineCapacity + 1];
};
