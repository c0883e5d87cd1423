#include "KELOmxTextStream.h"

#include <algorithm>
#include <array>
#include <bit>
#include <charconv>
#include <cstdint>
#include <cstring>
#include <limits>
#include <ostream>
#include <system_error>

#if defined(__SSE2__)
#  include <emmintrin.h>
#endif

#include "LoadedWord.h"
#include "StandInHost.h"
#include "Utf8Character.h"

namespace {

using StandIn::Copied;

constexpr std::size_t kFlushThreshold = 1u << 16;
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

#if defined(__SSE2__)
constexpr std::size_t kBlock = 16;

// A bit for each of the sixteen octets of iBlock that is not plain ASCII: a signed comparison
// takes the octets from 0x80 up for negative, below 0x20 like the control characters; '"' and '&'
// (0x22, 0x26) are alike but for bit 2, '<' and '>' (0x3c, 0x3e) but for bit 1.
unsigned NotPlainIn(__m128i iBlock) {
  const __m128i outside = _mm_cmplt_epi8(iBlock, _mm_set1_epi8(0x20));
  const __m128i quoteOrAmpersand = _mm_cmpeq_epi8(_mm_or_si128(iBlock, _mm_set1_epi8(0x04)), _mm_set1_epi8(0x26));
  const __m128i angleBracket = _mm_cmpeq_epi8(_mm_or_si128(iBlock, _mm_set1_epi8(0x02)), _mm_set1_epi8(0x3e));
  return static_cast<unsigned>(_mm_movemask_epi8(_mm_or_si128(outside, _mm_or_si128(quoteOrAmpersand, angleBracket))));
}

std::size_t FirstBit(unsigned iBits) { return static_cast<std::size_t>(std::countr_zero(iBits)); }

__m128i LoadedBlock(const char* iText) { return _mm_loadu_si128(reinterpret_cast<const __m128i*>(iText)); }
void StoreBlock(char* oAt, __m128i iBlock) { _mm_storeu_si128(reinterpret_cast<__m128i*>(oAt), iBlock); }

// The run of plain ASCII that a text of sixteen octets or more begins with, copied to oAt and
// tested a block at a time, each block stored as it is loaded; the last block overlaps the one
// before it. Returns the run's length.
std::size_t CopiedRunOfBlocks(char* oAt, const char* iText, std::size_t iSize) {
  std::size_t length = 0;
  for (; length + kBlock <= iSize; length += kBlock) {
    const __m128i block = LoadedBlock(iText + length);
    StoreBlock(oAt + length, block);
    const unsigned notPlain = NotPlainIn(block);
    if (notPlain != 0) return length + FirstBit(notPlain);
  }
  if (length == iSize) return length;
  const __m128i last = LoadedBlock(iText + iSize - kBlock);
  StoreBlock(oAt + iSize - kBlock, last);
  const unsigned notPlain = NotPlainIn(last);
  return notPlain != 0 ? iSize - kBlock + FirstBit(notPlain) : iSize;
}

// The same for a text of four to fifteen octets, in one test: its first and its last eight
// octets (or four, in a text shorter than eight), which overlap, side by side in one block.
std::size_t CopiedRunOfHalves(char* oAt, const char* iText, std::size_t iSize) {
  const bool words = iSize >= sizeof(std::uint64_t);
  const std::size_t half = words ? sizeof(std::uint64_t) : sizeof(std::uint32_t);
  std::memcpy(oAt, iText, half);
  std::memcpy(oAt + iSize - half, iText + iSize - half, half);
  const __m128i halves =
      words ? _mm_unpacklo_epi64(_mm_loadl_epi64(reinterpret_cast<const __m128i*>(iText)),
                                 _mm_loadl_epi64(reinterpret_cast<const __m128i*>(iText + iSize - half)))
            : _mm_unpacklo_epi32(_mm_cvtsi32_si128(StandIn::LoadedAt<int>(iText)),
                                 _mm_cvtsi32_si128(StandIn::LoadedAt<int>(iText + iSize - half)));
  const unsigned halfBits = (1u << half) - 1;
  const unsigned notPlain = NotPlainIn(halves);
  if ((notPlain & halfBits) != 0) return FirstBit(notPlain & halfBits);
  const unsigned notPlainAtEnd = (notPlain >> half) & halfBits;
  return notPlainAtEnd != 0 ? iSize - half + FirstBit(notPlainAtEnd) : iSize;
}
#endif

// Copies the run of plain ASCII that iText begins with to oAt, which has room for the whole of
// iText (octets after the run may be copied too), and returns the run's length. With SSE2 (every
// x86-64 has it) the octets are tested sixteen at a time as they are copied; only the shortest
// texts go octet by octet.
std::size_t CopiedPlainRun(char* oAt, std::string_view iText) {
  const char* text = iText.data();
  const std::size_t size = iText.size();
#if defined(__SSE2__)
  if (size >= kBlock) return CopiedRunOfBlocks(oAt, text, size);
  if (size >= sizeof(std::uint32_t)) return CopiedRunOfHalves(oAt, text, size);
#endif
  std::size_t length = 0;
  for (; length < size && IsPlainAscii(text[length]); ++length) oAt[length] = text[length];
  return length;
}

// An attribute's name and the opening of its value, written at oAt: the room needed is the name's
// length and four octets (with the closing quote) besides the value.
constexpr std::size_t kAttributeMarkup = 4;
char* OpenedAttribute(char* oAt, std::string_view iName) {
  *oAt++ = ' ';
  oAt = Copied(oAt, iName);
  *oAt++ = '=';
  *oAt++ = '"';
  return oAt;
}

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

// The shortest texts of the numbers that this thread wrote last, by the float's bits: a document's
// widths are a few values again and again, and working a shortest text out costs several hundred
// instructions. A thread's own entries need no lock.
struct NumberTextEntry {
  std::uint32_t Bits = 0;
  std::uint8_t Length = 0;  // 0 while the entry holds no text
  std::array<char, 15> Text{};
};
// The longest shortest text of a float, "-1.17549435e-38", fits an entry.
static_assert(std::tuple_size_v<decltype(NumberTextEntry::Text)> >= 15);
constexpr int kNumberTextPlaceBits = 6;
constinit thread_local std::array<NumberTextEntry, std::size_t{1} << kNumberTextPlaceBits> tNumberTexts{};

NumberTextEntry& NumberTextPlace(std::uint32_t iBits) {
  // Fibonacci hashing: the top bits of the product depend on every bit of the float.
  return tNumberTexts[(iBits * 0x9E3779B1u) >> (32 - kNumberTextPlaceBits)];
}

}  // namespace

namespace StandIn {

std::string_view NumberText(double iValue, std::array<char, kNumberTextCapacity>& oBuffer) {
  const float value = static_cast<float>(iValue);
  // Spelled as XML Schema spells them, which the number reader accepts as well.
  if (value != value) return "NaN";
  if (value == std::numeric_limits<float>::infinity()) return "INF";
  if (value == -std::numeric_limits<float>::infinity()) return "-INF";
  const auto bits = std::bit_cast<std::uint32_t>(value);
  NumberTextEntry& entry = NumberTextPlace(bits);
  if (entry.Length != 0 && entry.Bits == bits) {
    std::copy(entry.Text.begin(), entry.Text.end(), oBuffer.begin());
    return std::string_view(oBuffer.data(), entry.Length);
  }
  const auto result = std::to_chars(oBuffer.data(), oBuffer.data() + oBuffer.size(), value);
  const auto length = static_cast<std::size_t>(result.ptr - oBuffer.data());
  if (length <= entry.Text.size()) {
    entry.Bits = bits;
    entry.Length = static_cast<std::uint8_t>(length);
    std::copy_n(oBuffer.begin(), length, entry.Text.begin());
  }
  return std::string_view(oBuffer.data(), length);
}

}  // namespace StandIn

KELOmxTextStream::KELOmxTextStream(std::ostream& oSink)
    : StreamSink(&oSink),
      HeapText(new char[kFlushThreshold * 2]),
      Text(HeapText.get()),
      Capacity(kFlushThreshold * 2) {}

KELOmxTextStream::KELOmxTextStream(std::string& oSink)
    : StringSink(&oSink), Text(InlineText), Capacity(kInlineCapacity) {}

// A destructor may not throw: text that could not be flushed here, out of memory, is lost, so a
// writer that needs its text whole calls Flush itself first, where a failure can be reported.
KELOmxTextStream::~KELOmxTextStream() {
  try {
    Flush();
  } catch (...) {
  }
}

void KELOmxTextStream::Flush() {
  if (Used == 0) return;
  if (StreamSink != nullptr) {
    StreamSink->write(Text, static_cast<std::streamsize>(Used));
  } else {
    StringSink->append(Text, Used);
  }
  Flushed += Used;
  Used = 0;
}

std::size_t KELOmxTextStream::BytesWritten() const { return Flushed + Used; }

char* KELOmxTextStream::MakeRoom(std::size_t iBytes) {
  // A stream hands its text on rather than hold more of it; a text longer than the buffer, or
  // one for a string, grows it.
  if (StreamSink != nullptr) Flush();
  if (Capacity - Used < iBytes) {
    const std::size_t capacity = std::max(Capacity * 2, Used + iBytes);
    std::unique_ptr<char[]> text(new char[capacity]);
    if (Used > 0) std::memcpy(text.get(), Text, Used);
    HeapText = std::move(text);
    Text = HeapText.get();
    Capacity = capacity;
  }
  return Text + Used;
}

void KELOmxTextStream::WrittenTo(char* iEnd) {
  Used = static_cast<std::size_t>(iEnd - Text);
  if (Used >= kFlushThreshold) Flush();
}

void KELOmxTextStream::Put(std::string_view iText) { WrittenTo(Copied(Room(iText.size()), iText)); }

void KELOmxTextStream::PutIndented(std::string_view iOpening, std::string_view iName, std::string_view iClosing) {
  const auto blanks = static_cast<std::size_t>(Depth) * 2;
  char* at = Room(blanks + iOpening.size() + iName.size() + iClosing.size());
  std::memset(at, ' ', blanks);
  WrittenTo(Copied(Copied(Copied(at + blanks, iOpening), iName), iClosing));
}

void KELOmxTextStream::PutEscaped(std::string_view iValue) {
  while (!iValue.empty()) {
    // A piece at a time, so that the room asked for stays within what a flush makes.
    const std::string_view piece = iValue.substr(0, kFlushThreshold);
    char* at = Room(piece.size());
    const std::size_t plain = CopiedPlainRun(at, piece);
    WrittenTo(at + plain);
    iValue.remove_prefix(plain);
    if (plain == piece.size()) continue;
    // Well-formed UTF-8 that XML allows goes out as it is.
    const std::string_view escape = EscapeFor(iValue.front());
    const std::size_t allowed = escape.empty() ? AllowedUtf8Length(iValue) : 0;
    if (allowed > 0) {
      Put(iValue.substr(0, allowed));
    } else {
      Put(escape.empty() ? kReplacementCharacter : escape);
    }
    iValue.remove_prefix(allowed > 0 ? allowed : 1);
  }
}

void KELOmxTextStream::WriteDeclaration() { Put("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"); }

void KELOmxTextStream::StartTag(std::string_view iName) { PutIndented("<", iName, {}); }

void KELOmxTextStream::Attribute(std::string_view iName, std::string_view iValue) {
  // Room is made once for a value that needs no escape, which is nearly every value.
  char* at = OpenedAttribute(Room(iName.size() + iValue.size() + kAttributeMarkup), iName);
  const std::size_t plain = CopiedPlainRun(at, iValue);
  at += plain;
  if (plain == iValue.size()) {
    *at++ = '"';
    WrittenTo(at);
    return;
  }
  WrittenTo(at);
  PutEscaped(iValue.substr(plain));
  Put("\"");
}

void KELOmxTextStream::Attribute(std::string_view iName, double iValue) {
  // A number's text needs no escape.
  std::array<char, StandIn::kNumberTextCapacity> number;
  const std::string_view text = StandIn::NumberText(iValue, number);
  char* at = Copied(OpenedAttribute(Room(iName.size() + text.size() + kAttributeMarkup), iName), text);
  *at++ = '"';
  WrittenTo(at);
}

void KELOmxTextStream::CloseStartTag() {
  Put(">\n");
  ++Depth;
}

void KELOmxTextStream::CloseEmptyElement() { Put("/>\n"); }

void KELOmxTextStream::EndTag(std::string_view iName) {
  if (Depth > 0) --Depth;
  PutIndented("</", iName, ">\n");
}
