#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace TavexGps {

// iText as HTML text or attribute value: the five characters with a meaning of their own become
// references, and what is no well-formed UTF-8, or a control character other than tab and line
// feed, becomes U+FFFD, which a page cannot carry otherwise.
void AppendHtmlEscaped(std::string& oText, std::string_view iText);

// A count for people, its digits grouped in threes by commas: 1,000,000.
void AppendCount(std::string& oText, std::uint64_t iCount);

}  // namespace TavexGps
