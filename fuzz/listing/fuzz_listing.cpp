// Any bytes as a property listing: the reader must neither crash nor read out of bounds, give only
// items a listing can hold, read the same whether the input comes in one piece or in small ones,
// word every error as one printable line, and read its own normalised output back unchanged.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <span>
#include <string>
#include <string_view>

#include "KELTavexNames.h"
#include "ShortReads.h"
#include "io/ByteSource.h"
#include "io/Utf8.h"
#include "listing/ListingFormat.h"
#include "listing/ListingReader.h"

namespace {

using TavexGps::ListingItem;
using TavexGps::ListingReader;

[[noreturn]] void Fail(const char* iWhat, std::string_view iDetail) {
  std::fprintf(stderr, "fuzz_listing: %s: %.*s\n", iWhat, static_cast<int>(iDetail.size()), iDetail.data());
  std::abort();
}

bool IsPrintableLine(std::string_view iText) {
  for (std::size_t i = 0; i < iText.size();) {
    const std::size_t length = TavexGps::Utf8SequenceLength(iText.substr(i));
    if (length == 0 || TavexGps::IsControlCharacter(iText.substr(i, length))) return false;
    i += length;
  }
  return true;
}

void CheckItem(const ListingItem& iItem) {
  if (iItem.Type == ListingItem::Kind::Group) {
    if (iItem.Group >= KELGroupNames.size()) Fail("group index out of range", {});
    return;
  }
  if (iItem.Id.empty()) Fail("empty id", {});
  if (!IsPrintableLine(iItem.Id)) Fail("id with a control character or not UTF-8", iItem.Id);
  if (iItem.Id.find_first_of(" \t#") != std::string_view::npos) Fail("id with a blank or a comment", iItem.Id);
}

struct Reading {
  std::string Normalised;  // the items read, as the tool prints them
  bool Failed = false;
  TavexGps::InputFault Error;
};

// Reads with chunks of iChunkSize bytes. The program's own size would make every input pay for a
// quarter of a megabyte; a chunk larger than the inputs a run tries gives each in one read, and
// small chunks make lines span several.
constexpr std::size_t kWholeChunk = 4096;
constexpr std::size_t kSmallChunk = 16;

Reading Read(TavexGps::ByteSource& ioSource, std::size_t iChunkSize) {
  Reading reading;
  ListingReader reader(ioSource, iChunkSize);
  ListingItem item;
  bool inObject = false;
  while (reader.Next(item)) {
    CheckItem(item);
    if (item.Type == ListingItem::Kind::Object) {
      inObject = true;
      TavexGps::AppendObjectLine(reading.Normalised, item.Id);
    } else {
      if (!inObject) Fail("group before any object", {});
      TavexGps::AppendGroupLine(reading.Normalised, KELGroupNames[item.Group], item.Octets);
    }
  }
  reading.Failed = reader.Failed();
  reading.Error = reader.Error();
  return reading;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* iData, std::size_t iSize) {
  const std::string_view text(reinterpret_cast<const char*>(iData), iSize);
  TavexGps::MemorySource whole(text);
  const Reading reading = Read(whole, kWholeChunk);

  // Pieces of 1 to 7 bytes, so that lines and line ends straddle reads.
  TavexTest::ShortReads pieces(text, 1, 7);
  const Reading piecemeal = Read(pieces, kSmallChunk);
  if (piecemeal.Normalised != reading.Normalised || piecemeal.Failed != reading.Failed ||
      piecemeal.Error.Line != reading.Error.Line || piecemeal.Error.Earlier != reading.Error.Earlier ||
      piecemeal.Error.Text != reading.Error.Text) {
    Fail("read differently in small pieces", piecemeal.Error.Text);
  }

  if (reading.Failed) {
    const auto lines = static_cast<std::size_t>(std::count(text.begin(), text.end(), '\n'));
    if (reading.Error.Line == 0 || reading.Error.Line > lines + 1) Fail("error on a line that is not there", {});
    if (reading.Error.Earlier >= reading.Error.Line) Fail("a repeat of a line that is not before", {});
    if (reading.Error.Text.empty() || !IsPrintableLine(reading.Error.Text)) {
      Fail("error message empty or not a printable line", reading.Error.Text);
    }
  }

  // What the tool prints is a listing that reads back as itself.
  TavexGps::MemorySource normalised(reading.Normalised);
  const Reading again = Read(normalised, kSmallChunk);
  if (again.Failed) Fail("normalised listing refused", again.Error.Text);
  if (again.Normalised != reading.Normalised) Fail("normalised listing read differently", again.Normalised);
  return 0;
}
