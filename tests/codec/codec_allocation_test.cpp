// The codec's use of the array allocation: each encoder takes one buffer of exactly the sequence's
// length, the single-record decoders take nothing, and DecodeValues takes only the array it hands
// back. This binary replaces the global array allocation with a counting one that takes its memory
// from malloc, so under the address sanitizer a buffer released with the scalar delete, or not at
// all, is still reported.
#include <gtest/gtest.h>

#include <cstdlib>
#include <new>
#include <vector>

#include "KELTavexGPS.h"

namespace {

struct ArrayAllocationLog {
  bool Counting = false;
  bool Exhausted = false;
  int Allocations = 0;
  int Releases = 0;
  std::size_t LastSize = 0;
};

ArrayAllocationLog gArrayLog;

// Counts the array allocations and releases made while it lives.
class CountedArrays {
 public:
  CountedArrays() { gArrayLog = ArrayAllocationLog{true}; }
  ~CountedArrays() { gArrayLog.Counting = false; }
  int Allocations() const { return gArrayLog.Allocations; }
  int Releases() const { return gArrayLog.Releases; }
  std::size_t LastSize() const { return gArrayLog.LastSize; }
};

// Makes every array allocation fail while it lives, as when memory is exhausted.
class ExhaustedArrays {
 public:
  ExhaustedArrays() { gArrayLog.Exhausted = true; }
  ~ExhaustedArrays() { gArrayLog.Exhausted = false; }
};

}  // namespace

void* operator new[](std::size_t iSize) {
  if (gArrayLog.Counting) {
    ++gArrayLog.Allocations;
    gArrayLog.LastSize = iSize;
  }
  if (gArrayLog.Exhausted) throw std::bad_alloc();
  if (void* memory = std::malloc(iSize == 0 ? 1 : iSize)) return memory;
  throw std::bad_alloc();
}

void operator delete[](void* iMemory) noexcept {
  if (gArrayLog.Counting && iMemory != nullptr) ++gArrayLog.Releases;
  std::free(iMemory);
}

void operator delete[](void* iMemory, std::size_t) noexcept { operator delete[](iMemory); }

namespace {

using Values = KELGraphicPropertyValues;

// Masks from empty to every field, so that lengths from 1 to 9 octets per record occur.
std::vector<Values> RecordsOfEveryLength() {
  std::vector<Values> records;
  for (int mask : {0x00, 0x01, 0x02, 0x03, 0x18, 0x19, 0x1f, 0x3e, 0x3f, 0xff}) {
    Values record;
    record.Mask = static_cast<std::uint8_t>(mask);
    records.push_back(record);
  }
  return records;
}

void ExpectOneExactBuffer(const CountedArrays& iCounted, std::uint8_t* iSequence, std::int32_t iLength,
                          std::int32_t iExpectedLength) {
  EXPECT_EQ(iCounted.Allocations(), 1);
  EXPECT_EQ(iLength, iExpectedLength);
  EXPECT_EQ(iCounted.LastSize(), static_cast<std::size_t>(iExpectedLength));
  delete[] iSequence;
  EXPECT_EQ(iCounted.Releases(), 1);
}

TEST(Allocation, EncodeValueTakesOneBufferOfTheSequencesLength) {
  const std::int32_t lengths[] = {2, 5, 3, 6, 4, 7, 9, 7, 10, 10};
  const auto records = RecordsOfEveryLength();
  for (std::size_t i = 0; i < records.size(); ++i) {
    std::uint8_t* sequence = nullptr;
    std::int32_t length = 0;
    CountedArrays counted;
    EncodeValue(&records[i], &sequence, &length);
    ExpectOneExactBuffer(counted, sequence, length, lengths[i]);
  }
}

TEST(Allocation, EncodeValuesTakesOneBufferOfTheSequencesLength) {
  std::vector<Values> records;
  for (int i = 0; i < 255; ++i) records.push_back(RecordsOfEveryLength()[static_cast<std::size_t>(i % 10)]);
  // Record lengths 1 4 2 5 3 6 8 6 9 9 repeat: 53 octets per ten records.
  const std::pair<std::uint32_t, std::int32_t> countsAndLengths[] = {
      {0, 1}, {1, 2}, {2, 2 + 1 + 4}, {10, 2 + 53}, {255, 2 + 25 * 53 + (1 + 4 + 2 + 5 + 3)}};
  for (const auto& [count, expected] : countsAndLengths) {
    std::uint8_t* sequence = nullptr;
    std::int32_t length = 0;
    CountedArrays counted;
    EncodeValues(records.data(), count, &sequence, &length);
    ExpectOneExactBuffer(counted, sequence, length, expected);
  }
}

TEST(Allocation, EncodeGlobalTakesOneBufferOfTheSequencesLength) {
  for (const auto& [flags, expected] :
       {std::pair<std::uint8_t, std::int32_t>{0x00, 3}, {0x04, 4}, {0xfb, 3}, {0xff, 4}}) {
    Values record;
    record.GlobalFlags = flags;
    std::uint8_t* sequence = nullptr;
    std::int32_t length = 0;
    CountedArrays counted;
    EncodeGlobal(&record, &sequence, &length);
    ExpectOneExactBuffer(counted, sequence, length, expected);
  }
}

TEST(Allocation, SingleRecordDecodersTakeNothing) {
  const std::vector<std::vector<std::uint8_t>> sequences = {{0x84, 0x3f, 1, 2, 3, 4, 5, 6, 7, 8},
                                                            {0x84, 0x2d, 0x5a, 0x01},
                                                            {0x80, 0x00, 0x91},
                                                            {0x04, 0x01, 0x01, 0xff},
                                                            {0x04, 0x02, 0x00, 0x00},
                                                            {0x85, 0x00},
                                                            {0x84}};
  CountedArrays counted;
  for (const auto& octets : sequences) {
    Values record;
    DecodeValue(&record, octets.data(), static_cast<std::int32_t>(octets.size()));
    DecodeGlobal(&record, octets.data(), static_cast<std::int32_t>(octets.size()));
    Values* address = &record;
    std::uint32_t count = 1;
    DecodeValues(octets.data(), static_cast<std::int32_t>(octets.size()), &address, &count);
  }
  EXPECT_EQ(counted.Allocations(), 0);
}

TEST(Allocation, DecodeValuesTakesOnlyTheArrayItHandsBack) {
  for (const auto& [octets, records] : {std::pair<std::vector<std::uint8_t>, std::uint32_t>{{0x04}, 0},
                                        {{0x84, 0x01, 1, 2, 3}, 1},
                                        {{0x04, 0x03, 0x01, 0x0a, 0x0b, 0x0c}, 3},
                                        {{0x04, 0xff}, 255}}) {
    Values* array = nullptr;
    std::uint32_t count = 0;
    CountedArrays counted;
    ASSERT_EQ(DecodeValues(octets.data(), static_cast<std::int32_t>(octets.size()), &array, &count), S_OK);
    EXPECT_EQ(counted.Allocations(), 1);
    EXPECT_EQ(counted.LastSize(), records * sizeof(Values));
    EXPECT_EQ(count, records);
    delete[] array;
  }
  const std::uint8_t refused[] = {0x85, 0x01};
  Values* array = nullptr;
  std::uint32_t count = 0;
  CountedArrays counted;
  EXPECT_EQ(DecodeValues(refused, 2, &array, &count), E_FAIL);
  EXPECT_EQ(counted.Allocations(), 0);
}

// A failed allocation reaches the caller as the standard exception, with no address or length
// stored in the out-parameters.
TEST(Allocation, ExhaustedMemoryStoresNoAddress) {
  const auto records = RecordsOfEveryLength();
  const std::uint8_t octets[] = {0x04, 0x02, 0x01, 0x0a, 0x0b, 0x0c, 0x00};
  std::uint8_t unchanged = 0;
  std::uint8_t* sequence = &unchanged;
  std::int32_t length = -7;
  Values callers;
  Values* array = &callers;
  std::uint32_t count = 5;
  ExhaustedArrays exhausted;
  EXPECT_THROW(EncodeValue(&records[5], &sequence, &length), std::bad_alloc);
  EXPECT_THROW(EncodeValues(records.data(), 3, &sequence, &length), std::bad_alloc);
  EXPECT_THROW(EncodeGlobal(&records[5], &sequence, &length), std::bad_alloc);
  EXPECT_EQ(sequence, &unchanged);
  EXPECT_EQ(length, -7);
  EXPECT_THROW(DecodeValues(octets, sizeof octets, &array, &count), std::bad_alloc);
  EXPECT_EQ(array, &callers);
  EXPECT_EQ(count, 5u);
}

}  // namespace
