#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "SeededDraw.h"
#include "listing/IdPattern.h"

namespace {

// set's shell wildcards, matched by UTF-8 characters alike on every system.
TEST(IdPattern, MatchesAsAShellDoes) {
  struct Case {
    const char* Pattern;
    const char* Id;
    bool Matches;
  };
  const Case cases[] = {
      {"wall-*", "wall-1", true},
      {"wall-*", "wall-", true},
      {"wall-*", "wal", false},
      {"*-1", "wall-door-1", true},
      {"*a*b*c", "xaxbxbxc", true},
      {"*a*b*c", "xaxbxbx", false},
      {"?", "\xC3\xA9", true},  // one character, two bytes
      {"??", "\xC3\xA9", false},
      {"caf?", "caf\xC3\xA9", true},
      {"[a-c]x", "bx", true},
      {"[a-c]x", "dx", false},
      {"[!a-c]x", "dx", true},
      {"[^a-c]x", "ax", false},
      {"[]]", "]", true},
      {"[a-]", "-", true},
      {"[\xC3\xA0-\xC3\xAA]", "\xC3\xA9", true},
      {"[abc", "[abc", true},  // no closing bracket: itself
      {"[abc", "a", false},
      {"W*", "wall", false},   // no case folding
      {"a\\*", "a\\b", true},  // no escapes
      {"", "", true},
      {"*", "", true},
      {"x", "", false},
      {"a b#c", "a b#c", true},
      // Parts between stars, each where it first comes, and the end held to the id's end.
      {"*aab*", "aaab", true},
      {"*a?c*x", "abxabcx", true},
      {"*ab*ab", "abab", true},
      {"*ab*ab", "aba", false},
      {"a*b*a", "aba", true},
      {"a*b*a", "ab", false},
      {"*[xy]?[!a]*", "aaxab", true},
      {"*[xy]?[!a]*", "aaxaa", false},
      {"*\xC3\xA9*", "caf\xC3\xA9s", true},
      {"*\xE9*", "caf\xC3\xA9", false},  // a lone byte is not the character that has it as its value
      {"*?\xC3\xA9", "\xC3\xA9", false},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(TavexGps::MatchesIdPattern(c.Pattern, c.Id), c.Matches) << c.Pattern << " against " << c.Id;
  }
}

// Whether iPattern's characters, from the alphabet of the generated cases ("a", "b", "\xC3\xA9", "*",
// "?", "[ab]", "[!a]"), match iId's: every way tried, one character at a time.
bool MatchesByEveryWay(const std::vector<std::string>& iPattern, std::size_t iStep, const std::vector<std::string>& iId,
                       std::size_t iAt) {
  if (iStep == iPattern.size()) return iAt == iId.size();
  const std::string& step = iPattern[iStep];
  if (step == "*") {
    for (std::size_t at = iAt; at <= iId.size(); ++at) {
      if (MatchesByEveryWay(iPattern, iStep + 1, iId, at)) return true;
    }
    return false;
  }
  if (iAt == iId.size()) return false;
  const std::string& character = iId[iAt];
  const bool matches = step == "?" || step == character || (step == "[ab]" && (character == "a" || character == "b")) ||
                       (step == "[!a]" && character != "a");
  return matches && MatchesByEveryWay(iPattern, iStep + 1, iId, iAt + 1);
}

std::string Joined(const std::vector<std::string>& iParts) {
  std::string text;
  for (const std::string& part : iParts) text += part;
  return text;
}

TEST(IdPattern, AgreesWithTryingEveryWayOnGeneratedCases) {
  const std::vector<std::string> patternSteps = {"a", "b", "\xC3\xA9", "*", "*", "?", "[ab]", "[!a]"};
  const std::vector<std::string> idCharacters = {"a", "a", "b", "\xC3\xA9"};
  SeededDraw draw(37);
  for (int trial = 0; trial < 20000; ++trial) {
    std::vector<std::string> pattern(draw.Next(7));
    for (std::string& step : pattern) step = patternSteps[draw.Next(static_cast<std::uint32_t>(patternSteps.size()))];
    std::vector<std::string> id(draw.Next(9));
    for (std::string& character : id)
      character = idCharacters[draw.Next(static_cast<std::uint32_t>(idCharacters.size()))];
    EXPECT_EQ(TavexGps::MatchesIdPattern(Joined(pattern), Joined(id)), MatchesByEveryWay(pattern, 0, id, 0))
        << Joined(pattern) << " against " << Joined(id);
  }
}

// Each character of the id is read a bounded number of times, however long the pattern: a star
// and 10,000 "?" against an id of a megabyte (which the pattern's end must reach), and such a
// run between two stars, which must find its place.
TEST(IdPattern, TakesALongPatternOnALongIdInOnePass) {
  const std::string questions(10000, '?');
  const std::string id(std::size_t{1} << 20, 'a');
  EXPECT_TRUE(TavexGps::MatchesIdPattern("*" + questions, id));
  EXPECT_FALSE(TavexGps::MatchesIdPattern("*" + questions, id.substr(0, 9999)));
  EXPECT_TRUE(TavexGps::MatchesIdPattern("*" + questions + "b*", id + "b"));
  EXPECT_FALSE(TavexGps::MatchesIdPattern("*" + questions + "b*", id));
  EXPECT_FALSE(TavexGps::MatchesIdPattern("*" + std::string(10000, 'a') + "b*", id));
}

}  // namespace
