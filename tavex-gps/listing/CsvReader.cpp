/*
 * Splits CSV text from a byte source into records, one for each call of Next. All methods read
 * through one buffer: At is the next byte, and Fill replaces the contents once they are used up,
 * so a field or a line end may be split between two chunks. ReadPlain and ReadQuoted stop after
 * their field, and Next then tells from the byte at hand whether another field follows, the record
 * ends or the text is mistaken.
 */
#include "listing/CsvReader.h"

#include <algorithm>

namespace TavexGps {

bool CsvReader::Fill() {
  if (AtEnd) return false;
  Buffer.resize(kChunkSize);
  At = 0;
  const std::size_t count = Source.Read(Buffer);
  Buffer.resize(count);
  // A short read does not end the input, an empty one does, and the source is then not read again.
  AtEnd = count == 0;
  return count > 0;
}

bool CsvReader::TakeLineEnd() {
  const int c = Peek();
  if (c != '\r' && c != '\n') return false;
  ++At;
  // Peek may refill here, so a CR ending one chunk and the LF starting the next still count as one
  // line end.
  if (c == '\r' && Peek() == '\n') ++At;
  ++CurrentLine;
  return true;
}

bool CsvReader::Fail(std::size_t iLine, std::size_t iField, const char* iWhat) {
  Failure = {.Line = iLine, .Column = iField + 1, .Text = iWhat};
  return false;
}

bool CsvReader::Next(std::vector<std::string>& oFields) {
  oFields.clear();
  if (!Failure.Text.empty()) return false;
  // A spreadsheet writes no blank line, but an editor may leave one at the end.
  while (TakeLineEnd()) {
  }
  if (Peek() == kEnd) return false;
  RecordLine = CurrentLine;
  for (;;) {
    std::string& field = oFields.emplace_back();
    if (Peek() == '"') {
      ++At;
      if (!ReadQuoted(field, oFields.size() - 1)) return false;
    } else {
      ReadPlain(field);
      if (Peek() == '"') return Fail(CurrentLine, oFields.size() - 1, "a quote in a field that is not quoted");
    }
    const int c = Peek();
    if (c == Separator) {
      // The next turn adds a field even if nothing follows: "a," gives two fields, the second
      // empty.
      ++At;
      continue;
    }
    if (c == kEnd || TakeLineEnd()) return true;
    return Fail(CurrentLine, oFields.size() - 1, "text after the quote that closes a quoted field");
  }
}

void CsvReader::ReadPlain(std::string& oField) {
  for (;;) {
    if (At == Buffer.size() && !Fill()) return;
    const char* const begin = Buffer.data() + At;
    const char* const end = Buffer.data() + Buffer.size();
    const char* stop =
        std::find_if(begin, end, [this](char c) { return c == Separator || c == '\r' || c == '\n' || c == '"'; });
    oField.append(begin, stop);
    At = static_cast<std::size_t>(stop - Buffer.data());
    if (stop != end) return;
  }
}

bool CsvReader::ReadQuoted(std::string& oField, std::size_t iField) {
  const std::size_t quoteLine = CurrentLine;
  for (;;) {
    if (At == Buffer.size() && !Fill()) return Fail(quoteLine, iField, "a quoted field that no quote closes");
    const char* const begin = Buffer.data() + At;
    const char* const end = Buffer.data() + Buffer.size();
    const char* stop = std::find_if(begin, end, [](char c) { return c == '"' || c == '\r' || c == '\n'; });
    oField.append(begin, stop);
    At = static_cast<std::size_t>(stop - Buffer.data());
    if (stop == end) continue;
    if (*stop != '"') {
      // A line end inside the field is part of it, as it stands, and counts as a line.
      const char lineEnd = *stop;
      oField.push_back(lineEnd);
      ++At;
      // Peek may replace the buffer and leave stop dangling, hence the copy in lineEnd.
      if (lineEnd == '\r' && Peek() == '\n') {
        oField.push_back('\n');
        ++At;
      }
      ++CurrentLine;
      continue;
    }
    ++At;
    // A second quote stands for one quote in the field: "a""b" in quotes reads as a"b.
    if (Peek() != '"') return true;
    oField.push_back('"');
    ++At;
  }
}

}  // namespace TavexGps
