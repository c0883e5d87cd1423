#include "listing/IdPattern.h"

#include <cstddef>
#include <optional>

#include "io/Utf8.h"

namespace TavexGps {
namespace {

// The code point at the start of iText and its length; a byte that starts no UTF-8 sequence
// stands for itself, so that any text can be matched.
struct Character {
  char32_t Point = 0;
  std::size_t Length = 0;
};

Character FirstCharacter(std::string_view iText) {
  const std::size_t length = Utf8SequenceLength(iText);
  if (length <= 1) return {static_cast<unsigned char>(iText[0]), 1};
  char32_t point = static_cast<unsigned char>(iText[0]) & (0x7F >> length);
  for (std::size_t n = 1; n < length; ++n) point = (point << 6) | (static_cast<unsigned char>(iText[n]) & 0x3F);
  return {point, length};
}

// Whether iCharacter is in the set "[...]" that starts iPattern; the set's length in oLength.
// None when the set has no "]", and "[" then stands for itself.
std::optional<bool> InSet(std::string_view iPattern, char32_t iCharacter, std::size_t& oLength) {
  std::size_t at = 1;
  const bool negated = at < iPattern.size() && (iPattern[at] == '!' || iPattern[at] == '^');
  if (negated) ++at;
  bool found = false;
  bool first = true;
  while (at < iPattern.size() && (first || iPattern[at] != ']')) {
    first = false;
    const Character low = FirstCharacter(iPattern.substr(at));
    at += low.Length;
    char32_t high = low.Point;
    if (at + 1 < iPattern.size() && iPattern[at] == '-' && iPattern[at + 1] != ']') {
      const Character end = FirstCharacter(iPattern.substr(at + 1));
      high = end.Point;
      at += 1 + end.Length;
    }
    found = found || (iCharacter >= low.Point && iCharacter <= high);
  }
  if (at >= iPattern.size()) return std::nullopt;
  oLength = at + 1;
  return found != negated;
}

}  // namespace

bool MatchesIdPattern(std::string_view iPattern, std::string_view iId) {
  // Where to go on after the last "*": the pattern after it, and the id from the next character.
  std::size_t pattern = 0;
  std::size_t id = 0;
  std::optional<std::size_t> starPattern;
  std::size_t starId = 0;
  while (id < iId.size()) {
    if (pattern < iPattern.size() && iPattern[pattern] == '*') {
      starPattern = ++pattern;
      starId = id;
      continue;
    }
    const Character character = FirstCharacter(iId.substr(id));
    bool matched = false;
    std::size_t length = 0;
    if (pattern < iPattern.size()) {
      const char token = iPattern[pattern];
      std::optional<bool> inSet;
      if (token == '[') inSet = InSet(iPattern.substr(pattern), character.Point, length);
      if (inSet) {
        matched = *inSet;
      } else if (token == '?') {
        matched = true;
        length = 1;
      } else {
        const Character literal = FirstCharacter(iPattern.substr(pattern));
        matched = literal.Point == character.Point && literal.Length == character.Length;
        length = literal.Length;
      }
    }
    if (matched) {
      pattern += length;
      id += character.Length;
    } else if (starPattern) {
      // The last "*" takes one more character.
      starId += FirstCharacter(iId.substr(starId)).Length;
      id = starId;
      pattern = *starPattern;
    } else {
      return false;
    }
  }
  while (pattern < iPattern.size() && iPattern[pattern] == '*') ++pattern;
  return pattern == iPattern.size();
}

}  // namespace TavexGps
