#include "io/Messages.h"

#include <unistd.h>

#include <cerrno>

#include "io/HexDigits.h"
#include "io/HostSystem.h"
#include "io/Utf8.h"

namespace TavexGps {

void ReportError(std::string_view iMessage) {
  std::string line = "tavex-gps: ";
  line.append(iMessage);
  line.push_back('\n');
  // One write, so that the line stays whole beside the plug-in's own messages.
  std::size_t written = 0;
  while (written < line.size()) {
    const std::ptrdiff_t result = WriteSome(STDERR_FILENO, line.data() + written, line.size() - written);
    if (result < 0 && errno == EINTR) continue;
    if (result <= 0) return;
    written += static_cast<std::size_t>(result);
  }
}

std::string Quoted(std::string_view iText, std::size_t iLimit) {
  std::string text = "\"";
  std::size_t i = 0;
  while (i < iText.size() && i < iLimit) {
    const std::size_t length = Utf8SequenceLength(iText.substr(i));
    if (length > 0 && !IsControlCharacter(iText.substr(i, length))) {
      text.append(iText.substr(i, length));
      i += length;
      continue;
    }
    const auto byte = static_cast<unsigned char>(iText[i]);
    text.append("\\x");
    text.push_back(HexDigit(byte >> 4u));
    text.push_back(HexDigit(byte));
    ++i;
  }
  text.push_back('"');
  if (i < iText.size()) text.append("...");
  return text;
}

}  // namespace TavexGps
