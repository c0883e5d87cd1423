#include "listing/ListingSplitter.h"

#include <algorithm>
#include <string_view>

namespace TavexGps {

namespace {

// How far past its chunk size a piece may grow while no object line comes.
constexpr std::size_t kMaxOvershoot = std::size_t{4} << 20;
constexpr std::string_view kObjectKeyword = "object";

enum class LineStart { Object, Other, Unknown };

// Whether iLine, which may be cut short, starts with the token "object" followed by a blank.
LineStart ClassifyLine(std::string_view iLine, bool iWhole) {
  std::size_t at = 0;
  while (at < iLine.size() && (iLine[at] == ' ' || iLine[at] == '\t')) ++at;
  const std::string_view rest = iLine.substr(at);
  const std::size_t compared = std::min(rest.size(), kObjectKeyword.size());
  if (rest.substr(0, compared) != kObjectKeyword.substr(0, compared)) return LineStart::Other;
  if (rest.size() <= kObjectKeyword.size()) return iWhole ? LineStart::Other : LineStart::Unknown;
  const char next = rest[kObjectKeyword.size()];
  return next == ' ' || next == '\t' ? LineStart::Object : LineStart::Other;
}

}  // namespace

ListingSplitter::ListingSplitter(ByteSource& ioInput, std::size_t iChunkSize)
    : Input(ioInput), ChunkSize(std::max<std::size_t>(iChunkSize, 1)), MaxPieceSize(ChunkSize + kMaxOvershoot) {}

bool ListingSplitter::Next(InputPiece& oPiece) {
  oPiece.Prefix.clear();
  oPiece.Suffix.clear();
  for (;;) {
    if (const std::size_t cut = FindCut(); cut > 0) {
      Unsent.TakeFront(cut, oPiece.Bytes);
      Searched = 0;
      return true;
    }
    if (Refused || Finished) return false;
    if (AtEnd) {
      // The last piece, also when it is empty, so that every run has one.
      Unsent.TakeFront(Unsent.size(), oPiece.Bytes);
      Finished = true;
      return true;
    }
    if (Unsent.size() > MaxPieceSize) {
      Refused = true;
      return false;
    }
    AtEnd = Unsent.ReadFrom(Input) == 0;
  }
}

std::size_t ListingSplitter::FindCut() {
  // A cut is a line start at least ChunkSize bytes in, so the line end before it is at ChunkSize - 1 or later.
  const std::string_view unsent = Unsent.Bytes();
  std::size_t from = std::max(Searched, ChunkSize - 1);
  while (from < unsent.size()) {
    const std::size_t lineStart = unsent.find('\n', from) + 1;
    if (lineStart == 0) break;
    const std::size_t lineEnd = std::min(unsent.find('\n', lineStart), unsent.size());
    const bool whole = lineEnd < unsent.size() || AtEnd;
    switch (ClassifyLine(unsent.substr(lineStart, lineEnd - lineStart), whole)) {
      case LineStart::Object: return lineStart;
      case LineStart::Unknown: Searched = lineStart - 1; return 0;
      case LineStart::Other: from = lineStart; break;
    }
  }
  Searched = std::max(Searched, unsent.empty() ? 0 : unsent.size() - 1);
  return 0;
}

}  // namespace TavexGps
