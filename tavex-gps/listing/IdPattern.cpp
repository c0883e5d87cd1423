#include "listing/IdPattern.h"

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <vector>

#include "io/Utf8.h"

namespace TavexGps {
namespace {

// The code point at the start of iText and its length; a byte that starts no UTF-8 sequence
// stands for itself, so that any text can be matched.
struct Character {
  char32_t Point = 0;
  std::size_t Length = 0;

  bool operator==(const Character&) const = default;
  auto operator<=>(const Character&) const = default;
};

Character FirstCharacter(std::string_view iText) {
  const Utf8Decoded decoded = DecodeUtf8(iText);
  if (decoded.Length == 0) return {static_cast<unsigned char>(iText[0]), 1};
  return {decoded.CodePoint, decoded.Length};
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

// One step of a pattern: "*", or what takes one character of the id.
struct Step {
  enum class Kind { Star, Any, Set, Literal };
  Kind Type = Kind::Literal;
  Character Literal;
  std::string_view Set;  // "[...]"
};

std::vector<Step> StepsOf(std::string_view iPattern) {
  std::vector<Step> steps;
  for (std::size_t at = 0; at < iPattern.size();) {
    const std::string_view rest = iPattern.substr(at);
    std::size_t setLength = 0;
    if (rest.front() == '*') {
      if (steps.empty() || steps.back().Type != Step::Kind::Star) steps.push_back({Step::Kind::Star, {}, {}});
      ++at;
    } else if (rest.front() == '?') {
      steps.push_back({Step::Kind::Any, {}, {}});
      ++at;
    } else if (rest.front() == '[' && InSet(rest, 0, setLength)) {
      steps.push_back({Step::Kind::Set, {}, rest.substr(0, setLength)});
      at += setLength;
    } else {
      const Character literal = FirstCharacter(rest);
      steps.push_back({Step::Kind::Literal, literal, {}});
      at += literal.Length;
    }
  }
  return steps;
}

bool StepMatches(const Step& iStep, const Character& iCharacter) {
  std::size_t length = 0;
  switch (iStep.Type) {
    case Step::Kind::Any: return true;
    case Step::Kind::Set: return *InSet(iStep.Set, iCharacter.Point, length);
    case Step::Kind::Literal: return iStep.Literal == iCharacter;
    case Step::Kind::Star: break;
  }
  return false;
}

// Matches iSteps, none of them "*", one character each from iId's byte iAt on; the byte after
// them, none when they do not match there.
std::optional<std::size_t> MatchHere(std::span<const Step> iSteps, std::string_view iId, std::size_t iAt) {
  for (const Step& step : iSteps) {
    if (iAt >= iId.size()) return std::nullopt;
    const Character character = FirstCharacter(iId.substr(iAt));
    if (!StepMatches(step, character)) return std::nullopt;
    iAt += character.Length;
  }
  return iAt;
}

// The first place in iId's bytes [iFrom, iTo) where iSteps, none of them "*", match one
// character each: the byte after it, none when there is no such place. A shift-and: bit j of
// the state says that the steps up to j match the characters up to the one just read, so that
// every character costs a shift of the state and its mask, whatever the steps, and no character
// is read twice.
std::optional<std::size_t> FindFirst(std::span<const Step> iSteps, std::string_view iId, std::size_t iFrom,
                                     std::size_t iTo) {
  using Word = std::uint64_t;
  constexpr std::size_t kBits = 64;
  const std::size_t words = (iSteps.size() + kBits - 1) / kBits;
  const auto bit = [](std::vector<Word>& ioMask, std::size_t iStep) {
    ioMask[iStep / kBits] |= Word{1} << (iStep % kBits);
  };
  // The steps that any character matches, and the mask of each literal, by its character.
  std::vector<Word> any(words);
  std::vector<std::size_t> sets;
  std::vector<std::pair<Character, std::vector<Word>>> literals;
  for (std::size_t j = 0; j < iSteps.size(); ++j) {
    if (iSteps[j].Type == Step::Kind::Any) bit(any, j);
    if (iSteps[j].Type == Step::Kind::Set) sets.push_back(j);
    if (iSteps[j].Type == Step::Kind::Literal) literals.push_back({iSteps[j].Literal, {}});
  }
  std::sort(literals.begin(), literals.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
  literals.erase(
      std::unique(literals.begin(), literals.end(), [](const auto& a, const auto& b) { return a.first == b.first; }),
      literals.end());
  const auto literalAt = [&literals](const Character& iCharacter) {
    const auto found = std::lower_bound(literals.begin(), literals.end(), iCharacter,
                                        [](const auto& a, const Character& b) { return a.first < b; });
    return found != literals.end() && found->first == iCharacter ? &found->second : nullptr;
  };
  for (auto& [character, mask] : literals) mask.assign(words, 0);
  for (std::size_t j = 0; j < iSteps.size(); ++j) {
    if (iSteps[j].Type == Step::Kind::Literal) bit(*literalAt(iSteps[j].Literal), j);
  }
  const std::size_t last = iSteps.size() - 1;
  std::vector<Word> state(words);
  std::vector<Word> mask(words);
  for (std::size_t at = iFrom; at < iTo;) {
    const Character character = FirstCharacter(iId.substr(at));
    at += character.Length;
    const std::vector<Word>* literal = literalAt(character);
    for (std::size_t w = 0; w < words; ++w) mask[w] = any[w] | (literal != nullptr ? (*literal)[w] : 0);
    for (const std::size_t j : sets) {
      if (StepMatches(iSteps[j], character)) bit(mask, j);
    }
    // Shifted by one step, the first step starting anew at this character.
    Word carry = 1;
    for (std::size_t w = 0; w < words; ++w) {
      const Word next = state[w] >> (kBits - 1);
      state[w] = ((state[w] << 1) | carry) & mask[w];
      carry = next;
    }
    if ((state[last / kBits] >> (last % kBits) & 1) != 0) return at;
  }
  return std::nullopt;
}

}  // namespace

bool MatchesIdPattern(std::string_view iPattern, std::string_view iId) {
  const std::vector<Step> steps = StepsOf(iPattern);
  const auto isStar = [](const Step& iStep) { return iStep.Type == Step::Kind::Star; };
  const auto firstStar = std::find_if(steps.begin(), steps.end(), isStar);
  if (firstStar == steps.end()) return MatchHere(steps, iId, 0) == iId.size();
  // Before the first "*" the id's start, after the last one its end; each part between two "*"
  // where it first comes after the one before, which leaves the most for those after it.
  const auto lastStar = std::find_if(steps.rbegin(), steps.rend(), isStar).base() - 1;
  const std::span<const Step> head(steps.begin(), firstStar);
  const std::span<const Step> tail(lastStar + 1, steps.end());
  const std::optional<std::size_t> headEnd = MatchHere(head, iId, 0);
  if (!headEnd) return false;
  std::size_t characters = 0;
  for (std::size_t at = *headEnd; at < iId.size(); at += FirstCharacter(iId.substr(at)).Length) ++characters;
  if (characters < tail.size()) return false;
  std::size_t tailStart = *headEnd;
  for (std::size_t n = tail.size(); n < characters; ++n) tailStart += FirstCharacter(iId.substr(tailStart)).Length;
  if (MatchHere(tail, iId, tailStart) != iId.size()) return false;
  std::size_t at = *headEnd;
  for (auto part = firstStar + 1; part < lastStar;) {
    const auto partEnd = std::find_if(part, lastStar, isStar);
    const std::optional<std::size_t> found = FindFirst(std::span<const Step>(part, partEnd), iId, at, tailStart);
    if (!found) return false;
    at = *found;
    part = partEnd + 1;
  }
  return true;
}

}  // namespace TavexGps
