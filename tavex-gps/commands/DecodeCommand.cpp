#include <algorithm>
#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

#include "KELTavexGPS.h"
#include "KELTavexNames.h"
#include "commands/CommandSetup.h"
#include "commands/Commands.h"
#include "commands/ExitStatus.h"
#include "commands/PieceJobs.h"
#include "commands/RecordFields.h"
#include "io/WrittenNumber.h"
#include "listing/GroupDecoding.h"
#include "listing/JsonLines.h"
#include "listing/ListingFormat.h"

namespace TavexGps {

namespace {

constexpr std::array<std::string_view, 8> kGlobalFlagNames = {
    "ShowSet", "PickSet", "OptionalSet", "NoShow", "NoShowAlt", "NoPick", "", ""};
constexpr std::array<std::string_view, 8> kMaskNames = {"HasColor",     "HasAlpha",   "HasSymbol", "HasLineType",
                                                        "HasThickness", "HasAsmMask", "",          ""};
static_assert(DecodedRecord::NoPick == 0x20 && DecodedRecord::HasAsmMask == 0x20, "bit names follow the record's bits");

// The names of the set bits, and the hexadecimal value of bits that have none.
char* PutBitNames(char* oText, std::uint8_t iBits, const std::array<std::string_view, 8>& iNames) {
  for (std::size_t bit = 0; bit < iNames.size(); ++bit) {
    if ((iBits & (1u << bit)) == 0) continue;
    *oText++ = ' ';
    oText = iNames[bit].empty() ? PutHexOctet(PutText(oText, "0x"), static_cast<std::uint8_t>(1u << bit))
                                : PutText(oText, iNames[bit]);
  }
  return oText;
}

char* PutNote(char* oText, FieldNote iKind, std::uint8_t iValue) {
  const auto putName = [&](const char* iName) { return *iName == '\0' ? oText : PutText(PutText(oText, " "), iName); };
  switch (iKind) {
    case FieldNote::None: return oText;
    case FieldNote::GlobalBits: return PutBitNames(oText, iValue, kGlobalFlagNames);
    case FieldNote::MaskBits: return PutBitNames(oText, iValue, kMaskNames);
    case FieldNote::Symbol: return putName(iValue <= KELLastSymbol ? KELSymbolNames[iValue] : "");
    case FieldNote::LineType: return putName(KELLineTypeName(iValue));
  }
  return oText;
}

// The longest a field line can be: its name, its value and its longest note (every bit's name
// or "0x80", or a symbol's or line type's name).
constexpr std::size_t kLongestFieldLine = [] {
  std::size_t name = 0;
  for (const RecordField& field : kRecordFields) name = std::max(name, field.Name.size());
  std::size_t note = 0;
  for (const auto* bits : {&kGlobalFlagNames, &kMaskNames}) {
    std::size_t all = 0;
    for (const std::string_view bit : *bits) all += 1 + std::max<std::size_t>(bit.size(), 4);
    note = std::max(note, all);
  }
  for (const char* symbol : KELSymbolNames) note = std::max(note, 1 + std::string_view(symbol).size());
  for (const char* lineType : KELLineTypeNames) note = std::max(note, 1 + std::string_view(lineType).size());
  return 2 + name + 3 + 2 + note + 1;
}();

void AppendRecord(std::string& oText, const DecodedRecord& iRecord) {
  // A record is a dozen short lines, put together on the stack and appended at once.
  std::array<char, kLongestFieldLine * kRecordFields.size()> lines;
  char* at = lines.data();
  for (const RecordField& field : kRecordFields) {
    const std::uint8_t value = iRecord.*field.Member;
    at = PutNote(PutHexOctet(PutText(PutText(PutText(at, "  "), field.Name), " 0x"), value), field.Kind, value);
    *at++ = '\n';
  }
  oText.append(lines.data(), at);
}

// Prints the listing with each group's record under it, field by field.
class DecodedListingPrinter {
 public:
  void StartObject(std::string& oText, std::string_view iId) { AppendObjectLine(oText, iId); }
  void PrintGroup(std::string& oText, const ListingItem& iGroup) {
    AppendGroupLine(oText, KELGroupNames[iGroup.Group], iGroup.Octets);
    DecodedRecord record;
    const HRESULT status = DecodeGroupOctets(iGroup.Group, iGroup.Octets, record);
    oText.append("  status ");
    oText.append(StatusName(status));
    oText.push_back('\n');
    AppendRecord(oText, record);
  }
  void Finish(std::string&) {}
};

// Prints one JSON line an object, each group with its status and its record's fields as numbers.
class DecodedJsonPrinter {
 public:
  void StartObject(std::string& oText, std::string_view iId) {
    Line.End(oText);
    Line.Start(oText, iId);
  }
  void PrintGroup(std::string& oText, const ListingItem& iGroup) {
    Line.StartGroup(oText, KELGroupNames[iGroup.Group], iGroup.Octets);
    DecodedRecord record;
    const HRESULT status = DecodeGroupOctets(iGroup.Group, iGroup.Octets, record);
    Line.AddMember(oText, "status");
    AppendJsonString(oText, StatusName(status));
    Line.AddMember(oText, "fields");
    oText.push_back('{');
    const char* separator = "";
    for (const RecordField& field : kRecordFields) {
      oText.append(separator);
      AppendJsonString(oText, field.Name);
      oText.append(": ");
      AppendNumber(oText, record.*field.Member);
      separator = ", ";
    }
    oText.push_back('}');
  }
  void Finish(std::string& oText) { Line.End(oText); }

 private:
  JsonObjectLine Line;
};

// Prints one item of the listing; true when it starts an object.
template <typename Printer>
bool PrintItem(Printer& ioPrinter, std::string& oText, const ListingItem& iItem) {
  if (iItem.Type == ListingItem::Kind::Object) {
    ioPrinter.StartObject(oText, iItem.Id);
    return true;
  }
  ioPrinter.PrintGroup(oText, iItem);
  return false;
}

// One job of a decode in pieces: each piece printed by a printer of its own, which ends its last
// object as the next piece's first object would.
template <typename Printer>
class PieceDecoder final : public PieceWorker {
 public:
  void Work(const InputPiece& iPiece, PieceResult& oResult) override {
    MemorySource source(iPiece.Bytes.View());
    ListingReader reader(source);
    Printer printer;
    ListingItem item;
    while (reader.Next(item)) {
      if (PrintItem(printer, oResult.Text, item)) ++oResult.Objects;
    }
    printer.Finish(oResult.Text);
    oResult.Failed = reader.Failed();
  }
};

template <typename Printer>
int Decode(const CommandOptions& iOptions, CommandRun& ioRun) {
  if (iOptions.Jobs > 1 && ioRun.Input().PrepareRestart()) {
    if (WorkListingInPieces(iOptions, kDecodeChunkSize, ioRun,
                            [] { return std::make_unique<PieceDecoder<Printer>>(); })) {
      return ioRun.Finish(ioRun.InputError({}));
    }
    if (const std::string error = ioRun.Restart(); !error.empty()) return ioRun.Finish(error);
  }
  Printer printer;
  std::string& text = ioRun.Output().Pending();
  ListingReader reader(ioRun.Input());
  ListingItem item;
  std::uint64_t objects = 0;
  while (reader.Next(item)) {
    if (PrintItem(printer, text, item)) ++objects;
    ioRun.Output().FlushIfFull();
    ioRun.ShowProgress(objects);
  }
  // What was read before a mistake is printed whole.
  printer.Finish(text);
  return ioRun.Finish(ioRun.ListingError(reader));
}

}  // namespace

int RunDecode(const CommandOptions& iOptions) {
  CommandRun run(iOptions, {.Input = true, .Plugin = false});
  if (!run.Started()) return run.StartStatus();
  run.Input().ReadAsText();
  if (iOptions.Format == OutputFormat::Json) return Decode<DecodedJsonPrinter>(iOptions, run);
  return Decode<DecodedListingPrinter>(iOptions, run);
}

}  // namespace TavexGps
