// The host framework's octet sequence and any, as the plug-in and a host use them: sequences that
// live in their own room and longer ones, through copies, assignments and the any, and the
// sequence's checks.
#include <gtest/gtest.h>

#include <cstddef>
#include <vector>

#include "KELOctetSequence.h"

namespace {

std::vector<unsigned char> OctetsOf(const _SEQUENCE_octet& iSequence) {
  std::vector<unsigned char> octets;
  for (int n = 0; n < iSequence.length(); ++n) octets.push_back(iSequence[n]);
  return octets;
}

std::vector<unsigned char> Counted(std::size_t iLength, unsigned char iFirst) {
  std::vector<unsigned char> octets(iLength);
  // The cast wraps past 255: 200 octets from 100 reach 255 at place 155 and go on with 0.
  for (std::size_t n = 0; n < iLength; ++n) octets[n] = static_cast<unsigned char>(iFirst + n);
  return octets;
}

// Lengths about the sequence's own room of 32 octets, each made over each, in both directions.
TEST(HostOctets, KeepTheirOctetsThroughCopiesAssignmentsAndTheAny) {
  const std::size_t lengths[] = {0, 1, 31, 32, 33, 64, 200};
  for (const std::size_t length : lengths) {
    const std::vector<unsigned char> octets = Counted(length, 1);
    const _SEQUENCE_octet made(static_cast<int>(length), octets.data());
    EXPECT_EQ(OctetsOf(made), octets);
    const _SEQUENCE_octet copied(made);
    EXPECT_EQ(OctetsOf(copied), octets);
    CORBAAny any;
    any << made;
    _SEQUENCE_octet extracted;
    EXPECT_EQ(any >> extracted, 1);
    EXPECT_EQ(OctetsOf(extracted), octets);
    for (const std::size_t other : lengths) {
      const std::vector<unsigned char> otherOctets = Counted(other, 100);
      _SEQUENCE_octet assigned(static_cast<int>(other), otherOctets.data());
      assigned = made;
      EXPECT_EQ(OctetsOf(assigned), octets) << other << " then " << length;
      assigned.Assign(static_cast<int>(other), otherOctets.data());
      EXPECT_EQ(OctetsOf(assigned), otherOctets) << length << " then " << other;
      any.AssignOctets(static_cast<int>(other), otherOctets.data());
      EXPECT_EQ(any >> extracted, 1);
      EXPECT_EQ(OctetsOf(extracted), otherOctets) << length << " then " << other;
    }
  }
  std::vector<unsigned char> own = Counted(100, 1);
  _SEQUENCE_octet self(100, own.data());
  const _SEQUENCE_octet& alias = self;
  // Both operands are one object of 100 octets, beyond its own room: an assignment that freed the
  // old octets before copying would lose them.
  self = alias;
  EXPECT_EQ(OctetsOf(self), own);
  // Source and target overlap, 10 octets apart: places 10 to 69 hold 11 to 70 and must end up at 0
  // to 59.
  self.Assign(60, &self[10]);  // from its own octets
  EXPECT_EQ(OctetsOf(self), Counted(60, 11));
}

TEST(HostOctets, AnEmptyOneHasAnOctetZeroToAddressAndAnEmptyAnyGivesNone) {
  const _SEQUENCE_octet empty;
  EXPECT_EQ(empty.length(), 0);
  // Index 0 of an empty sequence passes, though it is not below length(), so that its address can
  // be taken; index 1 is fatal, as the death test shows.
  EXPECT_NE(&empty[0], nullptr);
  const _SEQUENCE_octet fromNothing(0, nullptr);
  EXPECT_EQ(fromNothing.length(), 0);
  const CORBAAny nothing;
  // The temporary vector is gone after this line, so the sequence must hold its own copy. The
  // extraction that gives 0 must leave 7 and 8 in place.
  _SEQUENCE_octet target(2, Counted(2, 7).data());
  EXPECT_EQ(nothing >> target, 0);
  EXPECT_EQ(OctetsOf(target), Counted(2, 7));
}

TEST(HostOctetsDeathTest, BrokenPreconditionsAreFatal) {
  // Each EXPECT_DEATH below then runs its statement in a child process that starts the test
  // program afresh, so this has to come first.
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  const std::vector<unsigned char> octets = Counted(40, 1);
  const _SEQUENCE_octet inRoom(3, octets.data());
  const _SEQUENCE_octet spilled(40, octets.data());
  EXPECT_DEATH(static_cast<void>(inRoom[3]), "AssertionFailed:iIndex < length\\(\\)");
  EXPECT_DEATH(static_cast<void>(spilled[-1]), "AssertionFailed:iIndex < length\\(\\)");
  EXPECT_DEATH(static_cast<void>(_SEQUENCE_octet().operator[](1)), "AssertionFailed:iIndex < length\\(\\)");
  EXPECT_DEATH(_SEQUENCE_octet(-1, octets.data()), "AssertionFailed:iLength >= 0");
  // Null is fatal only with a length above zero; the test of the empty sequence passes it with 0.
  EXPECT_DEATH(_SEQUENCE_octet(2, nullptr), "AssertionFailed:iOctets");
}

}  // namespace
