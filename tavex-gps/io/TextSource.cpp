#include "io/TextSource.h"

#include <algorithm>
#include <cstring>

#include "io/Utf8.h"

namespace TavexGps {

namespace {

constexpr std::size_t kRawChunk = std::size_t{64} << 10;
constexpr char kNotText = '\xff';

bool StartsWith(const std::string& iText, std::string_view iPrefix) {
  return iText.size() >= iPrefix.size() && std::string_view(iText).substr(0, iPrefix.size()) == iPrefix;
}

}  // namespace

// Only the state here is reset; the caller takes the underlying source back to its start.
void TextSource::Restart() {
  Encoding = Form::NotYetKnown;
  Raw.clear();
  RawUsed = 0;
  Text.clear();
  TextUsed = 0;
  HighSurrogate = 0;
  AtEnd = false;
}

// The first three bytes tell the form; what is not a byte order mark is text.
void TextSource::FindForm() {
  char first[3];
  std::size_t count = 0;
  while (count < sizeof first) {
    const std::size_t read = Bytes.Read(std::span<char>(first + count, sizeof first - count));
    if (read == 0) break;
    count += read;
  }
  Text.assign(first, count);
  if (StartsWith(Text, kUtf8ByteOrderMark)) {
    Encoding = Form::Utf8;
    Text.clear();
  } else if (StartsWith(Text, "\xff\xfe") || StartsWith(Text, "\xfe\xff")) {
    Encoding = Text[0] == '\xff' ? Form::Utf16LittleEndian : Form::Utf16BigEndian;
    Raw.assign(Text.begin() + 2, Text.end());
    Text.clear();
  } else {
    Encoding = Form::Utf8;
  }
}

std::size_t TextSource::Read(std::span<char> oBuffer) {
  if (Encoding == Form::NotYetKnown) FindForm();
  while (TextUsed == Text.size() && Encoding != Form::Utf8 && !AtEnd) {
    Text.clear();
    TextUsed = 0;
    Raw.erase(Raw.begin(), Raw.begin() + static_cast<std::ptrdiff_t>(RawUsed));
    RawUsed = 0;
    AtEnd = ReadOnto(Bytes, Raw, kRawChunk) == 0;
    Convert(AtEnd);
  }
  if (TextUsed < Text.size()) {
    const std::size_t count = std::min(oBuffer.size(), Text.size() - TextUsed);
    std::memcpy(oBuffer.data(), Text.data() + TextUsed, count);
    TextUsed += count;
    return count;
  }
  return Encoding == Form::Utf8 ? Bytes.Read(oBuffer) : 0;
}

void TextSource::Convert(bool iAtEnd) {
  const bool little = Encoding == Form::Utf16LittleEndian;
  for (; RawUsed + 2 <= Raw.size(); RawUsed += 2) {
    const auto first = static_cast<unsigned char>(Raw[RawUsed]);
    const auto second = static_cast<unsigned char>(Raw[RawUsed + 1]);
    const auto unit = static_cast<char16_t>(little ? first | (second << 8) : (first << 8) | second);
    const bool high = unit >= 0xD800 && unit <= 0xDBFF;
    const bool low = unit >= 0xDC00 && unit <= 0xDFFF;
    if (HighSurrogate != 0) {
      if (low) {
        // Each half carries ten bits: 0xD83D and 0xDE00 give 0x10000 + 0xF400 + 0x200 = 0x1F600.
        Append(0x10000 + ((char32_t{HighSurrogate} - 0xD800) << 10) + (unit - 0xDC00));
        HighSurrogate = 0;
        continue;
      }
      // The waiting half is given up, but the current unit is still handled below, and may itself
      // be a high surrogate.
      Text.push_back(kNotText);
      HighSurrogate = 0;
    }
    if (high) {
      HighSurrogate = unit;
    } else if (low) {
      Text.push_back(kNotText);
    } else {
      Append(unit);
    }
  }
  // One 0xFF stands for the whole broken end, even when half a pair and an odd byte are both left.
  if (iAtEnd && (HighSurrogate != 0 || RawUsed < Raw.size())) {
    Text.push_back(kNotText);
    HighSurrogate = 0;
    RawUsed = Raw.size();
  }
}

void TextSource::Append(char32_t iCodePoint) {
  if (iCodePoint < 0x80) {
    Text.push_back(static_cast<char>(iCodePoint));
  } else if (iCodePoint < 0x800) {
    Text.push_back(static_cast<char>(0xC0 | (iCodePoint >> 6)));
    Text.push_back(static_cast<char>(0x80 | (iCodePoint & 0x3F)));
  } else if (iCodePoint < 0x10000) {
    Text.push_back(static_cast<char>(0xE0 | (iCodePoint >> 12)));
    Text.push_back(static_cast<char>(0x80 | ((iCodePoint >> 6) & 0x3F)));
    Text.push_back(static_cast<char>(0x80 | (iCodePoint & 0x3F)));
  } else {
    Text.push_back(static_cast<char>(0xF0 | (iCodePoint >> 18)));
    Text.push_back(static_cast<char>(0x80 | ((iCodePoint >> 12) & 0x3F)));
    Text.push_back(static_cast<char>(0x80 | ((iCodePoint >> 6) & 0x3F)));
    Text.push_back(static_cast<char>(0x80 | (iCodePoint & 0x3F)));
  }
}

}  // namespace TavexGps
