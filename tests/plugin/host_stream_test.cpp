// The host framework's XML stream as a host drives it: attribute values escaped, whatever their
// length and wherever the character to escape falls among the octets that the stream tests
// together; long texts kept whole through either sink; numbers written as their shortest text.
#include <gtest/gtest.h>

#include <array>
#include <bit>
#include <charconv>
#include <cstdint>
#include <sstream>
#include <string>
#include <string_view>

#include "KELOmxTextStream.h"
#include "StandInHost.h"

namespace {

constexpr std::string_view kReplacement = "\xEF\xBF\xBD";

std::string WrittenElement(std::string_view iValue) {
  std::string xml;
  {
    KELOmxTextStream stream(xml);
    stream.StartTag("e");
    stream.Attribute("a", iValue);
    stream.CloseEmptyElement();
  }
  return xml;
}

std::string Element(std::string_view iWrittenValue) { return "<e a=\"" + std::string(iWrittenValue) + "\"/>\n"; }

struct Written {
  std::string_view Octets;
  std::string_view Text;  // what the stream writes for them
};

// Each goes into a run of plain octets at every place, in values of every length up to three
// blocks of sixteen octets: first, last, and at each place within a word or a block.
TEST(HostStream, EscapesAValueWhereverItsCharacterFalls) {
  const Written cases[] = {
      {"&", "&amp;"},
      {"<", "&lt;"},
      {">", "&gt;"},
      {"\"", "&quot;"},
      {"\t", "&#9;"},
      {"\n", "&#10;"},
      {"\r", "&#13;"},
      {{"\0", 1}, kReplacement},
      {"\x01", kReplacement},
      {"\x1f", kReplacement},
      {"\xff", kReplacement},
      {"\xc3", kReplacement},                                    // a character cut short
      {"\xef\xbf\xbe", "\xEF\xBF\xBD\xEF\xBF\xBD\xEF\xBF\xBD"},  // U+FFFE, not a character
      {"\xc3\xa9", "\xc3\xa9"},
      {"\xe2\x82\xac", "\xe2\x82\xac"},
      {"\xf0\x9f\x98\x80", "\xf0\x9f\x98\x80"},
      // Plain, though near the escaped ones in value.
      {" ", " "},
      {"!", "!"},
      {"$", "$"},
      {"'", "'"},
      {"=", "="},
      {"?", "?"},
      {";", ";"},
      {"\x7f", "\x7f"},
  };
  for (const Written& special : cases) {
    for (std::size_t length = 1; length <= 48; ++length) {
      for (std::size_t at = 0; at < length; ++at) {
        const std::string before(at, 'x');
        const std::string after(length - at - 1, 'y');
        const std::string written = WrittenElement(before + std::string(special.Octets) + after);
        ASSERT_EQ(written, Element(before + std::string(special.Text) + after))
            << "octets " << testing::PrintToString(special.Octets) << " at " << at << " of " << length;
      }
    }
  }
}

TEST(HostStream, EscapesRunsOfCharacters) {
  const Written cases[] = {
      {"", ""},
      {"<<>>&&\"\"", "&lt;&lt;&gt;&gt;&amp;&amp;&quot;&quot;"},
      {"\x01\x02\x03", "\xEF\xBF\xBD\xEF\xBF\xBD\xEF\xBF\xBD"},
      {"\xc3\xa9\xc3\xa9\xe2\x82\xac\xe2\x82\xac\xc3\xa9\xc3\xa9\xe2\x82\xac\xe2\x82\xac",
       "\xc3\xa9\xc3\xa9\xe2\x82\xac\xe2\x82\xac\xc3\xa9\xc3\xa9\xe2\x82\xac\xe2\x82\xac"},
      {"a\xc3\xa9<\xc3\xa9\x01\xe2\x82\xac", "a\xc3\xa9&lt;\xc3\xa9\xEF\xBF\xBD\xe2\x82\xac"},
      {"\t\n\r\t\n\r", "&#9;&#10;&#13;&#9;&#10;&#13;"},
      {"http://www.w3.org/2001/XMLSchema-instance", "http://www.w3.org/2001/XMLSchema-instance"},
  };
  for (const Written& run : cases) {
    EXPECT_EQ(WrittenElement(run.Octets), Element(run.Text)) << testing::PrintToString(run.Octets);
  }
}

// More than the stream's own room and its flushing size, in many attributes and in one: both
// sinks get every octet, in order, and the count of octets written agrees.
TEST(HostStream, KeepsLongTextsWholeInEitherSink) {
  std::string value;
  for (int n = 0; n < 300000; ++n) value.push_back(static_cast<char>('a' + n % 26));
  std::string expected;
  std::string toString;
  std::ostringstream toStream;
  {
    KELOmxTextStream stringStream(toString);
    KELOmxTextStream streamStream(toStream);
    for (KELOmxTextStream* stream : {&stringStream, &streamStream}) {
      stream->StartTag("long");
      for (std::size_t n = 0; n < 3000; ++n)
        stream->Attribute("n" + std::to_string(n), std::string_view(value).substr(n, 40));
      stream->Attribute("all", value);
      stream->CloseEmptyElement();
      stream->Flush();
    }
    expected = "<long";
    for (std::size_t n = 0; n < 3000; ++n) expected += " n" + std::to_string(n) + "=\"" + value.substr(n, 40) + "\"";
    expected += " all=\"" + value + "\"/>\n";
    EXPECT_EQ(stringStream.BytesWritten(), expected.size());
    EXPECT_EQ(streamStream.BytesWritten(), expected.size());
  }
  EXPECT_EQ(toString, expected);
  EXPECT_EQ(toStream.str(), expected);
}

// Written again and again, each in turn, as the same text that std::to_chars gives the float:
// texts that the stream keeps for a number come back only for that number.
TEST(HostStream, WritesANumberAsItsShortestTextEveryTime) {
  std::array<float, 600> values{};
  for (std::uint32_t n = 0; n < values.size(); ++n) values[n] = std::bit_cast<float>(0x00000001u + n * 0x006ABC37u);
  for (int round = 0; round < 3; ++round) {
    for (const float value : values) {
      if (value != value) continue;
      std::array<char, StandIn::kNumberTextCapacity> text;
      std::array<char, 64> expected;
      const auto end = std::to_chars(expected.data(), expected.data() + expected.size(), value).ptr;
      ASSERT_EQ(StandIn::NumberText(value, text), std::string_view(expected.data(), end))
          << "bits " << std::bit_cast<std::uint32_t>(value) << ", round " << round;
    }
  }
}

}  // namespace
