// Byte records: each record reads back as a plain string of it would, whether it grows in place
// at the end, moves to the end from among the others, is cut, or is compacted down with the rest.
#include <gtest/gtest.h>

#include <cstddef>
#include <ostream>
#include <string>
#include <vector>

#include "io/ByteRecords.h"

namespace {

using TavexGps::ByteRecords;

struct Step {
  enum { Append, Truncate } Kind;
  std::size_t Number;
  std::string Bytes;     // an append's
  std::size_t Size = 0;  // a cut's
};

struct RecordsCase {
  const char* Name;
  std::vector<Step> Steps;
};

void PrintTo(const RecordsCase& iCase, std::ostream* oStream) { *oStream << iCase.Name; }

// Each of iCount records grows by a byte in turn, iRounds times: every append but the first of a
// round moves its record, and compaction comes again and again.
std::vector<Step> InTurns(std::size_t iCount, std::size_t iRounds) {
  std::vector<Step> steps;
  for (std::size_t round = 0; round < iRounds; ++round) {
    for (std::size_t n = 0; n < iCount; ++n)
      steps.push_back({Step::Append, n, std::string(1, static_cast<char>('a' + (n + round) % 26))});
  }
  return steps;
}

const RecordsCase kCases[] = {
    {"GrowsInPlace",
     {{Step::Append, 0, "ab"}, {Step::Append, 0, "cd"}, {Step::Append, 1, "x"}, {Step::Append, 1, "y"}}},
    {"MovesFromAmongOthers",
     {{Step::Append, 0, "first"}, {Step::Append, 1, "second"}, {Step::Append, 0, "+"}, {Step::Append, 1, "+"}}},
    {"CutLastGivesBytesBack",
     {{Step::Append, 0, "abc"}, {Step::Append, 1, "defgh"}, {Step::Truncate, 1, "", 2}, {Step::Append, 1, "X"}}},
    // Record 1 is emptied while last; record 2, empty too, starts where record 1 had ended.
    {"EmptyRecordPastTheEnd",
     {{Step::Append, 0, "abc"},
      {Step::Append, 1, "defgh"},
      {Step::Truncate, 1, "", 0},
      {Step::Append, 2, "ij"},
      {Step::Append, 1, "k"}}},
    {"CutAmongOthers",
     {{Step::Append, 0, "abcdef"}, {Step::Append, 1, "x"}, {Step::Truncate, 0, "", 2}, {Step::Append, 0, "Z"}}},
    {"CutToNothingThenAgain",
     {{Step::Append, 0, "abc"}, {Step::Append, 1, "d"}, {Step::Truncate, 0, "", 0}, {Step::Append, 0, "new"}}},
    {"CompactedInTurns", InTurns(50, 20)},
    {"CompactedWhileSomeStayEmpty",
     [] {
       std::vector<Step> steps = InTurns(7, 30);
       for (Step& step : steps) step.Number *= 3;  // records between them never grow
       return steps;
     }()},
};

class ByteRecordsCases : public testing::TestWithParam<RecordsCase> {};

TEST_P(ByteRecordsCases, EachRecordReadsAsItsBytes) {
  ByteRecords records;
  std::vector<std::string> expected;
  for (const Step& step : GetParam().Steps) {
    if (step.Number >= expected.size()) {
      expected.resize(step.Number + 1);
      records.Extend(step.Number + 1);
    }
    if (step.Kind == Step::Append) {
      records.Append(step.Number, step.Bytes);
      expected[step.Number] += step.Bytes;
    } else {
      records.Truncate(step.Number, step.Size);
      expected[step.Number].resize(std::min(step.Size, expected[step.Number].size()));
    }
    for (std::size_t n = 0; n < expected.size(); ++n) ASSERT_EQ(records.Record(n), expected[n]) << "record " << n;
  }
  ASSERT_EQ(records.Count(), expected.size());
  for (std::size_t n = 0; n < expected.size(); ++n) {
    EXPECT_EQ(records.NumberOf(records.PlaceOf(n)), n);
    EXPECT_EQ(records.Record(records.PlaceOf(n)), expected[n]);
  }
}

INSTANTIATE_TEST_SUITE_P(Steps, ByteRecordsCases, testing::ValuesIn(kCases),
                         [](const testing::TestParamInfo<RecordsCase>& iCase) { return iCase.param.Name; });

// A record's place keeps its address while records grow, move and are compacted.
TEST(ByteRecords, PlacesStayWhereTheyAre) {
  ByteRecords records;
  records.Extend(3);
  const ByteRecords::Place* const middle = &records.PlaceOf(1);
  for (const Step& step : InTurns(3, 40)) records.Append(step.Number, step.Bytes);
  EXPECT_EQ(&records.PlaceOf(1), middle);
  EXPECT_EQ(records.Record(*middle).size(), 40u);
}

}  // namespace
