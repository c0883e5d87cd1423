// The CSV reader: fields between each separator, quoted fields with quotes, separators and line
// ends inside, the three line ends, a byte-order mark (taken off by the text source before it),
// blank lines, records read across the reader's chunks, and the mistakes with their places.
#include <gtest/gtest.h>

#include <cstddef>
#include <ostream>
#include <span>
#include <string>
#include <vector>

#include "io/ByteSource.h"
#include "io/TextSource.h"
#include "listing/CsvReader.h"

namespace {

using Records = std::vector<std::vector<std::string>>;

struct CsvCase {
  const char* Name;
  std::string Text;
  char Separator;
  Records Expected;
  std::vector<std::size_t> Lines;  // the line each record starts on
  std::string Error;               // "LINE:FIELD: what", after the records read before it
};

void PrintTo(const CsvCase& iCase, std::ostream* oStream) { *oStream << iCase.Name; }

// A source that hands out one byte a read, so that every field and line end spans reads.
class ByteAtATime final : public TavexGps::ByteSource {
 public:
  explicit ByteAtATime(std::string_view iText) : Rest(iText) {}
  std::size_t Read(std::span<char> oBuffer) override {
    if (Rest.empty() || oBuffer.empty()) return 0;
    oBuffer[0] = Rest.front();
    Rest.remove_prefix(1);
    return 1;
  }

 private:
  std::string_view Rest;
};

const CsvCase kCases[] = {
    {"Commas", "id,group\r\na,VPMesh\r\n", ',', {{"id", "group"}, {"a", "VPMesh"}}, {1, 2}, ""},
    {"Semicolons", "id;group\na,b;VPMesh\n", ';', {{"id", "group"}, {"a,b", "VPMesh"}}, {1, 2}, ""},
    {"Tabs", "id\tgroup\na;b\t\n", '\t', {{"id", "group"}, {"a;b", ""}}, {1, 2}, ""},
    {"CarriageReturnsAlone", "id,group\ra,b\r\rc,d", ',', {{"id", "group"}, {"a", "b"}, {"c", "d"}}, {1, 2, 4}, ""},
    {"ByteOrderMark", "\xEF\xBB\xBFid,group\n", ',', {{"id", "group"}}, {1}, ""},
    {"QuotedSeparatorsQuotesAndLineEnds",
     "\"a,b\",\"say \"\"hi\"\"\",\"two\r\nlines\",\"cr\ronly\"\nnext,\"\"\n",
     ',',
     {{"a,b", "say \"hi\"", "two\r\nlines", "cr\ronly"}, {"next", ""}},
     {1, 4},
     ""},
    {"EmptyFieldsAndBlankLines", "\n\r\n,,\n\n", ',', {{"", "", ""}}, {3}, ""},
    {"NoLineEndAtTheEnd", "a,b", ',', {{"a", "b"}}, {1}, ""},
    {"TheOtherSeparatorsAreText", "a,b;c\td\n", ';', {{"a,b", "c\td"}}, {1}, ""},
    {"UnclosedQuote", "a,b\n\"open,\nstill\n", ',', {{"a", "b"}}, {1}, "2:0: a quoted field that no quote closes"},
    {"TextAfterAClosingQuote", "\"a\"b,c\n", ',', {}, {}, "1:0: text after the quote that closes a quoted field"},
    {"QuoteInAPlainField", "a,b\"c\n", ',', {}, {}, "1:1: a quote in a field that is not quoted"},
    {"MistakeAfterAQuotedLineEnd", "\"x\ny\",z\"\n", ',', {}, {}, "2:1: a quote in a field that is not quoted"},
};

class CsvReading : public testing::TestWithParam<CsvCase> {};

TEST_P(CsvReading, GivesTheRecordsAndTheirLines) {
  const CsvCase& c = GetParam();
  for (const bool byteAtATime : {false, true}) {
    SCOPED_TRACE(byteAtATime ? "a byte a read" : "all at once");
    TavexGps::MemorySource memory(c.Text);
    ByteAtATime bytes(c.Text);
    TavexGps::TextSource text(byteAtATime ? static_cast<TavexGps::ByteSource&>(bytes) : memory);
    TavexGps::CsvReader reader(text, c.Separator);
    Records records;
    std::vector<std::size_t> lines;
    std::vector<std::string> fields;
    while (reader.Next(fields)) {
      records.push_back(fields);
      lines.push_back(reader.Line());
    }
    EXPECT_EQ(records, c.Expected);
    EXPECT_EQ(lines, c.Lines);
    const TavexGps::InputFault& fault = reader.Error();
    const std::string error =
        fault.Text.empty() ? std::string()
                           : std::to_string(fault.Line) + ":" + std::to_string(fault.Column - 1) + ": " + fault.Text;
    EXPECT_EQ(error, c.Error);
    EXPECT_FALSE(reader.Next(fields));
  }
}

INSTANTIATE_TEST_SUITE_P(Fields, CsvReading, testing::ValuesIn(kCases),
                         [](const auto& iCase) { return std::string(iCase.param.Name); });

// A field far longer than the reader's chunks, as a 10,000,000-byte attribute value is, quoted
// and not, comes whole.
TEST(CsvReading, TakesFieldsLongerThanItsChunks) {
  const std::string value(10'000'000, 'x');
  const std::string text = value + ",\"" + value + "\"\n";
  TavexGps::MemorySource source(text);
  TavexGps::CsvReader reader(source, ',');
  std::vector<std::string> fields;
  ASSERT_TRUE(reader.Next(fields));
  ASSERT_EQ(fields.size(), 2u);
  EXPECT_TRUE(fields[0] == value && fields[1] == value);
}

}  // namespace
