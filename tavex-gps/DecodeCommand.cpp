/*
 * Prints a listing in readable form: a line for each object, and under each group line the
 * decoder's status and the record's fields in hexadecimal, with names where there are any.
 * RunDecode either shares the input among PieceDecoder workers or reads it serially, and both
 * paths format through AppendDecodedItem, so an item gives the same text in either. The serial
 * path also takes over when the work in pieces returns false.
 */
#include <array>
#include <cstdint>
#include <memory>
#include <string>

#include "CommandSetup.h"
#include "Commands.h"
#include "ExitStatus.h"
#include "KELTavexGPS.h"
#include "KELTavexNames.h"
#include "ListingFormat.h"
#include "ListingPieces.h"

namespace TavexGps {

namespace {

using Record = KELGraphicPropertyValues;

// Indexed by bit number, so ShowSet is 0x01 and NoPick 0x20; an empty name marks a bit that is
// printed as a number.
constexpr std::array<const char*, 8> kGlobalFlagNames = {
    "ShowSet", "PickSet", "OptionalSet", "NoShow", "NoShowAlt", "NoPick", "", ""};
constexpr std::array<const char*, 8> kMaskNames = {"HasColor",     "HasAlpha",   "HasSymbol", "HasLineType",
                                                   "HasThickness", "HasAsmMask", "",          ""};
// Pins the last named bit of each table, bit 5; a change to the other bits must be carried into
// the tables by hand.
static_assert(Record::NoPick == 0x20 && Record::HasAsmMask == 0x20, "bit names follow the record's bits");

// The names of the set bits, and the hexadecimal value of bits that have none.
void AppendBitNames(std::string& oText, std::uint8_t iBits, const std::array<const char*, 8>& iNames) {
  // Lowest bit first: with kGlobalFlagNames, 0x41 gives " ShowSet 0x40".
  for (std::size_t bit = 0; bit < iNames.size(); ++bit) {
    if ((iBits & (1u << bit)) == 0) continue;
    oText.push_back(' ');
    if (*iNames[bit] != '\0') {
      oText.append(iNames[bit]);
    } else {
      oText.append("0x");
      AppendHexOctet(oText, static_cast<std::uint8_t>(1u << bit));
    }
  }
}

// What a field line carries after its value, for people.
enum class Note { None, GlobalBits, MaskBits, Symbol, LineType };

struct Field {
  const char* Name;
  std::uint8_t Record::*Member;
  Note Kind;
};

// In record order.
constexpr std::array<Field, 12> kFields = {{
    {"GlobalFlags", &Record::GlobalFlags, Note::GlobalBits},
    {"GlobalOptional", &Record::GlobalOptional, Note::None},
    {"GlobalTrailing", &Record::GlobalTrailing, Note::None},
    {"Mask", &Record::Mask, Note::MaskBits},
    {"Red", &Record::Red, Note::None},
    {"Green", &Record::Green, Note::None},
    {"Blue", &Record::Blue, Note::None},
    {"Alpha", &Record::Alpha, Note::None},
    {"Symbol", &Record::Symbol, Note::Symbol},
    {"LineType", &Record::LineType, Note::LineType},
    {"Thickness", &Record::Thickness, Note::None},
    {"AsmMask", &Record::AsmMask, Note::MaskBits},
}};
// Each field is one octet, so the record's size equals its field count; a field added to the
// record stops the build until kFields lists it.
static_assert(sizeof(Record) == kFields.size(), "every field of the record is printed");

void AppendNote(std::string& oText, Note iKind, std::uint8_t iValue) {
  const auto appendName = [&](const char* iName) {
    if (*iName == '\0') return;
    oText.push_back(' ');
    oText.append(iName);
  };
  switch (iKind) {
    case Note::None: break;
    case Note::GlobalBits: AppendBitNames(oText, iValue, kGlobalFlagNames); break;
    case Note::MaskBits: AppendBitNames(oText, iValue, kMaskNames); break;
    // A value above KELLastSymbol must not index the table; it gets no name and the line keeps
    // just its hexadecimal value.
    case Note::Symbol: appendName(iValue <= KELLastSymbol ? KELSymbolNames[iValue] : ""); break;
    case Note::LineType: appendName(KELLineTypeName(iValue)); break;
  }
}

void AppendRecord(std::string& oText, const Record& iRecord) {
  for (const Field& field : kFields) {
    const std::uint8_t value = iRecord.*field.Member;
    oText.append("  ");
    oText.append(field.Name);
    oText.append(" 0x");
    AppendHexOctet(oText, value);
    AppendNote(oText, field.Kind, value);
    oText.push_back('\n');
  }
}

void AppendDecodedGroup(std::string& oText, const ListingItem& iGroup) {
  AppendGroupLine(oText, KELGroupNames[iGroup.Group], iGroup.Octets);
  // The decoders take the address of the octets even for an empty sequence.
  static constexpr std::uint8_t kNoOctets[1] = {0};
  const std::uint8_t* octets = iGroup.Octets.empty() ? kNoOctets : iGroup.Octets.data();
  const auto length = static_cast<std::int32_t>(iGroup.Octets.size());
  // The fields are printed whatever the status, so a refused group still shows what the decoder
  // left in the record.
  Record record;
  const HRESULT status = iGroup.Group == static_cast<std::size_t>(KELGroup::Global)
                             ? DecodeGlobal(&record, octets, length)
                             : DecodeValue(&record, octets, length);
  oText.append(status == S_OK ? "  status S_OK\n" : "  status E_FAIL\n");
  AppendRecord(oText, record);
}

// Appends what decode prints for one item of the listing; true when it starts an object.
bool AppendDecodedItem(std::string& oText, const ListingItem& iItem) {
  if (iItem.Type == ListingItem::Kind::Object) {
    AppendObjectLine(oText, iItem.Id);
    return true;
  }
  AppendDecodedGroup(oText, iItem);
  return false;
}

class PieceDecoder final : public PieceWorker {
 public:
  // A failed piece passes on just the flag, without the reader's message or line.
  void Work(const InputPiece& iPiece, PieceResult& oResult) override {
    MemorySource source(iPiece.Bytes);
    ListingReader reader(source);
    ListingItem item;
    while (reader.Next(item)) {
      if (AppendDecodedItem(oResult.Text, item)) ++oResult.Objects;
    }
    oResult.Failed = reader.Failed();
  }
};

}  // namespace

int RunDecode(const CommandOptions& iOptions) {
  CommandRun run(iOptions, {.Input = true, .Plugin = false});
  if (!run.Started()) return kExitUsage;
  // Work in pieces needs an input that can be read again, since a false result from it sends the
  // command back to the start.
  if (iOptions.Jobs > 1 && run.Input().PrepareRestart()) {
    if (WorkListingInPieces(iOptions, kDecodeChunkSize, run, [] { return std::make_unique<PieceDecoder>(); })) {
      return run.Finish(run.InputError({}));
    }
    // The serial pass below reads from the first item again, which lets ListingError name a line
    // counted from the start of the input.
    if (const std::string error = run.Restart(); !error.empty()) return run.Finish(error);
  }
  std::string& text = run.Output().Pending();
  ListingReader reader(run.Input());
  ListingItem item;
  std::uint64_t objects = 0;
  while (reader.Next(item)) {
    if (AppendDecodedItem(text, item)) ++objects;
    // Runs between whole items, so a flush never splits the text of one.
    run.Output().FlushIfFull();
    run.ShowProgress(objects);
  }
  return run.Finish(run.ListingError(reader));
}

}  // namespace TavexGps
