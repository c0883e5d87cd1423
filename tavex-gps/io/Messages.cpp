#include "io/Messages.h"

#include <unistd.h>

#include <cerrno>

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
  static constexpr char kHexDigits[] = "0123456789abcdef";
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
    text.push_back(kHexDigits[byte >> 4]);
    text.push_back(kHexDigits[byte & 0x0F]);
    ++i;
  }
  text.push_back('"');
  if (i < iText.size()) text.append("...");
  return text;
}

}  // namespace TavexGps

namespace TavexGps {

std::string IdInMessage(std::string_view iId) {
  constexpr std::size_t kShownCharacters = 200;
  std::size_t at = 0;
  for (std::size_t characters = 0; at < iId.size(); ++characters) {
    const std::size_t length = Utf8SequenceLength(iId.substr(at));
    if (length == 0 || IsControlCharacter(iId.substr(at, length))) return Quoted(iId);
    if (characters == kShownCharacters) return std::string(iId.substr(0, at)) + "...";
    at += length;
  }
  return std::string(iId);
}

}  // namespace TavexGps
