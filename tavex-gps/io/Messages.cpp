/*
 * Writes error lines to standard error and makes untrusted text fit to stand in them. Quoted does
 * the escaping and cutting; IdInMessage falls back on it through QuotedId only when an id needs
 * it.
 */
#include "io/Messages.h"

#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "io/HexDigits.h"
#include "io/HostSystem.h"
#include "io/Utf8.h"

namespace TavexGps {

void ReportError(std::string_view iMessage) {
  static constexpr std::string_view kStart = "tavex-gps: ";
  char room[4096];
  // The prefix takes 11 bytes and the line feed one, so a message of up to 4084 bytes fits in
  // room.
  const std::size_t size = kStart.size() + iMessage.size() + 1;
  std::string longer;
  if (size > sizeof room) longer.resize(size);
  char* const line = size > sizeof room ? longer.data() : room;
  std::memcpy(line, kStart.data(), kStart.size());
  if (!iMessage.empty()) std::memcpy(line + kStart.size(), iMessage.data(), iMessage.size());
  line[size - 1] = '\n';
  // One write, so that the line stays whole beside the plug-in's own messages.
  std::size_t written = 0;
  while (written < size) {
    const std::ptrdiff_t result = WriteSome(STDERR_FILENO, line + written, size - written);
    if (result < 0 && errno == EINTR) continue;
    // A result of 0 also ends the loop, which would otherwise spin without progress.
    if (result <= 0) return;
    written += static_cast<std::size_t>(result);
  }
}

std::string Quoted(std::string_view iText, std::size_t iLimit) {
  std::string text = "\"";
  std::size_t i = 0;
  for (std::size_t characters = 0; i < iText.size() && characters < iLimit; ++characters) {
    const std::size_t length = Utf8SequenceLength(iText.substr(i));
    if (length > 0 && !IsControlCharacter(iText.substr(i, length))) {
      text.append(iText.substr(i, length));
      i += length;
      continue;
    }
    // Only one byte is escaped before decoding is tried again at the next, so a broken sequence
    // loses no valid text after it. Byte 7 becomes \x07.
    const auto byte = static_cast<unsigned char>(iText[i]);
    text.append("\\x");
    text.push_back(HexDigit(byte >> 4u));
    text.push_back(HexDigit(byte));
    ++i;
  }
  text.push_back('"');
  // Text of exactly iLimit characters is complete and gets no dots.
  if (i < iText.size()) text.append("...");
  return text;
}

namespace {

constexpr std::size_t kIdCharactersShown = 200;

}  // namespace

std::string IdInMessage(std::string_view iId) {
  std::size_t at = 0;
  for (std::size_t characters = 0; at < iId.size(); ++characters) {
    const std::size_t length = Utf8SequenceLength(iId.substr(at));
    // Tested before the limit, so a bad byte among the characters shown leads to quoting, while
    // one far beyond the cut is not looked at.
    if (length == 0 || IsControlCharacter(iId.substr(at, length))) return QuotedId(iId);
    if (characters == kIdCharactersShown) return std::string(iId.substr(0, at)) + "...";
    at += length;
  }
  return std::string(iId);
}

std::string QuotedId(std::string_view iId) { return Quoted(iId, kIdCharactersShown); }

}  // namespace TavexGps
