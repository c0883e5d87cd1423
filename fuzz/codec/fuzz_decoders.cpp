// The three decoders on any octets of any length: a status of S_OK or E_FAIL, never a crash or a
// read outside the given length, nothing written on failure, and only the part of the record that
// the sequence carries written on success.
#include <climits>

#include "CodecFuzzSupport.h"

namespace {

using namespace CodecFuzz;

// Checks the decoders against an expectation worked out separately from the header octets. Each
// input first serves for lengths that must be refused; if it is not empty, ReadHeader then derives
// the version, form and record count from which CheckGlobal and CheckElement predict the status.
// Records start out as Noisy() and are compared with a copy afterwards, so a stray write shows up
// even when the status is right.
constexpr std::uint8_t kSingleRecordBit = 0x80;

struct Header {
  bool Known;         // version 0 to 4
  bool SingleRecord;  // no count octet
  std::uint32_t Records;
};

// Needs at least one octet. 0x84 gives a known version and one record; {0x04, 0x03} gives three
// records; {0x04} alone has no count octet and gives zero; 0x85 is single but of an unknown
// version.
Header ReadHeader(const std::uint8_t* iOctets, std::int32_t iLength) {
  const std::uint8_t header = iOctets[0];
  const bool single = (header & kSingleRecordBit) != 0;
  const std::uint32_t records = single ? 1u : (iLength > 1 ? iOctets[1] : 0u);
  return {(header & 0x7F) <= 4, single, records};
}

void CheckGlobal(const std::uint8_t* iOctets, std::int32_t iLength, const Header& iHeader) {
  const Values before = Noisy();
  Values record = before;
  const HRESULT status = DecodeGlobal(&record, iOctets, iLength);
  Require(status == (iHeader.Known && iHeader.SingleRecord ? S_OK : E_FAIL), "DecodeGlobal status follows the header");
  if (status != S_OK) Require(Same(record, before), "a refused global sequence writes nothing");
  // Checked for both outcomes, as even a successful global decode must not reach Mask or what lies
  // behind it.
  Require(SameElementPart(record, before), "DecodeGlobal leaves the element part alone");
}

void CheckElement(const std::uint8_t* iOctets, std::int32_t iLength, const Header& iHeader) {
  const bool oneRecord = iHeader.Known && iHeader.Records == 1;
  const Values before = Noisy();

  Values record = before;
  const HRESULT status = DecodeValue(&record, iOctets, iLength);
  Require(status == (oneRecord ? S_OK : E_FAIL), "DecodeValue succeeds exactly for one record of a known version");
  // On success only Mask and the fields it names change: the noisy AsmMask names no colour, so no
  // older-version rule adds to it. On failure nothing changes.
  Require(Same(record, status == S_OK ? NamedFieldsOver(record, before) : before),
          "an element decoder writes Mask and the fields it names, or nothing");

  // A count of 1 passed in asks for decoding into the caller's record. A sequence of three records
  // must then be refused just as DecodeValue refuses it, with address and count kept.
  Values callers = before;
  Values* address = &callers;
  std::uint32_t count = 1;
  Require(DecodeValues(iOctets, iLength, &address, &count) == status, "DecodeValues into one record is DecodeValue");
  Require(address == &callers && count == 1, "decoding into the caller's record keeps its address and count");
  Require(Same(callers, record), "DecodeValues into one record writes what DecodeValue writes");

  Values untouched = before;
  Values* records = &untouched;
  // A count of 2 passed in asks for an array made by the decoder, even when the sequence holds
  // exactly two records. Zero records succeed here too, though DecodeValue refuses them.
  count = 2;
  const HRESULT ownStatus = DecodeValues(iOctets, iLength, &records, &count);
  Require(ownStatus == (iHeader.Known ? S_OK : E_FAIL), "DecodeValues' own array is refused only for the version");
  Require(Same(untouched, before), "the caller's address is replaced, never written");
  // Has to return: records still points to the local untouched, which must not reach the delete[]
  // below.
  if (ownStatus != S_OK) {
    Require(records == &untouched && count == 2, "a refused sequence leaves address and count alone");
    return;
  }
  Require(records != &untouched && count == iHeader.Records && count <= 255, "the own array holds the counted records");
  if (count == 1) {
    Values cleared;
    Require(DecodeValue(&cleared, iOctets, iLength) == S_OK, "one record decodes into the caller's record");
    Require(Same(cleared, records[0]), "the own array holds what decoding into a cleared record gives");
  }
  for (std::uint32_t i = 0; i < count; ++i) Require(SameGlobalPart(records[i], Values{}), "own records start cleared");
  // The array belongs to the caller once the decoder succeeds, also when it holds no records.
  delete[] records;
}

void CheckRefusedLengths(const std::uint8_t* iOctets, std::int32_t iLength) {
  // iLength is between 0 and INT_MAX, so negating it cannot overflow. The null sequence shows that
  // the length is judged before any octet is read.
  for (const std::int32_t length : {0, -1, -iLength, INT_MIN}) {
    for (const std::uint8_t* sequence : {iOctets, static_cast<const std::uint8_t*>(nullptr)}) {
      Values record = Noisy();
      Require(DecodeGlobal(&record, sequence, length) == E_FAIL, "DecodeGlobal refuses a length below 1");
      Require(DecodeValue(&record, sequence, length) == E_FAIL, "DecodeValue refuses a length below 1");
      Values* records = nullptr;
      std::uint32_t count = 5;
      Require(DecodeValues(sequence, length, &records, &count) == E_FAIL && records == nullptr && count == 5,
              "DecodeValues refuses a length below 1 and writes nothing");
      Require(Same(record, Noisy()), "a refused length writes nothing");
    }
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* iData, std::size_t iSize) {
  // The decoders take a 32-bit signed length, which a larger size would not fit.
  if (iSize > static_cast<std::size_t>(INT_MAX)) return 0;
  const auto octets = ExactCopy(iData, iSize);
  const auto length = static_cast<std::int32_t>(iSize);
  CheckRefusedLengths(octets.get(), length);
  // ReadHeader reads the first octet, so an empty input ends after the refused lengths.
  if (length == 0) return 0;
  const Header header = ReadHeader(octets.get(), length);
  CheckGlobal(octets.get(), length, header);
  CheckElement(octets.get(), length, header);
  return 0;
}
