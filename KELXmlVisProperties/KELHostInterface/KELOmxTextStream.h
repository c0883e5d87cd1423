#pragma once

#include <cstddef>
#include <iosfwd>
#include <memory>
#include <string>
#include <string_view>

#include "KELHostApi.h"

// The host's XML output stream. It buffers what it writes and hands it to its sink in large blocks.
//
// Every document it writes is well-formed: element and attribute names are the caller's and must be
// XML names, attribute values are escaped, and what XML 1.0 cannot carry at all (control
// characters other than tab, line feed and carriage return; malformed UTF-8; U+FFFE and U+FFFF) is
// replaced by U+FFFD. One element goes on each line, indented by two blanks a level.
class KEL_HOST_API KELOmxTextStream {
 public:
  explicit KELOmxTextStream(std::ostream& oSink);
  explicit KELOmxTextStream(std::string& oSink);
  KELOmxTextStream(const KELOmxTextStream&) = delete;
  KELOmxTextStream& operator=(const KELOmxTextStream&) = delete;
  ~KELOmxTextStream();

  void WriteDeclaration();
  void StartTag(std::string_view iName);
  void Attribute(std::string_view iName, std::string_view iValue);
  // The shortest text that reads back, rounded to single precision, as the same float.
  void Attribute(std::string_view iName, double iValue);
  void CloseStartTag();
  void CloseEmptyElement();
  void EndTag(std::string_view iName);

  // Hands everything buffered to the sink.
  void Flush();
  // Bytes handed to the sink or waiting in the buffer.
  std::size_t BytesWritten() const;

 private:
  // Room for iBytes more octets at the end of the buffer, which flushes or grows to make it.
  char* Room(std::size_t iBytes) { return Capacity - Used >= iBytes ? Text + Used : MakeRoom(iBytes); }
  char* MakeRoom(std::size_t iBytes);
  // Ends what was written into the room at iEnd, handing the buffer on once it holds enough.
  void WrittenTo(char* iEnd);
  void Put(std::string_view iText);
  void PutEscaped(std::string_view iValue);
  void PutIndented(std::string_view iOpening, std::string_view iName, std::string_view iClosing);

  // A stream that writes into a string mostly writes one object's block, a few hundred octets:
  // the stream's own room holds that, so that such a stream takes nothing from the heap.
  static constexpr std::size_t kInlineCapacity = 1024;

  std::ostream* StreamSink = nullptr;
  std::string* StringSink = nullptr;
  std::unique_ptr<char[]> HeapText;
  char* Text;  // InlineText, or HeapText's block
  std::size_t Used = 0;
  std::size_t Capacity;
  std::size_t Flushed = 0;
  int Depth = 0;
  char InlineText[kInlineCapacity];
};
