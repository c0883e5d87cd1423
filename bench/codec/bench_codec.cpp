// Each codec operation beside a baseline doing the work that no implementation can skip. For a
// decoder that is copying the sequence's octets, header aside, into the record; for an encoder, a
// new[] of the sequence's exact length, copying its octets in, and the delete[] its caller does.
// Both baselines copy with a length known only at run time, as the codec's callers pass it.
#include <benchmark/benchmark.h>

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <vector>

#include "KELTavexGPS.h"

namespace {

using Values = KELGraphicPropertyValues;

// Mask 0x3f names every field: the longest record, nine octets.
Values FullRecord() {
  Values record;
  record.Mask = 0x3f;
  record.Red = 0x12;
  record.Green = 0x34;
  record.Blue = 0x56;
  record.Alpha = 0x80;
  record.Symbol = 7;
  record.LineType = 3;
  record.Thickness = 5;
  record.AsmMask = 0x1b;
  return record;
}

// With OptionalSet, the longest global sequence: four octets.
Values FullGlobal() {
  Values record;
  record.GlobalFlags = 0x0d;
  record.GlobalOptional = 0x5a;
  record.GlobalTrailing = 0x01;
  return record;
}

const Values kFullRecord = FullRecord();
const Values kFullGlobal = FullGlobal();
// As many records as the count octet can say.
const std::vector<Values> kMostRecords(255, FullRecord());

void EncodeFullRecord(std::uint8_t** oSequence, std::int32_t* oLength) {
  EncodeValue(&kFullRecord, oSequence, oLength);
}
void EncodeFullGlobal(std::uint8_t** oSequence, std::int32_t* oLength) {
  EncodeGlobal(&kFullGlobal, oSequence, oLength);
}
void EncodeMostRecords(std::uint8_t** oSequence, std::int32_t* oLength) {
  EncodeValues(kMostRecords.data(), static_cast<std::uint32_t>(kMostRecords.size()), oSequence, oLength);
}

using Encoder = void (*)(std::uint8_t**, std::int32_t*);

std::vector<std::uint8_t> Encoded(Encoder iEncode) {
  std::uint8_t* sequence = nullptr;
  std::int32_t length = 0;
  iEncode(&sequence, &length);
  std::vector<std::uint8_t> octets(sequence, sequence + length);
  delete[] sequence;
  return octets;
}

void BM_Encode(benchmark::State& ioState, Encoder iEncode) {
  for (auto _ : ioState) {
    std::uint8_t* sequence = nullptr;
    std::int32_t length = 0;
    iEncode(&sequence, &length);
    benchmark::DoNotOptimize(sequence);
    benchmark::ClobberMemory();
    delete[] sequence;
  }
}

void BM_EncodeBaseline(benchmark::State& ioState, Encoder iEncode) {
  const std::vector<std::uint8_t> octets = Encoded(iEncode);
  std::size_t length = octets.size();
  for (auto _ : ioState) {
    const std::uint8_t* source = octets.data();
    benchmark::DoNotOptimize(source);
    benchmark::DoNotOptimize(length);
    auto* sequence = new std::uint8_t[length];
    std::memcpy(sequence, source, length);
    benchmark::DoNotOptimize(sequence);
    benchmark::ClobberMemory();
    delete[] sequence;
  }
}

using Decoder = HRESULT (*)(Values*, const std::uint8_t*, std::int32_t);

// The decoders read what the encoders write.
void BM_Decode(benchmark::State& ioState, Encoder iEncode, Decoder iDecode) {
  const std::vector<std::uint8_t> octets = Encoded(iEncode);
  const auto length = static_cast<std::int32_t>(octets.size());
  Values record;
  for (auto _ : ioState) {
    benchmark::DoNotOptimize(iDecode(&record, octets.data(), length));
    benchmark::ClobberMemory();
  }
}

// The octets after the header, copied into the record's octets from where the decoder puts its
// first field.
void BM_DecodeBaseline(benchmark::State& ioState, Encoder iEncode, std::size_t iFirstField) {
  const std::vector<std::uint8_t> octets = Encoded(iEncode);
  std::size_t length = octets.size() - 1;
  Values record;
  for (auto _ : ioState) {
    const std::uint8_t* source = octets.data() + 1;
    benchmark::DoNotOptimize(source);
    benchmark::DoNotOptimize(length);
    std::memcpy(reinterpret_cast<unsigned char*>(&record) + iFirstField, source, length);
    benchmark::ClobberMemory();
  }
}

// DecodeValues with an array of its own: 255 full records.
void BM_DecodeValuesOwnArray(benchmark::State& ioState) {
  const std::vector<std::uint8_t> octets = Encoded(EncodeMostRecords);
  const auto length = static_cast<std::int32_t>(octets.size());
  for (auto _ : ioState) {
    Values* records = nullptr;
    std::uint32_t count = 0;
    benchmark::DoNotOptimize(DecodeValues(octets.data(), length, &records, &count));
    benchmark::ClobberMemory();
    delete[] records;
  }
}

// A cleared array of as many records, and the records' octets copied into it.
void BM_DecodeValuesOwnArrayBaseline(benchmark::State& ioState) {
  const std::vector<std::uint8_t> octets = Encoded(EncodeMostRecords);
  std::size_t count = octets[1];
  std::size_t length = octets.size() - 2;
  for (auto _ : ioState) {
    const std::uint8_t* source = octets.data() + 2;
    benchmark::DoNotOptimize(source);
    benchmark::DoNotOptimize(count);
    benchmark::DoNotOptimize(length);
    auto* records = new Values[count]();
    std::memcpy(records, source, length);
    benchmark::DoNotOptimize(records);
    benchmark::ClobberMemory();
    delete[] records;
  }
}

BENCHMARK_CAPTURE(BM_Encode, EncodeValue_FullRecord, EncodeFullRecord);
BENCHMARK_CAPTURE(BM_EncodeBaseline, EncodeValue_FullRecord, EncodeFullRecord);
BENCHMARK_CAPTURE(BM_Encode, EncodeGlobal_WithOptional, EncodeFullGlobal);
BENCHMARK_CAPTURE(BM_EncodeBaseline, EncodeGlobal_WithOptional, EncodeFullGlobal);
BENCHMARK_CAPTURE(BM_Encode, EncodeValues_255FullRecords, EncodeMostRecords);
BENCHMARK_CAPTURE(BM_EncodeBaseline, EncodeValues_255FullRecords, EncodeMostRecords);
BENCHMARK_CAPTURE(BM_Decode, DecodeValue_FullRecord, EncodeFullRecord, DecodeValue);
BENCHMARK_CAPTURE(BM_DecodeBaseline, DecodeValue_FullRecord, EncodeFullRecord, offsetof(Values, Mask));
BENCHMARK_CAPTURE(BM_Decode, DecodeGlobal_WithOptional, EncodeFullGlobal, DecodeGlobal);
BENCHMARK_CAPTURE(BM_DecodeBaseline, DecodeGlobal_WithOptional, EncodeFullGlobal, offsetof(Values, GlobalFlags));
BENCHMARK(BM_DecodeValuesOwnArray);
BENCHMARK(BM_DecodeValuesOwnArrayBaseline);

}  // namespace
