#pragma once

#include <string_view>

namespace TavexGps {

// Whether iId matches the shell wildcard iPattern: "*" any text, "?" any one character, "[...]"
// one of the characters listed (ranges such as "a-z" among them, "!" or "^" first for none of
// them), every other character itself. Characters are UTF-8 code points and compare exactly, on
// every system alike: no locale, no case folding, no escapes, and "/" is no different.
// A "[" without its "]" stands for itself.
bool MatchesIdPattern(std::string_view iPattern, std::string_view iId);

}  // namespace TavexGps
