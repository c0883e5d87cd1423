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
    const std::string_view character = iId.substr(i, length > 0 ? length : 1);
    if (length == 0 || character == " " || character == "#" || IsControlCharacter(character)) {
      oText.append(kReplacementCharacter);
      changed = true;
    } else {
      oText.append(character);
    }
    i += character.size();
  }
  return changed;
}

// What a printer writes to: standard output's buffer, which goes out at an element's end once
// enough waits, or a text kept for later.
class PrinterTarget {
 public:
  explicit PrinterTarget(OutputBuffer& ioOutput) : Text(ioOutput.Pending()), Output(&ioOutput) {}
  explicit PrinterTarget(std::string& oText) : Text(oText) {}

  std::string& Pending() { return Text; }
  void FlushIfFull() {
    if (Output != nullptr) Output->FlushIfFull();
  }

 private:
  std::string& Text;
  OutputBuffer* Output = nullptr;
};

class ListingPrinter final : public BlockReceiver {
 public:
  explicit ListingPrinter(PrinterTarget iOutput) : Output(iOutput) {}

  bool StartBlock(std::string_view iId, bool) override {
    std::string& text = Output.Pending();
    text.append("object ");
    const bool changed = AppendListingId(text, iId);
    text.push_back('\n');
    return !changed;
  }
  void DefineProperty(std::string_view iName, std::span<const std::uint8_t> iOctets) override {
    AppendGroupLine(Output.Pending(), iName, iOctets);
  }
  void EndElement() override { Output.FlushIfFull(); }

 private:
  PrinterTarget Output;
};

class JsonPrinter final : public BlockReceiver {
 public:
  explicit JsonPrinter(PrinterTarget iOutput) : Output(iOutput) {}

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
  PrinterTarget Output;
  JsonObjectLine Line;
};

std::unique_ptr<BlockReceiver> MakePrinter(OutputFormat iFormat, PrinterTarget iTarget) {
  if (iFormat == OutputFormat::Json) return std::make_unique<JsonPrinter>(iTarget);
  return std::make_unique<ListingPrinter>(iTarget);
}

}  // namespace

std::unique_ptr<BlockReceiver> MakeObjectPrinter(OutputFormat iFormat, OutputBuffer& ioOutput) {
  return MakePrinter(iFormat, PrinterTarget(ioOutput));
}

std::unique_ptr<BlockReceiver> MakeObjectPrinter(OutputFormat iFormat, std::string& oText) {
  return MakePrinter(iFormat, PrinterTarget(oText));
}

}  // namespace TavexGps
