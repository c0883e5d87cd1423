/*
 * Prints blocks as a loader reports them, in the form chosen when the printer is made. A block is
 * opened, given its properties one by one, then closed or broken off, and its text gathers in the
 * target that the printers share; an element's end is where waiting text may go out. Objects
 * already known whole skip the printers and are written in one call, through the same line
 * writers.
 */
#include "listing/ObjectPrinter.h"

#include "KELTavexNames.h"
#include "io/Messages.h"
#include "io/Utf8.h"
#include "listing/JsonLines.h"
#include "listing/ListingFormat.h"
#include "listing/PrinterTarget.h"
#include "listing/TableForm.h"
#include "listing/TablePrinter.h"

namespace TavexGps {

namespace {

constexpr std::string_view kReplacementCharacter = "\xEF\xBF\xBD";

// Bytes from 0x80 on are left out as well, so that they are looked at as UTF-8 sequences.
bool IsPlainIdByte(unsigned char iByte) { return iByte > ' ' && iByte < 0x7F && iByte != '#'; }

// An id as one token of the listing: what a listing cannot carry in an id (white space, control
// characters, and '#', which starts a comment) becomes U+FFFD. Returns whether anything changed.
bool AppendListingId(std::string& oText, std::string_view iId) {
  bool changed = false;
  for (std::size_t i = 0; i < iId.size();) {
    // Most ids are printable ASCII, which a listing carries as it is: such a run goes in at once.
    std::size_t plain = i;
    while (plain < iId.size() && IsPlainIdByte(static_cast<unsigned char>(iId[plain]))) ++plain;
    // An empty run means that the character at i needs the closer look below.
    if (plain > i) {
      oText.append(iId.substr(i, plain - i));
      i = plain;
      continue;
    }
    // A length of 0 still takes one byte, which is replaced, so the loop always moves on. The id
    // "a b" becomes a, U+FFFD, b: one replacement for each character refused, not for each run.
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

class ListingPrinter final : public BlockReceiver, private PrinterTarget {
 public:
  using PrinterTarget::PrinterTarget;

  // False tells the caller that the id was printed changed; the block is open all the same and
  // takes its properties.
  bool StartBlock(std::string_view iId, bool) override {
    OpenBlock();
    Text.append("object ");
    const bool changed = AppendListingId(Text, iId);
    Text.push_back('\n');
    return !changed;
  }
  void DefineProperty(std::string_view iName, std::span<const std::uint8_t> iOctets) override {
    AppendGroupLine(Text, iName, iOctets);
    CountDefinition();
  }
  void EndBlock() override { CloseBlock(); }
  // Each call above appends whole lines, so text that has already gone out needs no closing, and
  // the result of DropOpenBlock is not needed here.
  void BreakOffBlock() override { DropOpenBlock(); }
  void EndElement() override { FlushIfFull(); }
};

class JsonPrinter final : public BlockReceiver, private PrinterTarget {
 public:
  using PrinterTarget::PrinterTarget;

  bool StartBlock(std::string_view iId, bool) override {
    OpenBlock();
    Line.Start(Text, iId);
    return true;
  }
  void DefineProperty(std::string_view iName, std::span<const std::uint8_t> iOctets) override {
    Line.StartGroup(Text, iName, iOctets);
    CountDefinition();
  }
  void EndBlock() override {
    Line.End(Text);
    CloseBlock();
  }
  // A line that went out in part is ended, so that every line printed is whole.
  void BreakOffBlock() override {
    if (DropOpenBlock()) {
      // The line's text was dropped with the block, so its state starts afresh instead of being
      // ended.
      Line = {};
    } else {
      EndBlock();
    }
  }
  void EndElement() override { FlushIfFull(); }

 private:
  // One JSON line is built over several calls, from StartBlock to EndBlock, and this keeps its
  // state between them.
  JsonObjectLine Line;
};

// With a null ioOutput the printer has only oText to write to. Text is not tested for, and a
// format without a branch here, such as Packed, gets the listing printer too.
std::unique_ptr<BlockReceiver> MakePrinter(OutputFormat iFormat, std::string& oText, OutputBuffer* ioOutput,
                                           GroupWords& ioWords) {
  if (iFormat == OutputFormat::Json) return std::make_unique<JsonPrinter>(oText, ioOutput);
  if (iFormat == OutputFormat::Csv) return MakeTablePrinter(oText, ioOutput, ioWords);
  if (iFormat == OutputFormat::Xlsx) return MakeTablePrinter(oText, ioOutput, ioWords, MakeCellsRowWriter());
  return std::make_unique<ListingPrinter>(oText, ioOutput);
}

}  // namespace

std::unique_ptr<BlockReceiver> MakeObjectPrinter(OutputFormat iFormat, OutputBuffer& ioOutput, GroupWords& ioWords) {
  // The text written to is the output's own pending text, so the two arguments belong together.
  return MakePrinter(iFormat, ioOutput.Pending(), &ioOutput, ioWords);
}

std::unique_ptr<BlockReceiver> MakeObjectPrinter(OutputFormat iFormat, std::string& oText, GroupWords& ioWords) {
  return MakePrinter(iFormat, oText, nullptr, ioWords);
}

// Every format but Json is printed in the listing form here, Csv and Xlsx included.
bool AppendRemarkedObject(OutputFormat iFormat, std::string& oText, std::string_view iId,
                          std::span<const PrintedGroup> iGroups, std::string_view iRemark) {
  if (iFormat == OutputFormat::Json) {
    JsonObjectLine line;
    line.Start(oText, iId);
    for (const PrintedGroup& group : iGroups) line.StartGroup(oText, group.Name, group.Octets);
    line.End(oText, "change", iRemark);
    // The id is handed to the JSON line as given, with nothing replaced, so there is no change to
    // report.
    return true;
  }
  oText.append("object ");
  const bool changed = AppendListingId(oText, iId);
  // ListingReader cuts a line at '#', so "object 7 # changed" reads back as the id 7. The remark
  // must hold no line feed, as the text after one would be read as a line of its own.
  oText.append(" # ");
  oText.append(iRemark);
  oText.push_back('\n');
  for (const PrintedGroup& group : iGroups) AppendGroupLine(oText, group.Name, group.Octets);
  return !changed;
}

std::string ChangedIdWarning(std::string_view iId) {
  return "the id " + QuotedId(iId) + " holds white space, a control character or '#'; each is printed as U+FFFD";
}

}  // namespace TavexGps
