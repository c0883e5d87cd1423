// The reader that pairs each element the parser reports with the tag the scanner found for it:
// the tags' offsets and names, the bytes settled, and a document it refuses, however the input
// comes in.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include "ShortReads.h"
#include "xml/LocatedElementReader.h"

namespace {

using TavexGps::LocatedElementHandler;
using TavexGps::LocatedElementReader;
using TavexGps::LocatedStart;
using TavexGps::LocatedTag;
using TavexGps::XmlMarkup;

// Each element as one line: its name as the parser and the scanner give it, and its tag's bytes
// at the offsets reported; and the settled bytes copied, as a writer copies them.
class ElementLog final : public LocatedElementHandler {
 public:
  void Bytes(std::string_view iBytes, std::uint64_t iBase) override {
    Window = iBytes;
    WindowBase = iBase;
  }
  void Settled(std::uint64_t iOffset) override {
    EXPECT_GT(iOffset, Copy.size());
    Copy.append(TagBytes(Copy.size(), iOffset));
  }
  void StartElement(const LocatedStart& iStart) override {
    Text += "start " + std::string(iStart.Prefix) + "|" + std::string(iStart.LocalName);
    if (iStart.Tag != nullptr) Text += " " + std::string(iStart.Name) + " " + Kind(*iStart.Tag) + Bytes(*iStart.Tag);
    Text += "\n";
  }
  void EndElement(const LocatedTag* iTag) override {
    Text += "end";
    if (iTag != nullptr) Text += " " + Kind(*iTag) + Bytes(*iTag);
    Text += "\n";
  }
  std::string EncodingRefused(std::string_view iDecoderName) override {
    return "refused " + std::string(iDecoderName.empty() ? "" : "an encoding");
  }
  std::string_view ElementUnlocated() override { return "unlocated"; }

  std::string Text;
  std::string Copy;

 private:
  static std::string Kind(const LocatedTag& iTag) {
    return iTag.Type == XmlMarkup::Kind::StartTag   ? "start-tag"
           : iTag.Type == XmlMarkup::Kind::EmptyTag ? "empty-tag"
                                                    : "end-tag";
  }
  std::string Bytes(const LocatedTag& iTag) const { return " [" + TagBytes(iTag.Begin, iTag.End) + "]"; }
  std::string TagBytes(std::uint64_t iBegin, std::uint64_t iEnd) const {
    EXPECT_GE(iBegin, WindowBase);
    EXPECT_LE(iEnd, WindowBase + Window.size());
    return std::string(
        Window.substr(static_cast<std::size_t>(iBegin - WindowBase), static_cast<std::size_t>(iEnd - iBegin)));
  }

  std::string_view Window;
  std::uint64_t WindowBase = 0;
};

struct ReadCase {
  const char* Name;
  std::string Document;
  std::string Elements;
  friend void PrintTo(const ReadCase& iCase, std::ostream* oStream) { *oStream << iCase.Name; }
};

class Locating : public testing::TestWithParam<ReadCase> {};

// In reads of a few bytes, which cut tags and other markup anywhere, and whole, the same elements
// at the same bytes, and every byte settled once the document is read.
TEST_P(Locating, PairsEachElementWithItsTag) {
  const ReadCase& readCase = GetParam();
  for (const std::size_t step : {std::size_t{7}, std::size_t{8}, std::size_t{11}, readCase.Document.size()}) {
    // The parser takes the document's encoding from its first bytes, which it must get at once:
    // a step is 7 bytes at least.
    TavexTest::ShortReads input(readCase.Document, step, step);
    ElementLog log;
    LocatedElementReader reader(input, log);
    EXPECT_EQ(reader.ReadDocument().Message(), "") << "reads of " << step;
    EXPECT_EQ(log.Text, readCase.Elements) << "reads of " << step;
    EXPECT_EQ(log.Copy, readCase.Document) << "reads of " << step;
  }
}

INSTANTIATE_TEST_SUITE_P(
    Documents, Locating,
    testing::Values(ReadCase{"PrefixedAndEmpty",
                             "<?xml version='1.0'?>\n<a:root xmlns:a='urn:a'><a:b/><c x='1'></c></a:root>\n",
                             "start a|root a:root start-tag [<a:root xmlns:a='urn:a'>]\n"
                             "start a|b a:b empty-tag [<a:b/>]\nend empty-tag [<a:b/>]\n"
                             "start |c c start-tag [<c x='1'>]\nend end-tag [</c>]\nend end-tag [</a:root>]\n"},
                    ReadCase{"WhiteSpaceInTags", "<root\n\t x = \"a>b\"\r\n><b\n/><c\t></c ></root\n>",
                             "start |root root start-tag [<root\n\t x = \"a>b\"\r\n>]\n"
                             "start |b b empty-tag [<b\n/>]\nend empty-tag [<b\n/>]\n"
                             "start |c c start-tag [<c\t>]\nend end-tag [</c >]\nend end-tag [</root\n>]\n"},
                    ReadCase{"MarkupBetweenTags",
                             "<!-- <x> --><root><![CDATA[<y>]]><?pi <z>?>text &amp; <e/></root><!-- end -->",
                             "start |root root start-tag [<root>]\nstart |e e empty-tag [<e/>]\nend empty-tag [<e/>]\n"
                             "end end-tag [</root>]\n"}),
    [](const testing::TestParamInfo<ReadCase>& iInfo) { return std::string(iInfo.param.Name); });

// A document whose ASCII bytes may be parts of other characters is refused before an element,
// and nothing of it settled; a malformed one is settled up to the tag the parser could not pair.
TEST(LocatingRefused, SettlesNothingOfAnEncodingItCannotLocateIn) {
  const std::string utf16(std::string("\xff\xfe<\0m\0/\0>\0", 10));
  TavexTest::ShortReads input(utf16, utf16.size(), utf16.size());
  ElementLog log;
  LocatedElementReader reader(input, log);
  const std::string error = reader.ReadDocument().Message();
  EXPECT_TRUE(error.ends_with(": refused an encoding")) << error;
  EXPECT_EQ(log.Text, "");
  EXPECT_EQ(log.Copy, "");
}

TEST(LocatingRefused, SettlesAMalformedDocumentUpToItsFirstUnpairedTag) {
  const std::string document = "<root><a>text</b></root>";
  TavexTest::ShortReads input(document, document.size(), document.size());
  ElementLog log;
  LocatedElementReader reader(input, log);
  EXPECT_NE(reader.ReadDocument().Message(), "");
  EXPECT_EQ(log.Text, "start |root root start-tag [<root>]\nstart |a a start-tag [<a>]\n");
  EXPECT_EQ(log.Copy, "<root><a>text");
}

}  // namespace
