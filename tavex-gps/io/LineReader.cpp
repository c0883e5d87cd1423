/*
 * Cuts lines out of a buffer in which Start to End is what has been read but not yet returned.
 * Next searches there for a line feed and calls Fill when it finds none.
 */
#include "io/LineReader.h"

#include <cstring>

#include "io/Utf8.h"

namespace TavexGps {

LineReader::LineReader(ByteSource& iSource, std::size_t iChunkSize)
    : Source(iSource), ChunkSize(iChunkSize), Buffer(iChunkSize) {}

bool LineReader::Next(std::string_view& oLine) {
  if (LineTooLong || LineNotText) return false;
  std::size_t scanned = Start;
  for (;;) {
    const char* begin = Buffer.data() + Start;
    const void* lineFeed = std::memchr(Buffer.data() + scanned, '\n', End - scanned);
    const std::size_t lineEnd =
        lineFeed != nullptr ? static_cast<std::size_t>(static_cast<const char*>(lineFeed) - Buffer.data()) : End;
    // Also tested before a line feed is found, so an endless line cannot keep the buffer growing.
    if (lineEnd - Start > kMaxLineLength) {
      ++Number;
      LineTooLong = true;
      return false;
    }
    // At the end of the input, leftover bytes form a last line without a line feed.
    if (lineFeed != nullptr || (AtEnd && Start < End)) {
      std::size_t length = lineEnd - Start;
      if (length > 0 && begin[length - 1] == '\r') --length;
      oLine = std::string_view(begin, length);
      Start = lineFeed != nullptr ? lineEnd + 1 : End;
      ++Number;
      LineNotText = !IsUtf8Text(oLine);
      return !LineNotText;
    }
    if (AtEnd) return false;
    // Held as an offset from Start while Fill moves the line, so that only new bytes are searched.
    scanned = End - Start;
    if (!Fill()) AtEnd = true;
    scanned += Start;
  }
}

// Moves the unfinished line to the front, makes room for a chunk, and reads one.
bool LineReader::Fill() {
  std::memmove(Buffer.data(), Buffer.data() + Start, End - Start);
  End -= Start;
  Start = 0;
  if (Buffer.size() - End < ChunkSize) Buffer.resize(End + ChunkSize);
  const std::size_t count = Source.Read(std::span<char>(Buffer.data() + End, Buffer.size() - End));
  End += count;
  return count > 0;
}

}  // namespace TavexGps
