// The lexical scanner: which markup it finds in a document, where, at which depth, and that the
// answer does not depend on how the document is cut into chunks.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "xml/XmlLexicalScanner.h"

namespace {

using TavexGps::XmlLexicalScanner;
using TavexGps::XmlMarkup;

// Each piece of markup as one line: kind, [begin,end), depth, name and, where kept, the text.
class MarkupLog final : public XmlLexicalScanner::Handler {
 public:
  void OnMarkup(const XmlMarkup& iMarkup) override {
    static constexpr const char* kKinds[] = {"start", "empty", "end", "comment", "cdata", "pi", "doctype", "other"};
    Text += kKinds[static_cast<int>(iMarkup.Type)];
    Text +=
        " " + std::to_string(iMarkup.Begin) + "-" + std::to_string(iMarkup.End) + " d" + std::to_string(iMarkup.Depth);
    if (!iMarkup.Name.empty()) Text += " " + std::string(iMarkup.Name);
    if (iMarkup.InternalSubset) Text += " subset";
    if (iMarkup.Clipped) Text += " clipped";
    if (!iMarkup.Text.empty()) Text += " [" + std::string(iMarkup.Text) + "]";
    Text += "\n";
  }
  std::string Text;
};

std::string Scan(std::string_view iDocument, std::size_t iChunkSize) {
  MarkupLog log;
  XmlLexicalScanner scanner(log);
  // Each chunk is overwritten once fed, as a reader's buffer is: what the scanner keeps of it, it
  // must have copied.
  std::string chunk;
  for (std::size_t at = 0; at < iDocument.size(); at += iChunkSize) {
    chunk.assign(iDocument.substr(at, iChunkSize));
    scanner.Feed(chunk);
    chunk.assign(chunk.size(), '#');
  }
  if (!scanner.InContent()) log.Text += "unfinished\n";
  for (const XmlLexicalScanner::OpenElement& element : scanner.Open())
    log.Text += "open " + std::string(element.Name()) + "\n";
  if (scanner.Mismatched()) log.Text += "mismatched\n";
  return log.Text;
}

struct ScanCase {
  const char* Name;
  std::string Document;
  std::string Markup;
  friend void PrintTo(const ScanCase& iCase, std::ostream* oStream) { *oStream << iCase.Name; }
};

class Scanning : public testing::TestWithParam<ScanCase> {};

// Fed whole, and fed in chunks of every size from one byte up, the scanner reports the same.
TEST_P(Scanning, FindsTheMarkupWhateverTheChunks) {
  const ScanCase& scanCase = GetParam();
  EXPECT_EQ(Scan(scanCase.Document, scanCase.Document.size() + 1), scanCase.Markup);
  for (std::size_t chunk = 1; chunk <= scanCase.Document.size(); ++chunk) {
    ASSERT_EQ(Scan(scanCase.Document, chunk), scanCase.Markup) << "in chunks of " << chunk;
  }
}

INSTANTIATE_TEST_SUITE_P(
    Documents, Scanning,
    testing::Values(
        ScanCase{"Elements", "<a id=\"1\">\n <b/>\n <c x='y'></c>\n</a>",
                 "start 0-10 d1 a [<a id=\"1\">]\nempty 12-16 d2 b [<b/>]\nstart 18-27 d2 c [<c x='y'>]\n"
                 "end 27-31 d2 c [</c>]\nend 32-36 d1 a [</a>]\n"},
        ScanCase{"QuotedValuesHoldGreaterThanAndSlash", "<a t=\"x>y/\" u='\"/'><b v=\">\"/></a>",
                 "start 0-19 d1 a [<a t=\"x>y/\" u='\"/'>]\nempty 19-29 d2 b [<b v=\">\"/>]\nend 29-33 d1 a [</a>]\n"},
        ScanCase{"DeclarationCommentAndInstruction", "<?xml version=\"1.0\"?><!-- <a> --><r><?p x>y?></r>",
                 "pi 0-21 d0 xml [<?xml version=\"1.0\"?>]\ncomment 21-33 d0\nstart 33-36 d1 r [<r>]\n"
                 "pi 36-45 d1 p [<?p x>y?>]\nend 45-49 d1 r [</r>]\n"},
        ScanCase{"CommentEndsAtTheFirstDoubleDashGreaterThan", "<r><!-- - -- ---><x/></r>",
                 "start 0-3 d1 r [<r>]\ncomment 3-17 d1\nempty 17-21 d2 x [<x/>]\nend 21-25 d1 r [</r>]\n"},
        ScanCase{"CommentOpenerIsNotItsEnd", "<r><!--><a>--></r>",
                 "start 0-3 d1 r [<r>]\ncomment 3-14 d1\nend 14-18 d1 r [</r>]\n"},
        ScanCase{"CDataHoldsMarkup", "<r><![CDATA[<a>]]]></r>",
                 "start 0-3 d1 r [<r>]\ncdata 3-19 d1\nend 19-23 d1 r [</r>]\n"},
        ScanCase{"DoctypeWithInternalSubset",
                 "<!DOCTYPE r [<!ENTITY e \"<a>]\"><!-- ] > --><?p ]>?><!ATTLIST r a CDATA '>'>]><r/>",
                 "doctype 0-77 d0 subset [<!DOCTYPE r [<!ENTITY e \"<a>]\"><!-- ] > --><?p ]>?>"
                 "<!ATTLIST r a CDATA '>'>]>]\nempty 77-81 d1 r [<r/>]\n"},
        ScanCase{"DoctypeWithQuotedSystemId", "<!DOCTYPE r SYSTEM \"a>[b\"><r/>",
                 "doctype 0-26 d0 [<!DOCTYPE r SYSTEM \"a>[b\">]\nempty 26-30 d1 r [<r/>]\n"},
        ScanCase{"PrefixedNamesAndOtherDeclarations", "<p:a xmlns:p=\"u\"><!ELEMENT x></p:a>",
                 "start 0-17 d1 p:a [<p:a xmlns:p=\"u\">]\nother 17-29 d1 [<!ELEMENT x>]\nend 29-35 d1 p:a [</p:a>]\n"},
        ScanCase{"TagsAndValuesLongerThanWhatIsLookedAtAtOnce",
                 "<document-element-name a=\"" + std::string(70, '>') + "\">\n <b c='\"" + std::string(60, 'x') +
                     "'/><an-element-name-of-34-characters/></document-element-name>\n<c",
                 "start 0-98 d1 document-element-name [<document-element-name a=\"" + std::string(70, '>') +
                     "\">]\nempty 100-170 d2 b [<b c='\"" + std::string(60, 'x') +
                     "'/>]\nempty 170-205 d2 an-element-name-of-34-characters [<an-element-name-of-34-characters/>]\n"
                     "end 205-229 d1 document-element-name [</document-element-name>]\nunfinished\n"},
        ScanCase{"TruncatedInsideATag", "<a><b c=\"x>", "start 0-3 d1 a [<a>]\nunfinished\nopen a\n"},
        ScanCase{"MismatchedEndTag", "<a><b></a>",
                 "start 0-3 d1 a [<a>]\nstart 3-6 d2 b [<b>]\nend 6-10 d2 a [</a>]\nopen a\nmismatched\n"},
        ScanCase{"EndTagWithNothingOpen", "</a><b>",
                 "end 0-4 d0 a [</a>]\nstart 4-7 d1 b [<b>]\nopen b\nmismatched\n"}));

TEST(Scanning, ClipsLongMarkupButKeepsItsName) {
  const std::string value(XmlLexicalScanner::kMaxTextLength, 'v');
  const std::string document = "<a x=\"" + value + "\"><b/></a>";
  MarkupLog log;
  XmlLexicalScanner scanner(log);
  for (std::size_t at = 0; at < document.size(); at += 4096) scanner.Feed(std::string_view(document).substr(at, 4096));
  const std::string expected = "start 0-" + std::to_string(value.size() + 8) + " d1 a clipped [" +
                               document.substr(0, XmlLexicalScanner::kMaxTextLength) + "]\n";
  EXPECT_TRUE(log.Text.starts_with(expected)) << log.Text.substr(0, 200);
  EXPECT_EQ(scanner.Open().size(), 0u);
}

// A handler that needs only the tags of one name and, from an offset on, every tag, gets those
// and all other markup, whatever the chunks; the scanner follows every element all the same.
TEST(Scanning, ReportsOnlyTheTagsAskedFor) {
  const std::string document = "<r><a x='1'/><Plugin><b/></Plugin><c><!--n--></c><d/></r><e>";
  const std::string expected =
      "start 13-21 d2 Plugin [<Plugin>]\nend 25-34 d2 Plugin [</Plugin>]\nstart 34-37 d2 c [<c>]\ncomment 37-45 d2\n"
      "end 45-49 d2 c [</c>]\nempty 49-53 d2 d [<d/>]\nend 53-57 d1 r [</r>]\nstart 57-60 d1 e [<e>]\n";
  for (std::size_t chunk = 1; chunk <= document.size(); ++chunk) {
    MarkupLog log;
    XmlLexicalScanner scanner(log);
    scanner.ReportTagsOnly("Plugin", 37);
    for (std::size_t at = 0; at < document.size(); at += chunk)
      scanner.Feed(std::string_view(document).substr(at, chunk));
    ASSERT_EQ(log.Text, expected) << "in chunks of " << chunk;
    ASSERT_EQ(scanner.Open().size(), 1u);
    EXPECT_EQ(scanner.Open()[0].Name(), "e");
  }
}

struct AttributeCase {
  const char* Tag;
  std::vector<std::string> Attributes;  // name=value, as written
};

TEST(RawAttributes, AreReadAsWritten) {
  const AttributeCase cases[] = {
      {"<a>", {}},
      {"<a/>", {}},
      {"</a>", {}},
      {"<a id=\"1\" name='G&amp;S'/>", {"id=1", "name=G&amp;S"}},
      {"<p:a\n  xmlns:p = \"u\"\tq:b='>'>", {"xmlns:p=u", "q:b=>"}},
      {"<a x=\"1\" y>", {"x=1"}},
      {"<a x=\"1>", {}},
  };
  for (const AttributeCase& attributeCase : cases) {
    std::vector<std::string> found;
    std::size_t position = 0;
    TavexGps::XmlRawAttribute attribute;
    while (TavexGps::NextRawAttribute(attributeCase.Tag, position, attribute)) {
      found.push_back(std::string(attribute.Name) + "=" + std::string(attribute.Value));
    }
    EXPECT_EQ(found, attributeCase.Attributes) << attributeCase.Tag;
  }
  std::string_view value;
  EXPECT_TRUE(TavexGps::FindRawAttribute("<Plugin name=\"GraphicPropertySet\">", "name", value));
  EXPECT_EQ(value, "GraphicPropertySet");
  EXPECT_FALSE(TavexGps::FindRawAttribute("<Plugin xname=\"x\">", "name", value));
}

// Fed one byte at a time, the scanner says after each byte where the tag in progress begins: at
// its '<' up to its '>' (a quoted '>' included), also while "<!" or "<?" has not yet shown which
// markup it opens, and nowhere in content, comments, CDATA, instructions or the DOCTYPE.
TEST(TagInProgress, BeginsAtItsOpeningBracket) {
  const std::string document = "<!DOCTYPE m [<!ENTITY e '<x>'>]><m a='>'><!--<b>--><![CDATA[<c>]]>t<?p <d>?></m>";
  const std::string inTag = "oooooooo........................oooooooo.ooo.......oooooooo........o........ooo.";
  MarkupLog log;
  XmlLexicalScanner scanner(log);
  std::string said;
  for (std::size_t at = 0; at < document.size(); ++at) {
    scanner.Feed(std::string_view(document).substr(at, 1));
    const std::uint64_t begin = scanner.TagInProgressBegin();
    said += begin == scanner.Offset() ? '.' : 'o';
    if (begin != scanner.Offset()) {
      EXPECT_EQ(document[static_cast<std::size_t>(begin)], '<') << at;
    }
  }
  EXPECT_EQ(said, inTag);
}

}  // namespace
