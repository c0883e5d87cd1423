// Where the document splitter cuts a document for load's jobs, and what it puts around each
// piece so that a parser reads it as the document would have it.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <string_view>
#include <vector>

#include "io/ByteSource.h"
#include "xml/DocumentSplitter.h"
#include "xml/XmlDocumentParser.h"

namespace {

using TavexGps::DocumentSplitter;
using TavexGps::InputPiece;

// Each piece as "prefix|bytes|suffix", with the depth its job confirms when its end was guessed,
// then "gave up" when the splitter did.
std::string Split(const std::string& iDocument, std::size_t iChunkSize) {
  TavexGps::MemorySource source(iDocument);
  DocumentSplitter splitter(source, iChunkSize);
  std::string pieces;
  InputPiece piece;
  while (splitter.Next(piece)) {
    pieces += "[" + piece.Prefix + "|" + std::string(piece.Bytes.View()) + "|" + piece.Suffix + "]";
    if (piece.GuessedEndDepth != 0) pieces += " guessed " + std::to_string(piece.GuessedEndDepth);
    pieces += "\n";
  }
  if (splitter.GaveUp()) pieces += "gave up\n";
  return pieces;
}

struct SplitCase {
  const char* Name;
  std::string Document;
  std::size_t ChunkSize;
  std::string Pieces;
  friend void PrintTo(const SplitCase& iCase, std::ostream* oStream) { *oStream << iCase.Name; }
};

class Splitting : public testing::TestWithParam<SplitCase> {};

TEST_P(Splitting, CutsAtLineStartsBetweenElements) {
  EXPECT_EQ(Split(GetParam().Document, GetParam().ChunkSize), GetParam().Pieces);
}

INSTANTIATE_TEST_SUITE_P(
    Documents, Splitting,
    testing::Values(
        // The prefix repeats the declaration and DOCTYPE, and of each open element its name, id
        // and namespace declarations, on one line; a piece ends with the end tags it needs.
        SplitCase{"AncestorsAndDeclarations",
                  "<?xml version=\"1.0\"\n encoding=\"UTF-8\"?>\n<!DOCTYPE r SYSTEM \"r.dtd\">\n"
                  "<r xmlns:p=\"u\"\ta='1' id=\"a\nb\" xmlns=\"d\">\n <o id=\"1\"/>\n <q>text\n</q>\n</r>\n",
                  1,
                  "[|<?xml version=\"1.0\"\n encoding=\"UTF-8\"?>\n<!DOCTYPE r SYSTEM \"r.dtd\">\n"
                  "<r xmlns:p=\"u\"\ta='1' id=\"a\nb\" xmlns=\"d\">\n|</r>]\n"
                  "[<?xml version=\"1.0\"  encoding=\"UTF-8\"?><!DOCTYPE r SYSTEM \"r.dtd\">"
                  "<r xmlns:p=\"u\" id=\"a b\" xmlns=\"d\">\n| <o id=\"1\"/>\n|</r>]\n"
                  "[<?xml version=\"1.0\"  encoding=\"UTF-8\"?><!DOCTYPE r SYSTEM \"r.dtd\">"
                  "<r xmlns:p=\"u\" id=\"a b\" xmlns=\"d\">\n| <q>text\n|</q></r>]\n"
                  "[<?xml version=\"1.0\"  encoding=\"UTF-8\"?><!DOCTYPE r SYSTEM \"r.dtd\">"
                  "<r xmlns:p=\"u\" id=\"a b\" xmlns=\"d\"><q>\n|</q>\n|</r>]\n"
                  "[<?xml version=\"1.0\"  encoding=\"UTF-8\"?><!DOCTYPE r SYSTEM \"r.dtd\">"
                  "<r xmlns:p=\"u\" id=\"a b\" xmlns=\"d\">\n|</r>\n|]\n"},
        // Never inside a Plugin element, nor in a comment, a CDATA section or a processing
        // instruction, nor where no line starts before the next markup; after a start tag too.
        SplitCase{"NotInsideBlocksOrMarkup",
                  "<r>\n<o>\n<Plugin>\n<a/>\n</Plugin>\n</o>\n<!-- <x>\n --><![CDATA[\n]]><?p\n?><b/><c/>\n</r>", 1,
                  "[|<r>\n|</r>]\n[<r>\n|<o>\n|</o></r>]\n[<r><o>\n|<Plugin>\n<a/>\n</Plugin>\n</o>\n|</r>]\n"
                  "[<r>\n|<!-- <x>\n --><![CDATA[\n]]><?p\n?><b/><c/>\n|</r>]\n[<r>\n|</r>|]\n"},
        // Nor inside an element that has held a Plugin element: a later block there must know it.
        SplitCase{"NotAfterABlockInTheSameElement", "<r>\n<o>\n<Plugin/>\n<x/>\n<Plugin/>\n</o>\n</r>", 1,
                  "[|<r>\n|</r>]\n[<r>\n|<o>\n|</o></r>]\n[<r><o>\n|<Plugin/>\n<x/>\n<Plugin/>\n</o>\n|</r>]\n"
                  "[<r>\n|</r>|]\n"},
        // Also when the block came before the chunk's worth of bytes, where tags go unreported.
        SplitCase{"NotAfterABlockBeforeTheChunkSize", "<r>\n<o>\n<Plugin/>\n<x/>\n</o>\n<o>\n<y/>\n</o>\n</r>\n", 20,
                  "[|<r>\n<o>\n<Plugin/>\n<x/>\n</o>\n|</r>]\n[<r>\n|<o>\n<y/>\n</o>\n</r>\n|]\n"},
        // The first tag that ends a chunk's worth of bytes after the last cut allows the next.
        SplitCase{"AtLeastTheChunkSize", "<r>\n<a/>\n<b/>\n<c/>\n</r>\n", 9,
                  "[|<r>\n<a/>\n<b/>\n|</r>]\n[<r>\n|<c/>\n</r>\n|]\n"},
        // Nor where the start tags open there, which each job would parse again, are long: past
        // a quarter of the chunk size, and at least past 1 KiB.
        SplitCase{"NotWhereTheOpenStartTagsAreLong",
                  "<r>\n<e id=\"" + std::string(1100, 'x') + "\">\n<a/>\n</e>\n<c/>\n</r>\n", 1,
                  "[|<r>\n|</r>]\n[<r>\n|<e id=\"" + std::string(1100, 'x') +
                      "\">\n<a/>\n</e>\n|</r>]\n[<r>\n|<c/>\n|</r>]\n[<r>\n|</r>\n|]\n"},
        // Between two elements of one name, with only blanks before the second on its line, the
        // cuts after are guessed where such a line comes again, a chunk's worth on, and checked by
        // the jobs; where none comes within reach, the scan goes on from the last cut, here
        // guessing again from another pair.
        SplitCase{"GuessedWhereTheLineBetweenTwoElementsComesAgain",
                  "<r>\n <o/>\n <o>\n</o>\n <o/> <o/>\n <oo/>\n <o id='x'/>\n</r>\n", 1,
                  "[|<r>\n|</r>]\n[<r>\n| <o/>\n|</r>]\n[<r>\n| <o>\n</o>\n|</r>] guessed 1\n"
                  "[<r>\n| <o/> <o/>\n <oo/>\n|</r>] guessed 1\n[<r>\n| <o id='x'/>\n</r>\n|]\n"},
        SplitCase{"ScanningOnWhereTheLineComesTooLate",
                  "<r>\n <o/>\n <o/>\n" + std::string(300, ' ') + "\n<p/>\n<p/>\n<p/>\n</r>\n", 1,
                  "[|<r>\n|</r>]\n[<r>\n| <o/>\n|</r>]\n[<r>\n| <o/>\n|</r>]\n[<r>\n|" + std::string(300, ' ') +
                      "\n<p/>\n|</r>]\n[<r>\n|<p/>\n|</r>] guessed 1\n[<r>\n|<p/>\n</r>\n|]\n"},
        SplitCase{"WithoutLineEnds", "<r><a/><b/></r>", 1, "[|<r><a/><b/></r>|]\n"},
        SplitCase{"Empty", "", 1, "[||]\n"},
        // What the pieces would lose, or bytes not in UTF-8 or ASCII: one job reads it.
        SplitCase{"InternalSubset", "<!DOCTYPE r [<!ENTITY e \"x\">]>\n<r>\n<a/>\n</r>\n", 1, "gave up\n"},
        SplitCase{"OtherEncoding", "<?xml version=\"1.0\" encoding=\"ISO-8859-1\"?>\n<r>\n<a/>\n</r>\n", 1,
                  "gave up\n"},
        SplitCase{"Utf16", std::string("\xFF\xFE<\0r\0>\0", 8), 1, "gave up\n"}));

// Each piece parsed as its job parses it, its guessed end checked: "+" for a piece that parses,
// "-" for one that fails; guessed pieces in brackets. A guessed piece that fails is given back,
// as the jobs' runner gives it back, and "|" marks where the splitter cuts it again.
std::string ParsedPieces(const std::string& iDocument, std::size_t iChunkSize) {
  TavexGps::PrepareParsing();
  TavexGps::MemorySource source(iDocument);
  DocumentSplitter splitter(source, iChunkSize);
  std::string verdicts;
  InputPiece piece;
  while (splitter.Next(piece)) {
    struct : TavexGps::XmlElementHandler {
      void StartElement(std::string_view, std::string_view, const std::vector<TavexGps::XmlAttribute>&,
                        TavexGps::XmlPosition, bool) override {}
      void EndElement(bool) override {}
    } elements;
    const std::string text = piece.Prefix + std::string(piece.Bytes.View()) + piece.Suffix;
    TavexGps::MemorySource pieceSource(text);
    TavexGps::XmlDocumentParser parser(pieceSource, elements);
    parser.ConfirmGuessedEnd(piece.GuessedEndDepth);
    const bool parsed = parser.Parse().Text.empty();
    const char* verdict = parsed ? "+" : "-";
    verdicts += piece.GuessedEndDepth != 0 ? std::string("[") + verdict + "]" : verdict;
    const InputPiece* failed = &piece;
    if (!parsed && piece.GuessedEndDepth != 0 && splitter.CutAgain({&failed, 1})) verdicts += "|";
  }
  return verdicts;
}

struct GuessCase {
  const char* Name;
  std::string Document;
  std::string Verdicts;
  friend void PrintTo(const GuessCase& iCase, std::ostream* oStream) { *oStream << iCase.Name; }
};

class GuessedEnds : public testing::TestWithParam<GuessCase> {};

// A guessed cut that the splitter would not have made, scanning, fails its piece: the parser
// finds a cut in markup or in other elements, the check one in elements of the same names but
// others, or after a block in the innermost of them. Cut again from that piece's start, the rest
// is cut only where scanned, and its pieces parse as the document does: all but the one with the
// tag whose attribute value holds a "<", which no document may.
TEST_P(GuessedEnds, FailThePieceWhereTheScanWouldNotHaveCut) {
  EXPECT_EQ(ParsedPieces(GetParam().Document, 1), GetParam().Verdicts);
}

INSTANTIATE_TEST_SUITE_P(
    Documents, GuessedEnds,
    testing::Values(GuessCase{"Confirmed", "<r>\n <o/>\n <o/>\n <o>\n  <o/>\n </o>\n <o/>\n</r>\n", "++[+][+]+"},
                    GuessCase{"InAComment", "<r>\n <o/>\n <o/>\n <!--\n <o/>\n -->\n</r>\n", "++[-]|++"},
                    GuessCase{"InACDataSection", "<r>\n <o/>\n <o/><![CDATA[\n <o/>\n]]>\n</r>\n", "++[-]|+"},
                    GuessCase{"InAProcessingInstruction", "<r>\n <o/>\n <o/><?p\n <o/>?>\n</r>\n", "++[-]|+"},
                    GuessCase{"InATag", "<r>\n <o/>\n <o/><o a='\n <o/>'/>\n</r>\n", "++[-]|-+"},
                    GuessCase{"InADeeperElement", "<r>\n <o/>\n <o/>\n <p>\n <o/>\n </p>\n</r>\n", "++[-]|+++++"},
                    GuessCase{"InAnotherElementOfTheSameName",
                              "<r>\n<s>\n <o/>\n <o/>\n</s>\n<s id='2'>\n <o/>\n</s>\n</r>\n", "+++[-]|++++++"},
                    GuessCase{"AfterABlockBesideIt", "<r>\n <o/>\n <o/>\n <Plugin/>\n <o/>\n</r>\n", "++[-]|++"},
                    GuessCase{"AfterABlockDeeper", "<r>\n <o/>\n <o/>\n <e><Plugin/></e>\n <o/>\n</r>\n", "++[+]+"}));

// Elements iDepth deep, each with an id of iIdLength bytes, holding iObjects objects with blocks.
std::string NestedDocument(int iDepth, std::size_t iIdLength, int iObjects) {
  std::string text = "<?xml version=\"1.0\"?>\n";
  for (int depth = 0; depth < iDepth; ++depth) text += "<e id=\"" + std::string(iIdLength, 'x') + "\">\n";
  for (int object = 0; object < iObjects; ++object) {
    text += "<o id=\"o" + std::to_string(object) + "\">\n";
    text += "<Plugin name=\"GraphicPropertySet\"><VPMesh/></Plugin>\n</o>\n";
  }
  for (int depth = 0; depth < iDepth; ++depth) text += "</e>\n";
  return text;
}

struct PrefixCase {
  const char* Name;
  std::string Document;
  std::size_t ChunkSize;
  bool Cuts;  // at every line, short ids and all; else at few places if any
  friend void PrintTo(const PrefixCase& iCase, std::ostream* oStream) { *oStream << iCase.Name; }
};

class Prefixes : public testing::TestWithParam<PrefixCase> {};

// Each job parses its piece's prefix again: however long the open start tags, the prefixes
// handed out stay short, and together they are a small part of the document.
TEST_P(Prefixes, StayWithinAQuarterOfTheChunkSize) {
  const PrefixCase& parameters = GetParam();
  const std::size_t bound = std::clamp<std::size_t>(parameters.ChunkSize / 4, 1024, 64 << 10);
  TavexGps::MemorySource source(parameters.Document);
  DocumentSplitter splitter(source, parameters.ChunkSize);
  InputPiece piece;
  std::size_t prefixes = 0;
  std::size_t pieces = 0;
  std::string bytes;
  while (splitter.Next(piece)) {
    EXPECT_LE(piece.Prefix.size(), bound + 1);
    prefixes += piece.Prefix.size();
    ++pieces;
    bytes += piece.Bytes.View();
  }
  if (parameters.Cuts) {
    EXPECT_GT(pieces, 3000u);
  } else {
    EXPECT_LE(prefixes, parameters.Document.size() / 4);
  }
  if (!splitter.GaveUp()) {
    EXPECT_EQ(bytes, parameters.Document);
  }
}

// A tenth of a document of 62 MB in 100 nested elements with ids of 95 KB each; ids of a few
// hundred bytes at a chunk size of one byte, which cut at every line.
INSTANTIATE_TEST_SUITE_P(Documents, Prefixes,
                         testing::Values(PrefixCase{"HundredNestedLongIds", NestedDocument(100, 9500, 60000), 512 << 10,
                                                    false},
                                         PrefixCase{"LongIdsAtAByteAChunk", NestedDocument(5, 300, 3000), 1, false},
                                         PrefixCase{"ShortIdsAtAByteAChunk", NestedDocument(5, 10, 3000), 1, true}));

}  // namespace
