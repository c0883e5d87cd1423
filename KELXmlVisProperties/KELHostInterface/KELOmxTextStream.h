#pragma once

#include <cstddef>
#include <iosfwd>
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
  void Put(std::string_view iText);
  void PutEscaped(std::string_view iValue);
  void PutIndent();

  std::ostream* StreamSink = nullptr;
  std::string* StringSink = nullptr;
  std::string Buffer;
  std::size_t Flushed = 0;
  int Depth = 0;
};
