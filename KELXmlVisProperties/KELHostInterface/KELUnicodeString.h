#pragma once

#include <cstddef>
#include <cstring>

#include "KELHostApi.h"

// The host's string. It holds UTF-8; the narrow text is those bytes, NUL-terminated. It keeps its
// length, and a text of up to kInlineCapacity bytes lives in the string itself: the names and
// values of an element that a plug-in reads take nothing from the heap.
class KEL_HOST_API KELUnicodeString {
 public:
  // Made, filled and dropped for every value a plug-in reads: the steps that never touch the heap
  // are inline, so that only a text longer than the string's own room costs a call.
  KELUnicodeString() : Text(Inline) { Inline[0] = '\0'; }
  // A plug-in makes one from a name or a value for nearly every call it makes of the host.
  KELUnicodeString(const char* iText) : KELUnicodeString() {
    if (iText == nullptr) return;
    const std::size_t length = std::strlen(iText);
    if (length > kInlineCapacity) {
      AssignLonger(iText, length);
      return;
    }
    std::memcpy(Inline, iText, length + 1);  // with its null character
    Length = length;
  }
  KELUnicodeString(const char* iText, std::size_t iLength);
  KELUnicodeString(const KELUnicodeString& iOther);
  KELUnicodeString& operator=(const KELUnicodeString& iOther);
  KELUnicodeString& operator=(const char* iText);
  ~KELUnicodeString() {
    if (Text != Inline) ReleaseHeapText();
  }

  // Exact, case-sensitive comparison with a narrow text: 1 when true, else 0.
  int operator==(const char* iText) const;
  int operator!=(const char* iText) const;

  // Inline: a plug-in reads a string's text and length for every name and value it is given.
  operator const char*() const { return Text; }
  const char* CastToCharPtr() const { return Text; }
  int GetLengthInChar() const { return static_cast<int>(Length); }

  // Host side: replaces the text without a temporary string.
  void Assign(const char* iText, std::size_t iLength) {
    if (iLength > Capacity) {
      AssignLonger(iText, iLength);
      return;
    }
    // iText may lie in this string's own text.
    if (iLength > 0) std::memmove(Text, iText, iLength);
    Text[iLength] = '\0';
    Length = iLength;
  }

 private:
  void AssignLonger(const char* iText, std::size_t iLength);
  void ReleaseHeapText();

  static constexpr std::size_t kInlineCapacity = 31;

  char* Text;  // Inline, or a block of Capacity + 1 bytes from the heap
  std::size_t Length = 0;
  std::size_t Capacity = kInlineCapacity;
  char Inline[kInlineCapacity + 1];
};
