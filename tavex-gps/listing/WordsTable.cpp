/*
 * Reads a table in words, row by row, into edits gathered by object. ReadHeader comes first: it
 * decides whether the table holds properties or diff's changes, and fills Columns, which gives
 * each cell its column number, so that columns may stand in any order. ReadRow then checks each
 * row's shape and hands it to the reader for that kind of table, and Finish closes the reading. A
 * mistake is left in Failure and ends the reading, as a failed row may already have touched its
 * object's edits. ReadCsvTable runs this order over a CSV source.
 */
#include "listing/WordsTable.h"

#include <algorithm>
#include <array>

#include "KELTavexNames.h"
#include "io/Messages.h"
#include "io/Utf8.h"
#include "io/WrittenNumber.h"
#include "listing/CsvReader.h"
#include "listing/CsvWriter.h"
#include "listing/TableForm.h"
#include "words/WordChecks.h"

namespace TavexGps {
namespace {

constexpr std::size_t kIdColumn = 0;
constexpr std::size_t kGroupColumn = 1;
// Taken from a column number, this gives the attribute's index: column 2 is attribute 0, column 7
// attribute 5.
constexpr std::size_t kFirstAttributeColumn = 2;

constexpr const auto& kColumnNames = kTableColumnNames;

// The columns of diff's table of changes (id and group numbered as in a table of properties).
constexpr std::size_t kChangeColumn = 2;
constexpr std::size_t kAttributeColumn = 3;
constexpr std::size_t kOldColumn = 4;
constexpr std::size_t kNewColumn = 5;
constexpr std::array<std::string_view, 6> kChangesColumnNames = {"id", "group", "change", "attribute", "old", "new"};

bool IsWordCharacter(char c) {
  return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_' || c == '-';
}

bool IsPlainWord(std::string_view iText) {
  return !iText.empty() && std::all_of(iText.begin(), iText.end(), IsWordCharacter);
}

// A name's place in its array is its column number. The match is exact, so that "ID" is not "id".
template <std::size_t N>
std::optional<std::size_t> ColumnNamed(const std::array<std::string_view, N>& iNames, std::string_view iName) {
  const auto found = std::find(iNames.begin(), iNames.end(), iName);
  if (found == iNames.end()) return std::nullopt;
  return static_cast<std::size_t>(found - iNames.begin());
}

const char* const kNotUtf8 = "text that is not UTF-8; save the table as \"CSV UTF-8\", or use .xlsx";

}  // namespace

ListingStart ReadListingStart(std::string_view iStart) {
  // Only the first line counts; without a line break, that is all of iStart.
  std::string_view line = iStart.substr(0, iStart.find_first_of("\r\n"));
  // A listing's line starts with "object", a group's name or a comment, after any blanks.
  const std::size_t first = line.find_first_not_of(" \t");
  if (first == std::string_view::npos || line[first] == '#') return {};
  // The token runs to the next blank and not to a separator, so that a table whose header starts
  // with a group's name and a comma is not taken for a listing. With no blank after it, substr
  // stops at the line's end.
  const std::string_view token = line.substr(first, line.find_first_of(" \t", first) - first);
  if (token == "object" || KELFindGroup(token)) return {};
  // The separator is the first of the three outside quotes.
  bool quoted = false;
  // A doubled quote inside a quoted field switches twice and so changes nothing. For the line
  // "a;b",c with its quotes, the semicolon is passed over and the comma is the answer.
  for (const char c : line) {
    if (c == '"') quoted = !quoted;
    if (!quoted && (c == ',' || c == ';' || c == '\t')) return {true, c};
  }
  return {};
}

std::string CsvErrorText(std::string_view iFile, const InputFault& iError) {
  std::string text = std::string(iFile) + ":" + NumberString(iError.Line) + ": ";
  if (!iError.Attribute.empty()) text += "column " + iError.Attribute + ": ";
  text += iError.Text;
  if (iError.Earlier != 0) text += ", on line " + NumberString(iError.Earlier);
  return text;
}

// Letters count from 1 with no zero digit, hence the n - 1 in both places. Cell 0 is A and cell 25
// is Z; cell 26 starts with n = 27, which gives A and leaves n = 1, which gives A again: AA.
std::string ColumnLetters(std::size_t iCell) {
  std::string letters;
  for (std::size_t n = iCell + 1; n > 0; n = (n - 1) / 26)
    letters.insert(letters.begin(), static_cast<char>('A' + (n - 1) % 26));
  return letters;
}

// Replaces the whole Failure and returns false, so that a caller can return its result. Cells
// count from 0 but Column from 1: cell 2 becomes column 3, and 0 stands for no cell.
bool WordsTable::Fail(std::size_t iLine, std::optional<std::size_t> iCell, std::string_view iColumn,
                      std::string iWhat) {
  Failure = {
      .Line = iLine, .Column = iCell ? *iCell + 1 : 0, .Attribute = std::string(iColumn), .Text = std::move(iWhat)};
  return false;
}

bool WordsTable::ReadHeader(const std::vector<std::string>& iNames) {
  HeaderRead = true;
  const auto named = [&iNames](std::string_view iName) {
    return std::find(iNames.begin(), iNames.end(), iName) != iNames.end();
  };
  // Only a header with neither name is called no table; one that lacks just one of them gets the
  // more exact message further down.
  if (!named("id") && !named("group"))
    return Fail(1, std::nullopt, {}, "not a table: the header names no id and group columns");
  // One name of the changes table is enough to choose it, so that an incomplete one is told what
  // it lacks: the header id,group,old fails with "no change column".
  Changes = std::any_of(kChangesColumnNames.begin() + kChangeColumn, kChangesColumnNames.end(), named);
  std::vector<bool> given(Changes ? kChangesColumnNames.size() : kColumnNames.size());
  for (std::size_t cell = 0; cell < iNames.size(); ++cell) {
    const std::string& name = iNames[cell];
    if (name.empty()) return Fail(1, cell, {}, "column " + ColumnLetters(cell) + " has no name");
    const std::optional<std::size_t> column =
        Changes ? ColumnNamed(kChangesColumnNames, name) : ColumnNamed(kColumnNames, name);
    if (!column) {
      // A plain word as it stands; anything else quoted, so that no byte can garble the message.
      return Fail(1, cell, IsPlainWord(name) ? name : Quoted(name),
                  "no such column; the columns are " +
                      (Changes ? NameList(kChangesColumnNames, ", ") : NameList(kColumnNames, ", ")));
    }
    // Two cells for one column would leave it open which of them counts.
    if (given[*column]) return Fail(1, cell, name, "given twice");
    given[*column] = true;
    Columns.push_back(*column);
    ColumnNames.push_back(name);
  }
  if (!given[kIdColumn]) return Fail(1, std::nullopt, {}, "no id column");
  if (!given[kGroupColumn]) return Fail(1, std::nullopt, {}, "no group column");
  // A table of changes needs all its columns, as each row is checked against every one. A table of
  // properties may leave attribute columns out, and those attributes are kept.
  for (std::size_t column = kChangeColumn; Changes && column < kChangesColumnNames.size(); ++column) {
    if (!given[column]) return Fail(1, std::nullopt, {}, "no " + std::string(kChangesColumnNames[column]) + " column");
  }
  return true;
}

// Rows of one object need not stand together: the id leads each of them to the same vector, where
// the row readers look for earlier rows of the same group.
std::vector<GroupEdit>& WordsTable::EditsOf(const std::string& iId, std::size_t iLine) {
  return Rows.Editing(Listed.AddOnce(iId, iLine));
}

bool WordsTable::ReadRow(std::size_t iLine, std::vector<std::string>& ioCells, const std::vector<bool>* iTextOnly) {
  // A row with a cell too few or too many could put texts under the wrong columns. The equal sizes
  // also make Columns and ColumnNames good to index by cell from here on.
  if (ioCells.size() != Columns.size()) {
    return Fail(iLine, std::nullopt, {},
                NumberString(ioCells.size()) + " cells where the header has " + NumberString(Columns.size()));
  }
  for (std::size_t cell = 0; cell < ioCells.size(); ++cell) {
    if (!IsUtf8Text(ioCells[cell])) return Fail(iLine, cell, ColumnNames[cell], kNotUtf8);
  }
  return Changes ? ReadChangesRow(iLine, ioCells) : ReadPropertiesRow(iLine, ioCells, iTextOnly);
}

bool WordsTable::ReadPropertiesRow(std::size_t iLine, std::vector<std::string>& ioCells,
                                   const std::vector<bool>* iTextOnly) {
  std::string id;
  std::string groupName;
  std::size_t groupCell = 0;
  GroupEdit edit;
  edit.Line = iLine;
  for (std::size_t cell = 0; cell < ioCells.size(); ++cell) {
    std::string& text = ioCells[cell];
    const std::size_t column = Columns[cell];
    if (column == kIdColumn) {
      id = std::move(text);
    } else if (column == kGroupColumn) {
      groupName = std::move(text);
      groupCell = cell;
    } else {
      const auto word = static_cast<Attribute>(column - kFirstAttributeColumn);
      AttributeEdit& wordEdit = edit.Attributes[column - kFirstAttributeColumn];
      wordEdit.Line = iLine;
      if (text.empty()) continue;  // the attribute kept
      // The flag is false for a cell that iTextOnly marks, which for CSV is one that
      // TakeFormulaEscape returned true for. Without iTextOnly it is true for every cell.
      ReadAttributeEdit(word, text, iTextOnly == nullptr || !(*iTextOnly)[cell], wordEdit);
      // Stays set once any colour given consists of digits and the letter e alone, such as 123456
      // or 1E5, which a spreadsheet can take for a number.
      DigitColors = DigitColors || (word == Attribute::Color && wordEdit.Type == AttributeEdit::Kind::Give &&
                                    wordEdit.Text.find_first_not_of("0123456789eE") == std::string::npos);
    }
  }
  // Columns searched the other way, from column number to cell: under the header group,id it holds
  // 1, 0, and the id is found at cell 1.
  const auto cellOf = [this](std::size_t iColumn) {
    return static_cast<std::size_t>(std::find(Columns.begin(), Columns.end(), iColumn) - Columns.begin());
  };
  if (id.empty()) return Fail(iLine, cellOf(kIdColumn), "id", "no id");
  // Done before the group is looked at, so that an object whose only row names no group is still
  // listed.
  std::vector<GroupEdit>& edits = EditsOf(id, iLine);
  if (groupName.empty()) {
    // An object without groups, as load writes it: the row changes nothing.
    for (std::size_t n = 0; n < kAttributeCount; ++n) {
      if (edit.Attributes[n].Type != AttributeEdit::Kind::Keep) {
        return Fail(iLine, cellOf(kFirstAttributeColumn + n), kAttributeNames[n],
                    "a row without a group changes no attribute");
      }
    }
    return true;
  }
  const std::optional<KELGroup> group = KELFindGroup(groupName);
  if (!group) {
    return Fail(iLine, groupCell, "group",
                Quoted(groupName) + " is no group; the groups are " + NameList(KELGroupNameViews, ", "));
  }
  // Keeps an object to one edit for each group; a second row is refused and not merged, even where
  // it gives other attributes.
  for (const GroupEdit& earlier : edits) {
    if (earlier.Group == *group) {
      Fail(iLine, groupCell, "group", "object " + QuotedId(id) + " has a " + groupName + " row already");
      // Set after Fail, which would otherwise overwrite it.
      Failure.Earlier = earlier.Line;
      return false;
    }
  }
  edit.Group = *group;
  // The row's texts are checked together and before the edit is stored, so that edits holds no
  // group whose texts were refused.
  if (std::optional<InputFault> error = Words.LoadFault(*group, GivenTexts(edit), Octets)) {
    const std::size_t column = kFirstAttributeColumn + static_cast<std::size_t>(*FindAttribute(error->Attribute));
    return Fail(iLine, cellOf(column), kColumnNames[column], std::move(error->Text));
  }
  edits.push_back(std::move(edit));
  return true;
}

bool WordsTable::ReadChangesRow(std::size_t iLine, std::vector<std::string>& ioCells) {
  // Puts the cells in the order of the column numbers. ReadHeader let the table through only with
  // all six columns, each given once, so that every slot is filled here.
  std::array<std::string, kChangesColumnNames.size()> cells;
  std::array<std::size_t, kChangesColumnNames.size()> cellOf{};
  for (std::size_t cell = 0; cell < ioCells.size(); ++cell) {
    cells[Columns[cell]] = std::move(ioCells[cell]);
    cellOf[Columns[cell]] = cell;
  }
  const auto fail = [&](std::size_t iColumn, std::string iWhat) {
    return Fail(iLine, cellOf[iColumn], kChangesColumnNames[iColumn], std::move(iWhat));
  };
  const std::string& change = cells[kChangeColumn];
  const bool removed = change == "removed";
  const bool added = change == "added";
  if (!removed && !added && change != "changed")
    return fail(kChangeColumn, Quoted(change) + " is no change; a change is changed, added or removed");
  if (cells[kIdColumn].empty()) return fail(kIdColumn, "no id");
  const std::optional<KELGroup> group = KELFindGroup(cells[kGroupColumn]);
  if (!group) {
    return fail(kGroupColumn,
                Quoted(cells[kGroupColumn]) + " is no group; the groups are " + NameList(KELGroupNameViews, ", "));
  }
  const std::optional<Attribute> word = FindAttribute(cells[kAttributeColumn]);
  if (!word) {
    return fail(kAttributeColumn, Quoted(cells[kAttributeColumn]) + " is no attribute; the attributes are " +
                                      NameList(kAttributeNames, ", "));
  }
  std::string& old = cells[kOldColumn];
  std::string& given = cells[kNewColumn];
  // An added row has only a new text, a removed row only an old one, and a changed row both. Each
  // test compares two truths: "added" with an old text gives true against false and fails.
  if (added != old.empty()) return fail(kOldColumn, added ? "an added attribute has no old text" : "no old text");
  if (removed != given.empty())
    return fail(kNewColumn, removed ? "a removed attribute has no new text" : "no new text");

  std::vector<GroupEdit>& edits = EditsOf(cells[kIdColumn], iLine);
  auto edit = std::find_if(edits.begin(), edits.end(), [&](const GroupEdit& iEdit) { return iEdit.Group == *group; });
  // The rows of a group share one edit, made by the first of them, as each row carries a single
  // attribute.
  if (edit == edits.end()) {
    edit = edits.insert(edits.end(), GroupEdit{});
    edit->Group = *group;
    edit->Line = iLine;
  }
  AttributeEdit& wordEdit = edit->Attributes[static_cast<std::size_t>(*word)];
  // Every accepted row sets Expected to Absent or Text below, so that anything but Any shows an
  // earlier row for the same attribute, whose line is still in wordEdit.Line.
  if (wordEdit.Expected != AttributeEdit::Before::Any) {
    fail(kAttributeColumn, "object " + QuotedId(cells[kIdColumn]) + " has a " + cells[kGroupColumn] + " " +
                               cells[kAttributeColumn] + " row already");
    Failure.Earlier = wordEdit.Line;
    return false;
  }
  // A group that every row adds to is made of its rows alone for an element that holds no block,
  // so that its latest row is checked with all its texts; a row that expects a text of the
  // document ends that.
  const auto addsWhole = [&edit] {
    return std::none_of(edit->Attributes.begin(), edit->Attributes.end(), [](const AttributeEdit& iAttribute) {
      return iAttribute.Expected == AttributeEdit::Before::Text;
    });
  };
  wordEdit.Line = iLine;
  wordEdit.Expected = added ? AttributeEdit::Before::Absent : AttributeEdit::Before::Text;
  TakeSpreadsheetText(*word, old);
  wordEdit.Old = std::move(old);
  // There is no new text to read or check; the old one stays in the edit as what the document must
  // hold.
  if (removed) {
    wordEdit.Type = AttributeEdit::Kind::Drop;
    return true;
  }
  ReadAttributeEdit(*word, given, false, wordEdit);
  // If two rows add attributes to a group, the second is checked with both texts. If a changed row
  // for that group came before it, the second is checked with its own text alone.
  const bool whole = added && addsWhole();
  GroupTexts texts;
  if (whole) {
    texts = GivenTexts(*edit);
  } else {
    texts[*word] = wordEdit.Text;
  }
  if (std::optional<InputFault> error = Words.LoadFault(*group, texts, Octets))
    return fail(kNewColumn, std::move(error->Text));
  return true;
}

void WordsTable::Refuse(InputFault iError) {
  // The column's name can be given only once the header is read, and only for a cell within it;
  // otherwise the fault keeps the Attribute it came with.
  const std::optional<std::size_t> cell = FaultCell(iError);
  if (HeaderRead && cell && *cell < ColumnNames.size()) iError.Attribute = ColumnNames[*cell];
  Failure = std::move(iError);
}

bool WordsTable::Finish() {
  Rows.Finish();
  // ReadHeader sets HeaderRead on entry, so that this catches a source that gave no row at all.
  if (!HeaderRead)
    return Fail(1, std::nullopt, {}, "no header: a table starts with id,group and the attributes' columns");
  Listed.Finish();
  return true;
}

bool ReadCsvTable(ByteSource& ioSource, char iSeparator, WordsTable& ioTable) {
  CsvReader reader(ioSource, iSeparator);
  std::vector<std::string> cells;
  std::vector<bool> escaped;
  bool header = true;
  while (reader.Next(cells)) {
    escaped.assign(cells.size(), false);
    // Every cell is passed through before the row is read, the header's too, and escaped keeps the
    // answers by cell for ReadRow.
    for (std::size_t cell = 0; cell < cells.size(); ++cell) escaped[cell] = TakeFormulaEscape(cells[cell]);
    if (!(header ? ioTable.ReadHeader(cells) : ioTable.ReadRow(reader.Line(), cells, &escaped))) return false;
    header = false;
  }
  // Next returns false both at the end and at a mistake, and only the error's text tells them
  // apart. Without this test a table broken off midway would pass as finished.
  if (!reader.Error().Text.empty()) {
    // The reader's mistake, with the column it is in once the header has named them.
    ioTable.Refuse(reader.Error());
    return false;
  }
  return ioTable.Finish();
}

}  // namespace TavexGps
