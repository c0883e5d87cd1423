// The bound on what entity references expand to, as both XML back ends count it: under wine the
// Windows one never meets a DTD, so the counting is reasoned out here on its own.
#include <gtest/gtest.h>

#include <cstdint>

#include "xml/ExpansionBudget.h"

namespace {

using TavexGps::ExpansionBudget;

// How many references to an entity of iEntityBytes a document of iDocumentBytes may expand.
std::uint64_t ReferencesAllowed(std::uint64_t iEntityBytes, std::uint64_t iDocumentBytes) {
  ExpansionBudget budget;
  std::uint64_t references = 0;
  while (budget.Spend(iEntityBytes, iDocumentBytes)) ++references;
  return references;
}

TEST(ExpansionBudget, IsAnAllowancePlusTenBytesForEachByteOfTheDocument) {
  // 290 KB with one entity of 200 KB: 6 GB at 30,000 references, refused at the 99th.
  // (16 MiB + 2,900,000) / 200,000 = 98.4.
  EXPECT_EQ(ReferencesAllowed(200000, 290000), 98u);
  // The allowance alone, to the byte, for a document not yet read.
  ExpansionBudget atTheStart;
  EXPECT_TRUE(atTheStart.Spend(ExpansionBudget::kAllowance, 0));
  EXPECT_FALSE(atTheStart.Spend(1, 0));
  // What the document read since gives counts at once: the same count is within the budget again.
  EXPECT_TRUE(atTheStart.Spend(0, 1));
  // A large document of small references: ten bytes for each byte of it, over the allowance.
  EXPECT_EQ(ReferencesAllowed(10, 100u << 20), ExpansionBudget::kAllowance / 10 + (100u << 20));
}

}  // namespace
