// Where the listing splitter cuts a property listing for save's and decode's jobs: at the start
// of object lines only, once a piece has its chunk size.
#include <gtest/gtest.h>

#include <string>

#include "io/ByteSource.h"
#include "listing/ListingSplitter.h"

namespace {

std::string Split(const std::string& iListing, std::size_t iChunkSize) {
  TavexGps::MemorySource source(iListing);
  TavexGps::ListingSplitter splitter(source, iChunkSize);
  std::string pieces;
  TavexGps::InputPiece piece;
  while (splitter.Next(piece)) pieces += "[" + std::string(piece.Bytes.View()) + "]";
  return pieces;
}

TEST(ListingSplitting, CutsBeforeObjectLines) {
  const struct {
    std::string Listing;
    std::size_t ChunkSize;
    std::string Pieces;
  } cases[] = {
      {"object a\nVPMesh 84\nobject b\n", 1, "[object a\nVPMesh 84\n][object b\n]"},
      // Blanks before the keyword; "objects" and an object keyword without a blank after it are
      // no object lines; comment lines stay with the object before.
      {"object a\n \tobject b\nobjects c\nobject\n# x\nobject d", 1,
       "[object a\n][ \tobject b\nobjects c\nobject\n# x\n][object d]"},
      {"object a\nobject b\nobject c\nobject d\n", 18, "[object a\nobject b\n][object c\nobject d\n]"},
      {"", 1, "[]"},
  };
  for (const auto& splitCase : cases) {
    EXPECT_EQ(Split(splitCase.Listing, splitCase.ChunkSize), splitCase.Pieces) << splitCase.Listing;
  }
}

}  // namespace
