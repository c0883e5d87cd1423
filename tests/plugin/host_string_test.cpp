// The host framework's string as the plug-in uses it: equality with narrow texts, and texts that
// live in the string itself or, longer, on the heap, through copies and assignments.
#include <gtest/gtest.h>

#include <string>
#include <string_view>

#include "KELUnicodeString.h"

namespace {

// The length comes from the string's own count, not from a search for the terminator, so a NUL
// inside the text takes part in comparisons. The view only borrows the characters and must not be
// used after the string changes or ends.
std::string_view ViewOf(const KELUnicodeString& iText) {
  return {iText.CastToCharPtr(), static_cast<std::size_t>(iText.GetLengthInChar())};
}

struct EqualityCase {
  std::string_view Text;  // may hold a NUL
  const char* Narrow;
  int Equal;
};

TEST(HostString, EqualsANarrowTextOnlyWhenWhollyTheSame) {
  const std::string longText(40, 'x');
  const EqualityCase cases[] = {
      {"VPMesh", "VPMesh", 1},
      {"VPMesh", "VPMes", 0},
      {"VPMes", "VPMesh", 0},
      {"VPMesh", "VPEdge", 0},
      {"", "", 1},
      {"", "a", 0},
      {"a", "", 0},
      {{"a\0b", 3}, "a", 0},
      {{"a\0", 2}, "a", 0},
      {longText, longText.c_str(), 1},
      {longText, "xxxx", 0},
      {"false", "False", 0},
  };
  for (const EqualityCase& test : cases) {
    // The length is passed because Text may hold a NUL: {"a\0", 2} becomes two characters and so
    // differs from the one-character "a".
    const KELUnicodeString text(test.Text.data(), test.Text.size());
    EXPECT_EQ(text == test.Narrow, test.Equal) << test.Text << " == " << test.Narrow;
    EXPECT_EQ(text != test.Narrow, 1 - test.Equal) << test.Text << " != " << test.Narrow;
  }
  EXPECT_EQ(KELUnicodeString("VPMesh") == nullptr, 0);
}

TEST(HostString, KeepsShortAndLongTextsThroughCopiesAndAssignments) {
  const std::string texts[] = {"", "VPMesh", std::string(31, 's'), std::string(32, 'm'), std::string(200, 'l')};
  for (const std::string& text : texts) {
    const KELUnicodeString made(text.c_str());
    EXPECT_EQ(ViewOf(made), text);
    // The terminator lies just past the counted length, where ViewOf cannot see it.
    EXPECT_EQ(made.CastToCharPtr()[text.size()], '\0');
    const KELUnicodeString copied(made);
    EXPECT_EQ(ViewOf(copied), text);
    // Every text is assigned over every other, so the held text both grows and shrinks, for
    // example from 200 characters to none and back.
    for (const std::string& other : texts) {
      KELUnicodeString assigned(other.c_str());
      assigned = made;
      EXPECT_EQ(ViewOf(assigned), text) << other << " then " << text;
      assigned = other.c_str();
      EXPECT_EQ(ViewOf(assigned), other) << text << " then " << other;
      assigned.Assign(text.data(), text.size());
      EXPECT_EQ(ViewOf(assigned), text);
      EXPECT_EQ(std::string(static_cast<const char*>(assigned)), text);
    }
  }
  // The std::string dies at the end of this statement, so the checks below hold only if the
  // constructor copied its characters.
  KELUnicodeString self(std::string(100, 'z').c_str());
  const KELUnicodeString& alias = self;
  self = alias;
  EXPECT_EQ(ViewOf(self), std::string(100, 'z'));
  // Source and target overlap: characters 10 to 59 become 0 to 49, so the old text must stay
  // readable until it has been moved.
  self.Assign(self.CastToCharPtr() + 10, 50);  // from its own text
  EXPECT_EQ(ViewOf(self), std::string(50, 'z'));
  KELUnicodeString empty(nullptr);
  EXPECT_EQ(empty.GetLengthInChar(), 0);
  empty = static_cast<const char*>(nullptr);
  EXPECT_EQ(ViewOf(empty), "");
}

}  // namespace
