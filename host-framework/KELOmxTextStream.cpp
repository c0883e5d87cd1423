#include "KELOmxTextStream.h"

#include <array>
#include <charconv>
#include <limits>
#include <ostream>
#include <system_error>

#include "StandInHost.h"
#include "Utf8Character.h"

namespace {

constexpr std::size_t kFlushThreshold = 1u << 16;
constexpr std::size_t kStringBufferStart = 1024;
constexpr std::string_view kReplacementCharacter = "\xEF\xBF\xBD";

// Length of the well-formed UTF-8 sequence that XML 1.0 allows at the start of iText, or 0.
std::size_t AllowedUtf8Length(std::string_view iText) {
  const StandIn::Utf8Character character = StandIn::DecodeUtf8Character(iText);
  const char32_t point = character.CodePoint;
  const bool allowedControl = point == '\t' || point == '\n' || point == '\r';
  const bool nonCharacter = point == 0xFFFE || point == 0xFFFF;
  return (point >= 0x20 || allowedControl) && !nonCharacter ? character.Length : 0;
}

// Printable ASCII other than the four characters escaped, by octet: most of what is written, and it
// needs neither an escape nor a look at its encoding.
constexpr std::array<bool, 256> kPlainAscii = [] {
  std::array<bool, 256> plain{};
  for (std::size_t octet = 0x20; octet < 0x80; ++octet) plain[octet] = true;
  for (const char escaped : {'&', '<', '>', '"'}) plain[static_cast<unsigned char>(escaped)] = false;
  return plain;
}();

bool IsPlainAscii(char iCharacter) { return kPlainAscii[static_cast<unsigned char>(iCharacter)]; }

std::string_view EscapeFor(char iCharacter) {
  switch (iCharacter) {
    case '&': return "&amp;";
    case '<': return "&lt;";
    case '>': return "&gt;";
    case '"': return "&quot;";
    case '\t': return "&#9;";
    case '\n': return "&#10;";
    case '\r': return "&#13;";
    default: return {};
  }
}

}  // namespace

namespace StandIn {

std::string_view NumberText(double iValue, std::array<char, kNumberTextCapacity>& oBuffer) {
  const float value = static_cast<float>(iValue);
  // Spelled as XML Schema spells them, which the number reader accepts as well.
  if (value != value) return "NaN";
  if (value == std::numeric_limits<float>::infinity()) return "INF";
  if (value == -std::numeric_limits<float>::infinity()) return "-INF";
  const auto result = std::to_chars(oBuffer.data(), oBuffer.data() + oBuffer.size(), value);
  return std::string_view(oBuffer.data(), static_cast<std::size_t>(result.ptr - oBuffer.data()));
}

}  // namespace StandIn

KELOmxTextStream::KELOmxTextStream(std::ostream& oSink) : StreamSink(&oSink) { Buffer.reserve(kFlushThreshold * 2); }

KELOmxTextStream::KELOmxTextStream(std::string& oSink) : StringSink(&oSink) {}

// A destructor may not throw: text that could not be flushed here, out of memory, is lost, so a
// writer that needs its text whole calls Flush itself first, where a failure can be reported.
KELOmxTextStream::~KELOmxTextStream() {
  try {
    Flush();
  } catch (...) {
  }
}

void KELOmxTextStream::Flush() {
  if (Buffer.empty()) return;
  if (StreamSink != nullptr) {
    StreamSink->write(Buffer.data(), static_cast<std::streamsize>(Buffer.size()));
  } else {
    StringSink->append(Buffer);
  }
  Flushed += Buffer.size();
  Buffer.clear();
}

std::size_t KELOmxTextStream::BytesWritten() const { return Flushed + Buffer.size(); }

void KELOmxTextStream::Put(std::string_view iText) {
  Buffer.append(iText);
  if (Buffer.size() >= kFlushThreshold) Flush();
}

void KELOmxTextStream::PutIndent() {
  static constexpr std::string_view kBlanks = "                                                                ";
  std::size_t blanks = static_cast<std::size_t>(Depth) * 2;
  while (blanks > 0) {
    const std::size_t chunk = blanks < kBlanks.size() ? blanks : kBlanks.size();
    Buffer.append(kBlanks.substr(0, chunk));
    blanks -= chunk;
  }
}

void KELOmxTextStream::PutEscaped(std::string_view iValue) {
  std::size_t plainStart = 0;
  std::size_t i = 0;
  while (i < iValue.size()) {
    while (i < iValue.size() && IsPlainAscii(iValue[i])) ++i;
    if (i == iValue.size()) break;
    const std::string_view escape = EscapeFor(iValue[i]);
    const std::size_t length = escape.empty() ? AllowedUtf8Length(iValue.substr(i)) : 0;
    if (escape.empty() && length > 0) {
      i += length;
      continue;
    }
    Buffer.append(iValue.substr(plainStart, i - plainStart));
    Buffer.append(escape.empty() ? kReplacementCharacter : escape);
    ++i;
    plainStart = i;
  }
  Buffer.append(iValue.substr(plainStart));
}

void KELOmxTextStream::WriteDeclaration() { Put("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"); }

void KELOmxTextStream::StartTag(std::string_view iName) {
  // What a stream writes to a string is often one object's block, a few hundred bytes: room for
  // that at the first element spares the buffer growing step by step.
  if (Buffer.capacity() < kStringBufferStart) Buffer.reserve(kStringBufferStart);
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
  ++Depth;
}

void KELOmxTextStream::CloseEmptyElement() { Put("/>\n"); }

void KELOmxTextStream::EndTag(std::string_view iName) {
  if (Depth > 0) --Depth;
  PutIndent();
  Buffer.append("</");
  Buffer.append(iName);
  Put(">\n");
}
