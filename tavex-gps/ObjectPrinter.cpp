/*
 * Prints loaded blocks into an output buffer, as listing lines or as JSON lines. Both printers
 * append to the buffer's pending text while a block is read and offer it for flushing only at the
 * end of an element. A JSON line stays open from StartBlock to EndBlock, while listing lines are
 * each complete when appended.
 */
#include "ObjectPrinter.h"

#include "JsonLines.h"
#include "ListingFormat.h"
#include "Utf8.h"

namespace TavexGps {

namespace {

constexpr std::string_view kReplacementCharacter = "\xEF\xBF\xBD";

// An id as one token of the listing: what a listing cannot carry in an id (white space, control
// characters, and '#', which starts a comment) becomes U+FFFD. Returns whether anything changed.
bool AppendListingId(std::string& oText, std::string_view iId) {
  bool changed = false;
  for (std::size_t i = 0; i < iId.size();) {
    // Most ids are printable ASCII, which a listing carries as it is.
    const auto byte = static_cast<unsigned char>(iId[i]);
    if (byte > ' ' && byte < 0x7F && byte != '#') {
      oText.push_back(iId[i++]);
      continue;
    }
    const std::size_t length = Utf8SequenceLength(iId.substr(i));
    // A length of 0 means malformed bytes, so one byte is taken to keep the scan moving. The bytes
    // E2 82 followed by "A" thus give two replacement characters and then "A".
    const std::string_view character = iId.substr(i, length > 0 ? length : 1);
    if (length == 0 || character == " " || character == "#" || IsControlCharacter(character)) {
      oText.append(kReplacementCharacter);
      changed = true;
    } else {
      // A U+FFFD already in the id is copied here and does not count as a change.
      oText.append(character);
    }
    i += character.size();
  }
  return changed;
}

class ListingPrinter final : public BlockReceiver {
 public:
  explicit ListingPrinter(OutputBuffer& ioOutput) : Output(ioOutput) {}

  bool StartBlock(std::string_view iId, bool) override {
    std::string& text = Output.Pending();
    text.append("object ");
    const bool changed = AppendListingId(text, iId);
    text.push_back('\n');
    // False tells the caller that the printed id differs from iId.
    return !changed;
  }
  void DefineProperty(std::string_view iName, std::span<const std::uint8_t> iOctets) override {
    AppendGroupLine(Output.Pending(), iName, iOctets);
  }
  void EndElement() override { Output.FlushIfFull(); }

 private:
  OutputBuffer& Output;
};

class JsonPrinter final : public BlockReceiver {
 public:
  explicit JsonPrinter(OutputBuffer& ioOutput) : Output(ioOutput) {}

  bool StartBlock(std::string_view iId, bool) override {
    Line.Start(Output.Pending(), iId);
    return true;
  }
  void DefineProperty(std::string_view iName, std::span<const std::uint8_t> iOctets) override {
    Line.StartGroup(Output.Pending(), iName, iOctets);
  }
  void EndBlock() override { Line.End(Output.Pending()); }
  void EndElement() override { Output.FlushIfFull(); }

 private:
  OutputBuffer& Output;
  JsonObjectLine Line;
};

}  // namespace

// Every format other than Json gets the listing printer. The printer keeps a reference to
// ioOutput, which must outlive it.
std::unique_ptr<BlockReceiver> MakeObjectPrinter(OutputFormat iFormat, OutputBuffer& ioOutput) {
  if (iFormat == OutputFormat::Json) return std::make_unique<JsonPrinter>(ioOutput);
  return std::make_unique<ListingPrinter>(ioOutput);
}

}  // namespace TavexGps
