#pragma once

#include <cstddef>
#include <string>
#include <vector>

#include "io/ByteSource.h"
#include "io/InputFault.h"

namespace TavexGps {

// Reads the records of RFC 4180 text from a source one at a time, holding only the record at
// hand: fields between separators (a comma, or the semicolon or tab that spreadsheets write in
// some countries), a field in quotes holding anything with its quotes doubled, records ended by
// CR LF, LF or a CR alone (as spreadsheets on old Macs write them). Blank lines carry no record.
class CsvReader {
 public:
  CsvReader(ByteSource& ioSource, char iSeparator) : Source(ioSource), Separator(iSeparator) {}

  // The next record's fields; false at the end of the input or at a mistake, which Error() then
  // gives: its text (not empty), its line, and the field it is in as its column (counting from 1).
  bool Next(std::vector<std::string>& oFields);
  // The line the record last returned starts on, counting from 1.
  std::size_t Line() const { return RecordLine; }
  const InputFault& Error() const { return Failure; }

 private:
  static constexpr std::size_t kChunkSize = std::size_t{64} << 10;
  static constexpr int kEnd = -1;

  // The byte at hand, kEnd at the end of the input.
  int Peek() {
    if (At == Buffer.size() && !Fill()) return kEnd;
    return static_cast<unsigned char>(Buffer[At]);
  }
  bool Fill();
  // Passes over a line end at hand (CR LF, LF or CR), counting it; false if none is there.
  bool TakeLineEnd();
  bool ReadQuoted(std::string& oField, std::size_t iField);
  void ReadPlain(std::string& oField);
  bool Fail(std::size_t iLine, std::size_t iField, const char* iWhat);

  ByteSource& Source;
  char Separator;
  std::vector<char> Buffer;
  std::size_t At = 0;
  bool AtEnd = false;
  std::size_t CurrentLine = 1;
  std::size_t RecordLine = 0;
  InputFault Failure;
};

}  // namespace TavexGps
