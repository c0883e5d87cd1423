// What the listing reader gets from a text file that Windows editors and shells wrote: UTF-8 after
// its byte order mark, UTF-16 turned into UTF-8, and a byte no UTF-8 holds where UTF-16 breaks.
#include <gtest/gtest.h>

#include <string>

#include "ShortReads.h"
#include "io/ByteSource.h"
#include "io/TextSource.h"

namespace {

using namespace std::string_literals;

std::string ReadAll(TavexGps::ByteSource& ioSource) {
  std::string text;
  char buffer[7];
  while (const std::size_t count = ioSource.Read(buffer)) text.append(buffer, count);
  return text;
}

std::string AsText(const std::string& iBytes, bool iByteByByte) {
  TavexGps::MemorySource whole(iBytes);
  // One byte a read, so that every unit and byte order mark comes in parts.
  TavexTest::ShortReads parts(iBytes, 1, 1);
  TavexGps::TextSource text(iByteByByte ? static_cast<TavexGps::ByteSource&>(parts) : whole);
  return ReadAll(text);
}

TEST(TextSource, ByteOrderMarksAndUtf16) {
  const struct {
    const char* Name;
    std::string Bytes;
    std::string Text;
  } cases[] = {
      {"plain UTF-8", "object \xc3\xa9\n", "object \xc3\xa9\n"},
      {"short", "ob", "ob"},
      {"empty", "", ""},
      {"UTF-8 byte order mark", "\xef\xbb\xbfobject a\n", "object a\n"},
      {"UTF-8 byte order mark alone", "\xef\xbb\xbf", ""},
      // Only the first one is a mark; the bytes of a mark elsewhere are text.
      {"two marks", "\xef\xbb\xbf\xef\xbb\xbf", "\xef\xbb\xbf"},
      {"UTF-16 LE",
       "\xff\xfe"
       "a\0\xe9\0\n\0"s,
       "a\xc3\xa9\n"},
      {"UTF-16 BE",
       "\xfe\xff"
       "\0a\0\xe9\0\n"s,
       "a\xc3\xa9\n"},
      {"UTF-16 LE, euro sign and a surrogate pair", "\xff\xfe\xac\x20\x3d\xd8\x00\xde"s,
       "\xe2\x82\xac\xf0\x9f\x98\x80"},
      {"UTF-16 BE, surrogate pair", "\xfe\xff\xd8\x3d\xde\x00"s, "\xf0\x9f\x98\x80"},
      {"UTF-16, odd byte at the end",
       "\xff\xfe"
       "a\0b"s,
       "a\xff"},
      {"UTF-16, high surrogate at the end",
       "\xff\xfe"
       "a\0\x3d\xd8"s,
       "a\xff"},
      {"UTF-16, high surrogate then a letter",
       "\xff\xfe\x3d\xd8"
       "a\0"s,
       "\xff"
       "a"},
      {"UTF-16, low surrogate alone",
       "\xff\xfe\x00\xde"
       "a\0"s,
       "\xff"
       "a"},
      // UTF-16 without its mark is not recognised: its NULs then make the lines no text.
      {"UTF-16 LE without a mark", "a\0\n\0"s, "a\0\n\0"s},
  };
  for (const auto& textCase : cases) {
    EXPECT_EQ(AsText(textCase.Bytes, false), textCase.Text) << textCase.Name;
    EXPECT_EQ(AsText(textCase.Bytes, true), textCase.Text) << textCase.Name << ", byte by byte";
  }
}

}  // namespace
