// Where the document splitter cuts a document for load's jobs, and what it puts around each
// piece so that a parser reads it as the document would have it.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>

#include "io/ByteSource.h"
#include "xml/DocumentSplitter.h"

namespace {

using TavexGps::DocumentSplitter;
using TavexGps::InputPiece;

// Each piece as "prefix|bytes|suffix", then "gave up" when the splitter did.
std::string Split(const std::string& iDocument, std::size_t iChunkSize) {
  TavexGps::MemorySource source(iDocument);
  DocumentSplitter splitter(source, iChunkSize);
  std::string pieces;
  InputPiece piece;
  while (splitter.Next(piece))
    pieces += "[" + piece.Prefix + "|" + std::string(piece.Bytes.View()) + "|" + piece.Suffix + "]\n";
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
                  "<r xmlns:p=\"u\"\ta='1' id=\"a\nb\" xmlns=\"d\">\n <o id=\"1\"/>\n <o>text\n</o>\n</r>\n",
                  1,
                  "[|<?xml version=\"1.0\"\n encoding=\"UTF-8\"?>\n<!DOCTYPE r SYSTEM \"r.dtd\">\n"
                  "<r xmlns:p=\"u\"\ta='1' id=\"a\nb\" xmlns=\"d\">\n|</r>]\n"
                  "[<?xml version=\"1.0\"  encoding=\"UTF-8\"?><!DOCTYPE r SYSTEM \"r.dtd\">"
                  "<r xmlns:p=\"u\" id=\"a b\" xmlns=\"d\">\n| <o id=\"1\"/>\n|</r>]\n"
                  "[<?xml version=\"1.0\"  encoding=\"UTF-8\"?><!DOCTYPE r SYSTEM \"r.dtd\">"
                  "<r xmlns:p=\"u\" id=\"a b\" xmlns=\"d\">\n| <o>text\n|</o></r>]\n"
                  "[<?xml version=\"1.0\"  encoding=\"UTF-8\"?><!DOCTYPE r SYSTEM \"r.dtd\">"
                  "<r xmlns:p=\"u\" id=\"a b\" xmlns=\"d\"><o>\n|</o>\n|</r>]\n"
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
        SplitCase{"WithoutLineEnds", "<r><a/><b/></r>", 1, "[|<r><a/><b/></r>|]\n"},
        SplitCase{"Empty", "", 1, "[||]\n"},
        // What the pieces would lose, or bytes not in UTF-8 or ASCII: one job reads it.
        SplitCase{"InternalSubset", "<!DOCTYPE r [<!ENTITY e \"x\">]>\n<r>\n<a/>\n</r>\n", 1, "gave up\n"},
        SplitCase{"OtherEncoding", "<?xml version=\"1.0\" encoding=\"ISO-8859-1\"?>\n<r>\n<a/>\n</r>\n", 1,
                  "gave up\n"},
        SplitCase{"Utf16", std::string("\xFF\xFE<\0r\0>\0", 8), 1, "gave up\n"}));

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
