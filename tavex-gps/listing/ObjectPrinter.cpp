#include "listing/ObjectPrinter.h"

#include "KELTavexNames.h"
#include "io/Messages.h"
#include "io/Utf8.h"
#include "listing/CsvFields.h"
#include "listing/JsonLines.h"
#include "listing/ListingFormat.h"

namespace TavexGps {

namespace {

constexpr std::string_view kReplacementCharacter = "\xEF\xBF\xBD";

bool IsPlainIdByte(unsigned char iByte) { return iByte > ' ' && iByte < 0x7F && iByte != '#'; }

// An id as one token of the listing: what a listing cannot carry in an id (white space, control
// characters, and '#', which starts a comment) becomes U+FFFD. Returns whether anything changed.
bool AppendListingId(std::string& oText, std::string_view iId) {
  bool changed = false;
  for (std::size_t i = 0; i < iId.size();) {
    // Most ids are printable ASCII, which a listing carries as it is: such a run goes in at once.
    std::size_t plain = i;
    while (plain < iId.size() && IsPlainIdByte(static_cast<unsigned char>(iId[plain]))) ++plain;
    if (plain > i) {
      oText.append(iId.substr(i, plain - i));
      i = plain;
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

// What a printer writes to: standard output's pending text, flushed at an element's end once
// enough waits, or a piece's text that a writer hands on later (Output null).
class PrinterTarget {
 public:
  PrinterTarget(std::string& oText, OutputBuffer* ioOutput) : Text(oText), Output(ioOutput) {}

 protected:
  void FlushIfFull() {
    if (Output != nullptr) Output->FlushIfFull();
  }

  std::string& Text;

 private:
  OutputBuffer* Output;
};

class ListingPrinter final : public BlockReceiver, private PrinterTarget {
 public:
  using PrinterTarget::PrinterTarget;

  bool StartBlock(std::string_view iId, bool) override {
    Text.append("object ");
    const bool changed = AppendListingId(Text, iId);
    Text.push_back('\n');
    return !changed;
  }
  void DefineProperty(std::string_view iName, std::span<const std::uint8_t> iOctets) override {
    AppendGroupLine(Text, iName, iOctets);
  }
  void EndElement() override { FlushIfFull(); }
};

class JsonPrinter final : public BlockReceiver, private PrinterTarget {
 public:
  using PrinterTarget::PrinterTarget;

  bool StartBlock(std::string_view iId, bool) override {
    Line.Start(Text, iId);
    return true;
  }
  void DefineProperty(std::string_view iName, std::span<const std::uint8_t> iOctets) override {
    Line.StartGroup(Text, iName, iOctets);
  }
  void EndBlock() override { Line.End(Text); }
  void EndElement() override { FlushIfFull(); }

 private:
  JsonObjectLine Line;
};

// One row for each property defined, or one with empty cells for a block that defines none. The
// rows wait for the block's end, so that the words of all its groups come from one save.
const GroupTextViews kNoTexts;

class TablePrinter final : public BlockReceiver, private PrinterTarget {
 public:
  TablePrinter(std::string& oText, OutputBuffer* ioOutput, GroupWords& ioWords)
      : PrinterTarget(oText, ioOutput), Words(ioWords) {}

  bool StartBlock(std::string_view iId, bool) override {
    Id.assign(iId);
    Rows.clear();
    Octets.clear();
    return true;
  }
  void DefineProperty(std::string_view iName, std::span<const std::uint8_t> iOctets) override {
    // The plug-in defines properties under the names of its groups alone.
    Row& row = Rows.emplace_back();
    row.Name.assign(iName);
    row.Group = KELFindGroup(iName);
    row.Begin = Octets.size();
    Octets.insert(Octets.end(), iOctets.begin(), iOctets.end());
  }
  void EndBlock() override {
    if (Rows.empty()) {
      AppendTableRow(Text, Id, {}, kNoTexts);
      return;
    }
    Groups.clear();
    for (std::size_t n = 0; n < Rows.size(); ++n) {
      if (!Rows[n].Group) continue;
      const std::size_t end = n + 1 < Rows.size() ? Rows[n + 1].Begin : Octets.size();
      const std::span<const std::uint8_t> octets(Octets.data() + Rows[n].Begin, end - Rows[n].Begin);
      Groups.push_back({*Rows[n].Group, octets});
    }
    const std::span<const GroupTextViews> texts = Words.SavedEach(Groups);
    std::size_t saved = 0;
    for (const Row& row : Rows) AppendTableRow(Text, Id, row.Name, row.Group ? texts[saved++] : kNoTexts);
  }
  void EndElement() override { FlushIfFull(); }

 private:
  // A property of the block: its name, its group, where its octets start in Octets.
  struct Row {
    std::string Name;
    std::optional<KELGroup> Group;
    std::size_t Begin = 0;
  };

  GroupWords& Words;
  std::string Id;
  std::vector<Row> Rows;
  std::vector<std::uint8_t> Octets;
  std::vector<GroupOctets> Groups;
};

std::unique_ptr<BlockReceiver> MakePrinter(OutputFormat iFormat, std::string& oText, OutputBuffer* ioOutput,
                                           GroupWords& ioWords) {
  if (iFormat == OutputFormat::Json) return std::make_unique<JsonPrinter>(oText, ioOutput);
  if (iFormat == OutputFormat::Csv) return std::make_unique<TablePrinter>(oText, ioOutput, ioWords);
  return std::make_unique<ListingPrinter>(oText, ioOutput);
}

}  // namespace

std::unique_ptr<BlockReceiver> MakeObjectPrinter(OutputFormat iFormat, OutputBuffer& ioOutput, GroupWords& ioWords) {
  return MakePrinter(iFormat, ioOutput.Pending(), &ioOutput, ioWords);
}

std::unique_ptr<BlockReceiver> MakeObjectPrinter(OutputFormat iFormat, std::string& oText, GroupWords& ioWords) {
  return MakePrinter(iFormat, oText, nullptr, ioWords);
}

bool AppendRemarkedObject(OutputFormat iFormat, std::string& oText, std::string_view iId,
                          std::span<const PrintedGroup> iGroups, std::string_view iRemark) {
  if (iFormat == OutputFormat::Json) {
    JsonObjectLine line;
    line.Start(oText, iId);
    for (const PrintedGroup& group : iGroups) line.StartGroup(oText, group.Name, group.Octets);
    line.End(oText, "change", iRemark);
    return true;
  }
  oText.append("object ");
  const bool changed = AppendListingId(oText, iId);
  oText.append(" # ");
  oText.append(iRemark);
  oText.push_back('\n');
  for (const PrintedGroup& group : iGroups) AppendGroupLine(oText, group.Name, group.Octets);
  return !changed;
}

std::string ChangedIdWarning(std::string_view iId) {
  return "the id " + Quoted(iId) + " holds white space, a control character or '#'; each is printed as U+FFFD";
}

}  // namespace TavexGps
