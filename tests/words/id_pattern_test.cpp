#include <gtest/gtest.h>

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
  };
  for (const Case& c : cases) {
    EXPECT_EQ(TavexGps::MatchesIdPattern(c.Pattern, c.Id), c.Matches) << c.Pattern << " against " << c.Id;
  }
}

}  // namespace
