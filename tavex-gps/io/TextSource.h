#pragma once

#include <cstddef>
#include <span>
#include <string>
#include <vector>

#include "io/ByteSource.h"

namespace TavexGps {

// A text file's bytes as UTF-8, as Windows editors and shells write such files: a leading UTF-8
// byte order mark is dropped, and UTF-16 (little or big endian) that starts with its byte order
// mark is turned into UTF-8. Anything else passes as it is. What UTF-16 cannot stand for (an odd
// byte at the end, a surrogate without its other half) becomes the byte 0xFF, which no UTF-8 text
// holds, so that the reader of lines refuses the line it is on.
class TextSource final : public ByteSource {
 public:
  explicit TextSource(ByteSource& iBytes) : Bytes(iBytes) {}

  std::size_t Read(std::span<char> oBuffer) override;
  // For a source that is read again from its start: the byte order mark is looked for again.
  void Restart();

 private:
  enum class Form { NotYetKnown, Utf8, Utf16LittleEndian, Utf16BigEndian };

  void FindForm();
  // Turns the UTF-16 bytes read so far into Text, as far as whole units go.
  void Convert(bool iAtEnd);
  void Append(char32_t iCodePoint);

  ByteSource& Bytes;
  Form Encoding = Form::NotYetKnown;
  std::vector<char> Raw;  // UTF-16 bytes read and not yet converted
  std::size_t RawUsed = 0;
  std::string Text;  // UTF-8 not yet handed over
  std::size_t TextUsed = 0;
  char16_t HighSurrogate = 0;
  bool AtEnd = false;
};

}  // namespace TavexGps
