/*
 * Turns text from a document, and counts, into what the report page can hold, appending to the
 * caller's string.
 */
#include "report/HtmlText.h"

#include "io/Utf8.h"
#include "io/WrittenNumber.h"

namespace TavexGps {

namespace {

constexpr std::string_view kReplacementCharacter = "\xEF\xBF\xBD";

}  // namespace

void AppendHtmlEscaped(std::string& oText, std::string_view iText) {
  for (std::size_t i = 0; i < iText.size();) {
    const char character = iText[i];
    switch (character) {
      case '&':
        oText.append("&amp;");
        ++i;
        continue;
      case '<':
        oText.append("&lt;");
        ++i;
        continue;
      case '>':
        oText.append("&gt;");
        ++i;
        continue;
      case '"':
        oText.append("&quot;");
        ++i;
        continue;
      case '\'':
        oText.append("&#39;");
        ++i;
        continue;
      case '\t':
      case '\n':
        oText.push_back(character);
        ++i;
        continue;
      default: break;
    }
    // A length of 0 means that no well-formed sequence starts here.
    const std::size_t length = Utf8SequenceLength(iText.substr(i));
    if (length == 0 || IsControlCharacter(iText.substr(i, length))) {
      oText.append(kReplacementCharacter);
      // A malformed byte is skipped alone, so a good character right after it is still read; a
      // control character is skipped whole.
      i += length > 0 ? length : 1;
    } else {
      oText.append(iText.substr(i, length));
      i += length;
    }
  }
}

void AppendCount(std::string& oText, std::uint64_t iCount) {
  const WrittenNumber number(iCount);
  const std::string_view digits = number.View();
  for (std::size_t i = 0; i < digits.size(); ++i) {
    // A comma goes where the digits left are a multiple of three: for 1234567 that is before the
    // 2, with six left, and before the 5, with three left. The test on i keeps one from standing
    // in front of 123456.
    if (i > 0 && (digits.size() - i) % 3 == 0) oText.push_back(',');
    oText.push_back(digits[i]);
  }
}

}  // namespace TavexGps
