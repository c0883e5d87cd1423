/*
 * Reads the first sheet of an .xlsx or .ods workbook out of its ZIP archive and hands its rows, as
 * texts by column, to a WordsTable. Read picks the format by the archive's parts; for .xlsx it
 * goes from the workbook to its relationships, the shared strings and then the sheet. The XML
 * parts are inflated as the parser asks, and its callbacks build up one row of cells at a time.
 * The first row with cells becomes the header, against which later rows are checked. A mistake in
 * a row ends the parse by an exception, which Read turns into its own fault.
 */
#include "sheets/WorkbookTable.h"

#include <zip.h>

#include <algorithm>
#include <array>
#include <charconv>
#include <memory>
#include <optional>
#include <span>
#include <unordered_map>
#include <vector>

#include "KELTavexNames.h"
#include "io/ByteSource.h"
#include "io/WrittenNumber.h"
#include "listing/TableCell.h"
#include "xml/XmlDocumentParser.h"

namespace TavexGps {

namespace {

// The most cells a sheet row has: Excel's 16,384 columns.
constexpr std::size_t kMostColumns = 16384;
// The most rows a sheet has.
constexpr std::size_t kMostRows = 1048576;

constexpr std::string_view kOdsMimeType = "application/vnd.oasis.opendocument.spreadsheet";

// A table's mistake, thrown from the parser's callbacks to end the parse; what it is, the table
// keeps.
struct TableRefused {};

// The column (from 0) and row (from 1) of a reference as E7; false when it is none.
bool ParseReference(std::string_view iReference, std::size_t& oColumn, std::size_t& oRow) {
  std::size_t column = 0;
  std::size_t at = 0;
  // Letters count in base 26 without a zero: E7 gives 5, stored as 4, and AB12 gives 1 * 26 + 2 =
  // 28, stored as 27. Three letters reach 18,278, hence the check against kMostColumns. A fourth
  // letter is left to the row's number, which then fails to parse.
  while (at < iReference.size() && iReference[at] >= 'A' && iReference[at] <= 'Z' && at < 3) {
    column = column * 26 + static_cast<std::size_t>(iReference[at] - 'A' + 1);
    ++at;
  }
  if (at == 0 || column > kMostColumns) return false;
  std::size_t row = 0;
  const auto [end, error] = std::from_chars(iReference.data() + at, iReference.data() + iReference.size(), row);
  // The whole rest must be digits, so E7x and a lone E are refused, as is row 0. The outputs are
  // set only after this.
  if (error != std::errc{} || end != iReference.data() + iReference.size() || row == 0 || row > kMostRows) return false;
  oColumn = column - 1;
  oRow = row;
  return true;
}

// A whole unsigned number or nothing: empty text, a sign, a blank, trailing characters or a number
// too large for size_t give nullopt. A missing attribute comes here as empty text, and so falls to
// the caller's default.
std::optional<std::size_t> Count(std::string_view iText) {
  std::size_t count = 0;
  const auto [end, error] = std::from_chars(iText.data(), iText.data() + iText.size(), count);
  if (error != std::errc{} || end != iText.data() + iText.size()) return std::nullopt;
  return count;
}

// Names are compared without their prefix, and the first match wins. iPrefixed asks for an
// attribute that has some prefix, which tells r:id from a plain id. The result is a view, so
// callers copy what must outlast the callback.
std::string_view AttributeValue(const std::vector<XmlAttribute>& iAttributes, std::string_view iLocalName,
                                bool iPrefixed = false) {
  for (const XmlAttribute& attribute : iAttributes) {
    if (attribute.LocalName == iLocalName && (!iPrefixed || !attribute.Prefix.empty())) return attribute.Value;
  }
  return {};
}

// Tells an attribute that is present but empty from a missing one, which AttributeValue cannot.
bool HasAttribute(const std::vector<XmlAttribute>& iAttributes, std::string_view iLocalName) {
  return std::any_of(iAttributes.begin(), iAttributes.end(),
                     [&](const XmlAttribute& iAttribute) { return iAttribute.LocalName == iLocalName; });
}

struct ArchiveCloser {
  // zip_discard closes the archive without writing anything back, which suits one opened
  // read-only.
  void operator()(zip_t* iArchive) const { zip_discard(iArchive); }
};

// One part of the archive, read as the parser asks, inflated on the way.
class PartSource final : public ByteSource {
 public:
  // Takes over iFile, which must not be null: the destructor closes it.
  explicit PartSource(zip_file_t* iFile) : File(iFile) {}
  PartSource(const PartSource&) = delete;
  PartSource& operator=(const PartSource&) = delete;
  ~PartSource() override { zip_fclose(File); }

  // A failed read returns 0, the same count as at the end of the part; Failed keeps the difference
  // for Archive::Parse to ask afterwards.
  std::size_t Read(std::span<char> oBuffer) override {
    const zip_int64_t count = zip_fread(File, oBuffer.data(), oBuffer.size());
    if (count < 0) {
      Failed = true;
      return 0;
    }
    return static_cast<std::size_t>(count);
  }
  bool ReadFailed() const { return Failed; }

 private:
  zip_file_t* File;
  bool Failed = false;
};

class Archive {
 public:
  explicit Archive(std::string_view iBytes) {
    zip_error_t error;
    zip_error_init(&error);
    // The 0 leaves the bytes with the caller: libzip neither copies nor frees them, so they must
    // outlive the Archive.
    zip_source_t* source = zip_source_buffer_create(iBytes.data(), iBytes.size(), 0, &error);
    if (source != nullptr) {
      Opened.reset(zip_open_from_source(source, ZIP_RDONLY, &error));
      // zip_open_from_source takes over the source only when it succeeds; after a failure it is
      // still ours to free.
      if (!Opened) zip_source_free(source);
    }
    // The message belongs to error, so it is copied before zip_error_fini.
    if (!Opened) Failure = zip_error_strerror(&error);
    zip_error_fini(&error);
  }

  // Has, Parse and Text need this to be true, since they pass the archive on to libzip unchecked.
  bool IsOpen() const { return Opened != nullptr; }
  const std::string& Error() const { return Failure; }
  bool Has(const std::string& iName) const { return zip_name_locate(Opened.get(), iName.c_str(), 0) >= 0; }

  // Parses the part named iName with ioHandler; returns why it could not, empty when parsed.
  std::string Parse(const std::string& iName, XmlElementHandler& ioHandler) const {
    zip_file_t* file = zip_fopen(Opened.get(), iName.c_str(), 0);
    if (file == nullptr) return "the workbook has no part " + iName;
    PartSource source(file);
    XmlDocumentParser parser(source, ioHandler);
    InputFault fault = parser.Parse();
    // Asked before the parser's own fault: a part cut short by a failed read can also look like
    // broken XML, and that message would hide the cause.
    if (source.ReadFailed()) return "cannot inflate the part " + iName + " of the workbook";
    if (fault.Text.empty()) return {};
    fault.File = iName;
    return "the workbook's " + fault.Message();
  }

  // The whole of a small part, as text.
  std::string Text(const std::string& iName, std::size_t iLimit) const {
    zip_file_t* file = zip_fopen(Opened.get(), iName.c_str(), 0);
    if (file == nullptr) return {};
    PartSource source(file);
    // One read of at most iLimit bytes, so a longer part comes back cut. A failed read leaves the
    // text empty, just as a missing part does.
    std::string text(iLimit, '\0');
    text.resize(source.Read(text));
    return text;
  }

 private:
  std::unique_ptr<zip_t, ArchiveCloser> Opened;
  std::string Failure;
};

// Collects the text of the elements a handler marks, in pieces as the parser gives them.
class TextHandler : public XmlElementHandler {
 public:
  bool TakesText() const override { return true; }
  void Characters(std::string_view iText) override {
    if (Collecting) Collected.append(iText);
  }

 protected:
  bool Collecting = false;
  std::string Collected;
};

// xl/workbook.xml: the first sheet's name and relationship.
class WorkbookPart final : public TextHandler {
 public:
  void StartElement(std::string_view, std::string_view iName, const std::vector<XmlAttribute>& iAttributes, XmlPosition,
                    bool) override {
    // Sheets count in the order the part lists them; once a name is kept, the later ones are
    // passed over.
    if (iName != "sheet" || !SheetName.empty()) return;
    SheetName = AttributeValue(iAttributes, "name");
    Relationship = AttributeValue(iAttributes, "id", true);
  }
  void EndElement(bool) override {}

  std::string SheetName;
  std::string Relationship;
};

// xl/_rels/workbook.xml.rels: where the first sheet and the shared strings are.
class RelationshipsPart final : public TextHandler {
 public:
  explicit RelationshipsPart(std::string iSheet) : Sheet(std::move(iSheet)) {}

  void StartElement(std::string_view, std::string_view iName, const std::vector<XmlAttribute>& iAttributes, XmlPosition,
                    bool) override {
    if (iName != "Relationship") return;
    const std::string_view type = AttributeValue(iAttributes, "Type");
    const std::string_view target = AttributeValue(iAttributes, "Target");
    if (AttributeValue(iAttributes, "Id") == Sheet) SheetTarget = PartName(target);
    // Only the end of the type is compared, because the address before it differs between the
    // transitional and the strict form of the standard.
    if (type.ends_with("/sharedStrings")) SharedStringsTarget = PartName(target);
  }
  void EndElement(bool) override {}

  std::string SheetTarget;
  std::string SharedStringsTarget;

 private:
  // A target is relative to xl/, or absolute in the package.
  static std::string PartName(std::string_view iTarget) {
    // Archive names have no leading slash: "/xl/worksheets/sheet1.xml" loses its own, and
    // "worksheets/sheet1.xml" becomes "xl/worksheets/sheet1.xml".
    if (iTarget.starts_with("/")) return std::string(iTarget.substr(1));
    return "xl/" + std::string(iTarget);
  }

  std::string Sheet;
};

// xl/sharedStrings.xml: each string's text, its rich text runs joined, its phonetic runs left out.
class SharedStringsPart final : public TextHandler {
 public:
  void StartElement(std::string_view, std::string_view iName, const std::vector<XmlAttribute>&, XmlPosition,
                    bool) override {
    // Open elements count from 1, so that 0 in ItemDepth or PhoneticDepth can mean that none is
    // open.
    ++Depth;
    if (iName == "si") {
      Collected.clear();
      ItemDepth = Depth;
    } else if (iName == "rPh") {
      PhoneticDepth = Depth;
    } else if (iName == "t" && ItemDepth != 0 && PhoneticDepth == 0) {
      Collecting = true;
    }
  }
  void EndElement(bool) override {
    Collecting = false;
    // Both comparisons come before Depth is lowered, since the depths were noted after it was
    // raised.
    if (Depth == PhoneticDepth) PhoneticDepth = 0;
    if (Depth == ItemDepth) {
      // An item without text is added too: cells name strings by position, and leaving one out
      // would shift those after it.
      Strings.push_back(std::move(Collected));
      Collected.clear();
      ItemDepth = 0;
    }
    --Depth;
  }

  std::vector<std::string> Strings;

 private:
  std::size_t Depth = 0;
  std::size_t ItemDepth = 0;
  std::size_t PhoneticDepth = 0;
};

// What a spreadsheet made of a colour's digits that it read as a number.
std::string ColourNumberHint(std::string_view iNumber) {
  // Guesses the digits only when zeros can have been lost: 8040 is padded to six as 008040, and
  // 1234567 to eight as 01234567. With six digits, eight or more, or anything but digits, the hint
  // names no value.
  const bool digits =
      !iNumber.empty() && std::all_of(iNumber.begin(), iNumber.end(), [](char c) { return c >= '0' && c <= '9'; });
  std::string hint = "; a spreadsheet drops leading zeros";
  if (digits && iNumber.size() < 8 && iNumber.size() != 6) {
    hint += " (" + std::string((iNumber.size() < 6 ? 6 : 8) - iNumber.size(), '0') + std::string(iNumber) + "?)";
  }
  return hint;
}

// What both kinds of sheet hand on: rows of cells by column, each cell's text as its column takes
// it, to the table.
class SheetRows : public TextHandler {
 public:
  explicit SheetRows(WordsTable& ioTable) : Table(ioTable) {}

 protected:
  // Fills a gap before iColumn with empty text cells. The reference holds only until Cells next
  // changes size.
  TableCell& CellAt(std::size_t iColumn) {
    if (Cells.size() <= iColumn) Cells.resize(iColumn + 1);
    return Cells[iColumn];
  }
  // Hands the row on, unless it has no cell: the first is the header.
  void EndRow(std::size_t iRow) {
    while (!Cells.empty() && Cells.back().Type == TableCell::Kind::Text && Cells.back().Text.empty()) Cells.pop_back();
    // Empty cells at the end are gone by now, so a blank row never reaches the table, though iRow
    // still counts it in later messages.
    if (Cells.empty()) return;
    Texts.clear();
    // An empty Header means that none has been read yet. Its length then fixes how many texts each
    // later row hands to the table.
    if (Header.empty()) {
      for (std::size_t cell = 0; cell < Cells.size(); ++cell) {
        if (Cells[cell].Type != TableCell::Kind::Text)
          Refuse(iRow, cell, Cells[cell].Text + " is not text: a header names its columns");
        Texts.push_back(std::move(Cells[cell].Text));
      }
      Header = Texts;
      // On false the table already holds its own fault, so only the exception is needed here; the
      // same goes for ReadRow.
      if (!Table.ReadHeader(Texts)) throw TableRefused{};
      Cells.clear();
      return;
    }
    // With a header of five columns, a filled cell at index 6 is refused rather than dropped, so
    // no data is lost unnoticed.
    for (std::size_t cell = Header.size(); cell < Cells.size(); ++cell) {
      if (Cells[cell].Type != TableCell::Kind::Text || !Cells[cell].Text.empty()) {
        Refuse(iRow, cell, "column " + ColumnLetters(cell) + " has no name");
      }
    }
    // Filled cells past the header were refused above, so this only pads a short row with empty
    // text cells, giving the table one text for each header column.
    Cells.resize(Header.size());
    for (std::size_t cell = 0; cell < Cells.size(); ++cell) Texts.push_back(CellText(iRow, cell));
    Cells.clear();
    if (!Table.ReadRow(iRow, Texts)) throw TableRefused{};
  }
  // The table keeps the fault, with the column counted from 1 and 0 standing for no cell; the
  // exception then leaves the parser. Since it never returns, the cases in CellText that end in it
  // need no break.
  [[noreturn]] void Refuse(std::size_t iRow, std::optional<std::size_t> iCell, std::string iWhat) {
    Table.Refuse({.Line = iRow, .Column = iCell ? *iCell + 1 : 0, .Text = std::move(iWhat)});
    throw TableRefused{};
  }
  // Tells a row of nothing but empty text cells from one with content, before any repeating is
  // done.
  bool HasCells() const {
    return std::any_of(Cells.begin(), Cells.end(), [](const TableCell& iCell) {
      return iCell.Type != TableCell::Kind::Text || !iCell.Text.empty();
    });
  }

  std::vector<TableCell> Cells;

 private:
  // The text a cell stands for in its column, or its refusal.
  std::string CellText(std::size_t iRow, std::size_t iCell) {
    TableCell& cell = Cells[iCell];
    const std::string_view column = Header[iCell];
    // Only text passes as it stands. Other kinds are refused unless the column gives them one
    // clear meaning, because the spreadsheet may already have changed what was typed.
    switch (cell.Type) {
      case TableCell::Kind::Text: break;
      case TableCell::Kind::Boolean:
        // These two columns take true and false as words, which is the text the cell already
        // holds.
        if (column == KELShowAttribute || column == KELPickAttribute) break;
        Refuse(iRow, iCell, cell.Text + " is a true/false cell, not text");
      case TableCell::Kind::Number:
        if (column == KELWidthAttribute) {
          // Millimetres, written as the tool writes a number.
          double width = 0;
          // The whole text must be a number. It is then written in the shortest form that reads
          // back as the same double, so 0.50 and 5E-1 both become 0.5.
          const auto [end, error] = std::from_chars(cell.Text.data(), cell.Text.data() + cell.Text.size(), width);
          if (error != std::errc{} || end != cell.Text.data() + cell.Text.size()) {
            Refuse(iRow, iCell, cell.Text + " is not a number of millimetres");
          }
          std::array<char, 32> text;
          const auto written = std::to_chars(text.data(), text.data() + text.size(), width);
          return std::string(text.data(), written.ptr);
        }
        if (column == KELColorAttribute) {
          Refuse(iRow, iCell, cell.Text + " is a number, not text" + ColourNumberHint(cell.Text));
        }
        if (column == "id") {
          Refuse(iRow, iCell,
                 cell.Text + " is a number, not text; a spreadsheet drops leading zeros: format the column as text");
        }
        Refuse(iRow, iCell, cell.Text + " is a number, not text");
      case TableCell::Kind::Formula: Refuse(iRow, iCell, "a formula (" + cell.Text + "), not text");
      case TableCell::Kind::Error: Refuse(iRow, iCell, "an error value (" + cell.Text + "), not text");
    }
    // Moves the text out of the cell, so this can be asked only once for each cell; EndRow clears
    // the cells afterwards.
    return std::move(cell.Text);
  }

  WordsTable& Table;
  std::vector<std::string> Header;
  std::vector<std::string> Texts;
};

// An Office Open XML worksheet: rows of cells, each placed by its reference.
class WorksheetPart final : public SheetRows {
 public:
  WorksheetPart(WordsTable& ioTable, const std::vector<std::string>& iShared) : SheetRows(ioTable), Shared(iShared) {}

  void StartElement(std::string_view, std::string_view iName, const std::vector<XmlAttribute>& iAttributes, XmlPosition,
                    bool) override {
    Element element = Element::Other;
    if (iName == "row") {
      element = Element::Row;
      const std::optional<std::size_t> number = Count(AttributeValue(iAttributes, "r"));
      // The number is optional: a row without a usable one follows the last, so after row 7 it is
      // row 8.
      Row = number && *number > 0 && *number <= kMostRows ? *number : Row + 1;
      NextColumn = 0;
    } else if (iName == "c") {
      element = Element::Cell;
      // A cell without a reference stands just after the one before it: after C7 comes column D.
      // Of a reference only the column is kept, as the row comes from the row element.
      std::size_t column = NextColumn;
      std::size_t row = Row;
      const std::string_view reference = AttributeValue(iAttributes, "r");
      if (!reference.empty() && !ParseReference(reference, column, row)) {
        Refuse(Row, std::nullopt, "a cell reference, " + std::string(reference) + ", that is none");
      }
      // ParseReference has its own limit; this one stops cells without references from counting
      // past the last column.
      if (column >= kMostColumns) Refuse(Row, std::nullopt, "a cell beyond the last column");
      Column = column;
      NextColumn = column + 1;
      // The state of the previous cell must go, as the flags and texts below are only added to
      // until EndCell reads them.
      Type = AttributeValue(iAttributes, "t");
      Value.clear();
      Formula.clear();
      HasFormula = false;
      HasValue = false;
    } else if (iName == "v" || iName == "f") {
      element = iName == "v" ? Element::Value : Element::Formula;
      HasFormula = HasFormula || element == Element::Formula;
      HasValue = HasValue || element == Element::Value;
    } else if (iName == "is") {
      element = Element::Inline;
      // Set even when the inline string is empty, so that the cell counts as having text rather
      // than being absent.
      HasValue = true;
    } else if (iName == "rPh") {
      element = Element::Phonetic;
    } else if (iName == "t") {
      element = Element::Text;
    }
    // Unknown elements are pushed as Other, so that each end pops exactly its own start.
    Open.push_back(element);
    Collecting = TextWanted();
  }

  void EndElement(bool) override {
    const Element element = Open.back();
    Open.pop_back();
    if (element == Element::Formula) {
      Formula += Collected;
    } else if (element == Element::Value || element == Element::Text) {
      // Added rather than assigned: the runs of a rich inline string each have their own text
      // element, and "ab" and "cd" must give "abcd".
      Value += Collected;
    } else if (element == Element::Cell) {
      EndCell();
    } else if (element == Element::Row) {
      EndRow(Row);
    }
    // Cleared after every element, so that text never runs over into the next value or formula;
    // the element around it then decides again whether text is wanted.
    Collected.clear();
    Collecting = TextWanted();
  }

 private:
  enum class Element { Other, Row, Cell, Value, Formula, Inline, Text, Phonetic };

  // A cell's value, its formula and an inline string's text, but no phonetic run's.
  bool TextWanted() const {
    if (Open.empty() || std::find(Open.begin(), Open.end(), Element::Phonetic) != Open.end()) return false;
    const Element innermost = Open.back();
    return innermost == Element::Value || innermost == Element::Formula ||
           (innermost == Element::Text && std::find(Open.begin(), Open.end(), Element::Inline) != Open.end());
  }

  void EndCell() {
    TableCell& cell = CellAt(Column);
    // A second cell at the same column replaces the first.
    cell = TableCell{};
    // Comes first because a formula's cell usually carries its last result as well, and that must
    // not pass for typed text.
    if (HasFormula) {
      cell = {TableCell::Kind::Formula, "=" + Formula};
    } else if (!HasValue) {
      return;
    } else if (Type == "s") {
      const std::optional<std::size_t> index = Count(Value);
      // The value is a position in Shared, so it must be below its size; with no shared strings,
      // each such cell is refused.
      if (!index || *index >= Shared.size()) Refuse(Row, Column, "a shared string that the workbook lacks");
      cell.Text = Shared[*index];
    } else if (Type == "inlineStr" || Type == "str") {
      cell.Text = Value;
    } else if (Type == "b") {
      cell = {TableCell::Kind::Boolean, Value == "1" ? "true" : "false"};
    } else if (Type == "e") {
      cell = {TableCell::Kind::Error, Value};
    } else {
      // A cell without a type is a number by the standard's default, and a type not listed above
      // is treated alike.
      cell = {TableCell::Kind::Number, Value};
    }
  }

  // Only a reference: the strings must outlive this handler, as Read's local vector does.
  const std::vector<std::string>& Shared;
  std::vector<Element> Open;
  std::size_t Row = 0;
  std::size_t NextColumn = 0;
  std::size_t Column = 0;
  std::string Type;
  std::string Value;
  std::string Formula;
  bool HasFormula = false;
  bool HasValue = false;
};

// An OpenDocument spreadsheet's content: the first table's rows and cells, each repeated as often
// as it says, and the text of a cell's paragraphs (spans, spaces, tabs and line breaks as they
// show), not of its annotations.
class OdsContent final : public SheetRows {
 public:
  using SheetRows::SheetRows;

  std::string SheetName;

  void StartElement(std::string_view, std::string_view iName, const std::vector<XmlAttribute>& iAttributes, XmlPosition,
                    bool) override {
    Element element = Element::Other;
    // After the first table's end, and in the annotation branch below, elements are still pushed
    // as Other but do nothing.
    if (Done) {
    } else if (iName == "table" && !InTable()) {
      element = Element::Table;
      SheetName = AttributeValue(iAttributes, "name");
    } else if (!InTable() || Within(Element::Annotation)) {
    } else if (iName == "table-row") {
      element = Element::Row;
      RowRepeats = Count(AttributeValue(iAttributes, "number-rows-repeated")).value_or(1);
      Column = 0;
      Cells.clear();
    } else if (iName == "table-cell" || iName == "covered-table-cell") {
      element = Element::Cell;
      StartCell(iAttributes);
    } else if (iName == "annotation") {
      element = Element::Annotation;
    } else if (Within(Element::Cell) && iName == "p") {
      element = Element::Paragraph;
      // The break goes between paragraphs, not after them: "a" and "b" give "a\nb", and a single
      // paragraph stays as it is.
      if (Paragraphs++ > 0) Collected.push_back('\n');
    } else if (Within(Element::Paragraph) && iName == "s") {
      // The element stands for as many spaces as c says, one when it is missing. The cap keeps a
      // huge count from filling memory.
      Collected.append(std::min<std::size_t>(Count(AttributeValue(iAttributes, "c")).value_or(1), kMostColumns), ' ');
    } else if (Within(Element::Paragraph) && iName == "tab") {
      Collected.push_back('\t');
    } else if (Within(Element::Paragraph) && iName == "line-break") {
      Collected.push_back('\n');
    }
    Open.push_back(element);
    // Only text inside a paragraph counts, so the white space that lays out the XML between
    // elements stays out.
    Collecting = Within(Element::Paragraph) && !Within(Element::Annotation);
  }

  void EndElement(bool) override {
    const Element element = Open.back();
    Open.pop_back();
    if (element == Element::Table) {
      Done = true;
    } else if (element == Element::Cell) {
      EndCell();
    } else if (element == Element::Row) {
      EndRows();
    }
    Collecting = Within(Element::Paragraph) && !Within(Element::Annotation);
  }

 private:
  enum class Element { Other, Table, Row, Cell, Paragraph, Annotation };

  bool Within(Element iElement) const { return std::find(Open.begin(), Open.end(), iElement) != Open.end(); }
  bool InTable() const { return Within(Element::Table); }

  void StartCell(const std::vector<XmlAttribute>& iAttributes) {
    CellRepeats = Count(AttributeValue(iAttributes, "number-columns-repeated")).value_or(1);
    Paragraphs = 0;
    Collected.clear();
    const std::string_view type = AttributeValue(iAttributes, "value-type");
    Cell = TableCell{};
    // Asked before the type, since a formula's cell also carries the type and value of its result.
    // "of:=A1+1" is shown as "=A1+1".
    if (HasAttribute(iAttributes, "formula")) {
      std::string_view formula = AttributeValue(iAttributes, "formula");
      if (formula.starts_with("of:")) formula.remove_prefix(3);
      Cell = {TableCell::Kind::Formula, std::string(formula)};
    } else if (type == "boolean") {
      Cell = {TableCell::Kind::Boolean, std::string(AttributeValue(iAttributes, "boolean-value"))};
    } else if (type == "float" || type == "percentage" || type == "currency") {
      // The stored value is taken, not the text on display: a cell showing 50% gives 0.5. Dates
      // and times below also become numbers, so CellText refuses them in a text column.
      Cell = {TableCell::Kind::Number, std::string(AttributeValue(iAttributes, "value"))};
    } else if (type == "date" || type == "time") {
      Cell = {TableCell::Kind::Number,
              std::string(AttributeValue(iAttributes, type == "date" ? "date-value" : "time-value"))};
    }
  }

  void EndCell() {
    // Only a text cell takes its paragraphs; the other kinds keep the value StartCell gave them.
    if (Cell.Type == TableCell::Kind::Text) Cell.Text = std::move(Collected);
    Collected.clear();
    const bool empty = Cell.Type == TableCell::Kind::Text && Cell.Text.empty();
    // A spreadsheet repeats empty cells to its last column: those are passed over, not made.
    if (!empty) {
      if (Column + CellRepeats > kMostColumns) Refuse(Row + 1, std::nullopt, "a cell beyond the last column");
      for (std::size_t n = 0; n < CellRepeats; ++n) CellAt(Column + n) = Cell;
    }
    // Empty cells move the column on too, so that later ones keep their place. The step is capped,
    // yet after a full run of 16,384 a filled cell still fails the check above.
    Column += std::min(CellRepeats, kMostColumns);
  }

  // A row repeated, as a spreadsheet writes the empty rows to its last one: only a row with cells
  // is handed on, as often as it comes.
  void EndRows() {
    if (!HasCells()) {
      // Row counts the rows finished so far, so skipped ones must be added for later messages to
      // name the right row.
      Row += RowRepeats;
      Cells.clear();
      return;
    }
    if (Row + RowRepeats > kMostRows) Refuse(Row + 1, std::nullopt, "a row beyond the last");
    // EndRow empties Cells, so each round starts from this copy. After four rows, a row repeated
    // three times is handed on as rows 5, 6 and 7.
    const std::vector<TableCell> row = Cells;
    for (std::size_t n = 0; n < RowRepeats; ++n) {
      Cells = row;
      EndRow(++Row);
    }
  }

  std::vector<Element> Open;
  std::size_t RowRepeats = 1;
  std::size_t CellRepeats = 1;
  std::size_t Column = 0;
  std::size_t Row = 0;
  std::size_t Paragraphs = 0;
  bool Done = false;
  TableCell Cell;
};

}  // namespace

bool WorkbookTable::Read(std::string_view iBytes, WordsTable& ioTable) {
  const Archive archive(iBytes);
  if (!archive.IsOpen()) {
    Fault = TextFault("not a workbook that can be read: " + archive.Error());
    return false;
  }
  std::string error;
  std::vector<std::string> shared;
  try {
    // An OpenDocument file names its type in this part. The match is exact, and 128 bytes are more
    // than the expected text needs.
    if (archive.Text("mimetype", 128) == kOdsMimeType) {
      OdsContent content(ioTable);
      error = archive.Parse("content.xml", content);
      SheetName = content.SheetName;
    } else if (archive.Has("xl/workbook.xml")) {
      WorkbookPart workbook;
      error = archive.Parse("xl/workbook.xml", workbook);
      SheetName = workbook.SheetName;
      RelationshipsPart relationships(workbook.Relationship);
      if (error.empty()) error = archive.Parse("xl/_rels/workbook.xml.rels", relationships);
      if (error.empty() && relationships.SheetTarget.empty()) error = "the workbook names no sheet";
      // A workbook without shared strings may lack this part, and that is no error. The strings
      // are read before the sheet because its cells refer to them by position.
      if (error.empty() && !relationships.SharedStringsTarget.empty() &&
          archive.Has(relationships.SharedStringsTarget)) {
        SharedStringsPart strings;
        error = archive.Parse(relationships.SharedStringsTarget, strings);
        shared = std::move(strings.Strings);
      }
      if (error.empty()) {
        WorksheetPart sheet(ioTable, shared);
        error = archive.Parse(relationships.SheetTarget, sheet);
      }
    } else {
      error = "a ZIP archive, but neither an .xlsx workbook nor an .ods spreadsheet";
    }
  } catch (const TableRefused&) {
    // The table holds what was wrong and on which row; FaultIn::Row lets the message name the
    // place.
    Fault = ioTable.Error();
    In = FaultIn::Row;
    return false;
  }
  if (!error.empty()) {
    Fault = TextFault(error);
    return false;
  }
  // Reached only when the whole sheet was parsed, so a fault found here belongs to the sheet and
  // not to a row.
  if (!ioTable.Finish()) {
    Fault = ioTable.Error();
    In = FaultIn::Sheet;
    return false;
  }
  return true;
}

std::string WorkbookTable::Place(std::size_t iRow, std::optional<std::size_t> iCell) const {
  // Without a cell this gives "sheet Lines, row 7"; with one, the column's letters and the row are
  // joined, as in "cell C7".
  return "sheet " + SheetName + ", " + (iCell ? "cell " + ColumnLetters(*iCell) : "row ") + NumberString(iRow);
}

// An empty text stands for no refusal, since this build has the reader above.
std::string WorkbookReadingRefusal() { return {}; }

}  // namespace TavexGps
