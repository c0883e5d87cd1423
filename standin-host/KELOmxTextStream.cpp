/*
 * Writes indented XML through a buffer into either a stream or a string. An element goes through
 * StartTag, its Attribute calls, then CloseEmptyElement, or CloseStartTag and later EndTag, and
 * Depth carries the nesting between them. Text reaches the sink only on a flush, the last one in
 * the destructor, so the sink must outlive the writer.
 */
#include "KELOmxTextStream.h"

#include <array>
#include <charconv>
#include <limits>
#include <ostream>
#include <system_error>

#include "StandInHost.h"

namespace {

constexpr std::size_t kFlushThreshold = 1u << 16;
constexpr std::string_view kReplacementCharacter = "\xEF\xBF\xBD";

// Length of the well-formed UTF-8 sequence that XML 1.0 allows at the start of iText, or 0.
std::size_t AllowedUtf8Length(std::string_view iText) {
  const auto byte = [&](std::size_t i) { return static_cast<unsigned char>(iText[i]); };
  const unsigned char lead = byte(0);
  std::size_t length = 0;
  char32_t codePoint = 0;
  if (lead < 0x80) return lead >= 0x20 || lead == '\t' || lead == '\n' || lead == '\r' ? 1 : 0;
  // C0 and C1 are left out because they could only begin overlong forms, so the overlong test
  // below needs just lengths 3 and 4.
  if (lead >= 0xC2 && lead <= 0xDF) {
    length = 2;
    codePoint = lead & 0x1Fu;
  } else if (lead >= 0xE0 && lead <= 0xEF) {
    length = 3;
    codePoint = lead & 0x0Fu;
  } else if (lead >= 0xF0 && lead <= 0xF4) {
    length = 4;
    codePoint = lead & 0x07u;
  } else {
    return 0;
  }
  if (iText.size() < length) return 0;
  for (std::size_t i = 1; i < length; ++i) {
    if ((byte(i) & 0xC0u) != 0x80u) return 0;
    // For E2 82 AC the value goes from 0x2 to 0x82 to 0x20AC.
    codePoint = (codePoint << 6) | (byte(i) & 0x3Fu);
  }
  const bool overlong = (length == 3 && codePoint < 0x800) || (length == 4 && codePoint < 0x10000);
  const bool surrogate = codePoint >= 0xD800 && codePoint <= 0xDFFF;
  const bool nonCharacter = codePoint == 0xFFFE || codePoint == 0xFFFF;
  if (overlong || surrogate || nonCharacter || codePoint > 0x10FFFF) return 0;
  return length;
}

std::string_view EscapeFor(char iCharacter) {
  switch (iCharacter) {
    case '&': return "&amp;";
    case '<': return "&lt;";
    case '>': return "&gt;";
    case '"': return "&quot;";
    // Tab and line breaks are written as references because an XML reader turns the raw characters
    // in an attribute into blanks.
    case '\t': return "&#9;";
    case '\n': return "&#10;";
    case '\r': return "&#13;";
    default: return {};
  }
}

}  // namespace

namespace StandIn {

std::string_view NumberText(double iValue, std::array<char, kNumberTextCapacity>& oBuffer) {
  // Narrowed first so that to_chars gives the shortest text that reads back as the same float:
  // 0.1f widened to double prints as 0.1, not 0.10000000149011612. The result may point into
  // oBuffer, which must live as long as it is used.
  const float value = static_cast<float>(iValue);
  // Spelled as XML Schema spells them, which the number reader accepts as well.
  if (value != value) return "NaN";
  if (value == std::numeric_limits<float>::infinity()) return "INF";
  if (value == -std::numeric_limits<float>::infinity()) return "-INF";
  const auto result = std::to_chars(oBuffer.data(), oBuffer.data() + oBuffer.size(), value);
  return std::string_view(oBuffer.data(), static_cast<std::size_t>(result.ptr - oBuffer.data()));
}

}  // namespace StandIn

KELOmxTextStream::KELOmxTextStream(std::ostream& oSink) : StreamSink(&oSink) {
  Buffer.reserve(kFlushThreshold * 2);
}

KELOmxTextStream::KELOmxTextStream(std::string& oSink) : StringSink(&oSink) {}

KELOmxTextStream::~KELOmxTextStream() { Flush(); }

void KELOmxTextStream::Flush() {
  if (Buffer.empty()) return;
  if (StreamSink != nullptr) {
    StreamSink->write(Buffer.data(), static_cast<std::streamsize>(Buffer.size()));
  } else {
    StringSink->append(Buffer);
  }
  // Moves the count along with the text, so BytesWritten gives the same total before and after a
  // flush.
  Flushed += Buffer.size();
  Buffer.clear();
}

std::size_t KELOmxTextStream::BytesWritten() const { return Flushed + Buffer.size(); }

void KELOmxTextStream::Put(std::string_view iText) {
  Buffer.append(iText);
  // The threshold is tested only here. Code that appends to Buffer directly relies on a Put that
  // follows, and each public writing method makes one.
  if (Buffer.size() >= kFlushThreshold) Flush();
}

void KELOmxTextStream::PutIndent() {
  static constexpr std::string_view kBlanks = "                                                                ";
  std::size_t blanks = static_cast<std::size_t>(Depth) * 2;
  while (blanks > 0) {
    // Deep nesting may need more blanks than kBlanks holds, so they are added piece by piece.
    const std::size_t chunk = blanks < kBlanks.size() ? blanks : kBlanks.size();
    Buffer.append(kBlanks.substr(0, chunk));
    blanks -= chunk;
  }
}

// Copies unchanged runs whole and breaks them only at a character to replace: for "a<b" it appends
// "a", "&lt;" and, after the loop, "b".
void KELOmxTextStream::PutEscaped(std::string_view iValue) {
  std::size_t plainStart = 0;
  std::size_t i = 0;
  while (i < iValue.size()) {
    const std::string_view escape = EscapeFor(iValue[i]);
    const std::size_t length = escape.empty() ? AllowedUtf8Length(iValue.substr(i)) : 0;
    if (escape.empty() && length > 0) {
      i += length;
      continue;
    }
    Buffer.append(iValue.substr(plainStart, i - plainStart));
    Buffer.append(escape.empty() ? kReplacementCharacter : escape);
    // Only one byte is skipped after a bad one, so a sequence cut off after E2 82 gives two
    // replacement characters.
    ++i;
    plainStart = i;
  }
  Buffer.append(iValue.substr(plainStart));
}

void KELOmxTextStream::WriteDeclaration() { Put("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"); }

void KELOmxTextStream::StartTag(std::string_view iName) {
  PutIndent();
  Buffer.push_back('<');
  Put(iName);
}

void KELOmxTextStream::Attribute(std::string_view iName, std::string_view iValue) {
  Buffer.push_back(' ');
  Buffer.append(iName);
  Buffer.append("=\"");
  PutEscaped(iValue);
  Put("\"");
}

void KELOmxTextStream::Attribute(std::string_view iName, double iValue) {
  std::array<char, StandIn::kNumberTextCapacity> text;
  Attribute(iName, StandIn::NumberText(iValue, text));
}

void KELOmxTextStream::CloseStartTag() {
  Put(">\n");
  // Raised only after the tag is written, so the children are indented, not the tag itself.
  // CloseEmptyElement leaves Depth alone and must not be followed by an EndTag.
  ++Depth;
}

void KELOmxTextStream::CloseEmptyElement() { Put("/>\n"); }

void KELOmxTextStream::EndTag(std::string_view iName) {
  // Lowered before indenting, so the end tag lines up with its start tag; the test keeps Depth
  // from going negative.
  if (Depth > 0) --Depth;
  PutIndent();
  Buffer.append("</");
  Buffer.append(iName);
  Put(">\n");
}
