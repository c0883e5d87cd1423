#pragma once

#include <cstddef>
#include <string_view>
#include <vector>

#include "io/ByteSource.h"

namespace TavexGps {

// Splits a source into lines, reading it in large chunks and keeping only the line at hand.
// A line ends at a line feed, and a carriage return before it is part of the line end. Lines are
// UTF-8 text; one that is not ends the reading.
class LineReader {
 public:
  // Lines longer than this are refused, so that a file without line ends cannot exhaust memory.
  static constexpr std::size_t kMaxLineLength = std::size_t{1} << 20;

  // How much the reader asks its source for at a time. Smaller chunks serve only to make a
  // line's parts come from several reads, as fuzzing does.
  static constexpr std::size_t kDefaultChunkSize = std::size_t{256} << 10;

  explicit LineReader(ByteSource& iSource, std::size_t iChunkSize = kDefaultChunkSize);

  // The next line, valid until the next call; false at the end of the input, for a line longer
  // than kMaxLineLength (then TooLong()) and for one that is not UTF-8 text (then NotText()).
  bool Next(std::string_view& oLine);
  // The number of the line last returned (or refused), counting from 1.
  std::size_t LineNumber() const { return Number; }
  bool TooLong() const { return LineTooLong; }
  bool NotText() const { return LineNotText; }

 private:
  bool Fill();

  ByteSource& Source;
  std::size_t ChunkSize;
  std::vector<char> Buffer;
  std::size_t Start = 0;
  std::size_t End = 0;
  std::size_t Number = 0;
  bool AtEnd = false;
  bool LineTooLong = false;
  bool LineNotText = false;
};

}  // namespace TavexGps
