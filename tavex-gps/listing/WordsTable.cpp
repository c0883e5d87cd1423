#include "listing/WordsTable.h"

#include <algorithm>
#include <array>
#include <unordered_map>

#include "KELTavexNames.h"
#include "io/Messages.h"
#include "io/Utf8.h"
#include "io/WrittenNumber.h"
#include "listing/CsvFields.h"
#include "listing/TableForm.h"

namespace TavexGps {
namespace {

constexpr std::size_t kIdColumn = 0;
constexpr std::size_t kGroupColumn = 1;
constexpr std::size_t kFirstWordColumn = 2;

constexpr const auto& kColumnNames = kTableColumnNames;

// "A, B, C" of the names.
template <std::size_t N>
std::string NameList(const std::array<std::string_view, N>& iNames) {
  std::string list;
  for (const std::string_view name : iNames) {
    if (!list.empty()) list += ", ";
    list += name;
  }
  return list;
}

bool IsWordCharacter(char c) {
  return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_' || c == '-';
}

bool IsUtf8(std::string_view iText) {
  for (std::size_t at = 0; at < iText.size();) {
    const std::size_t length = Utf8SequenceLength(iText.substr(at));
    if (length == 0) return false;
    at += length;
  }
  return true;
}

// Reads the records of RFC 4180 text one at a time, counting lines.
class CsvRecords {
 public:
  explicit CsvRecords(std::string_view iText) : Text(iText) {
    if (Text.substr(0, kUtf8ByteOrderMark.size()) == kUtf8ByteOrderMark) At = kUtf8ByteOrderMark.size();
  }

  // The next record's fields, and the line it starts on; false at the end or at a mistake (then
  // Error() is not empty, and ErrorLine() where it is).
  bool Next(std::vector<std::string>& oFields, std::size_t& oLine);
  const std::string& Error() const { return Failure; }
  std::size_t ErrorLine() const { return FailureLine; }
  // The field of the last record where the mistake is, counting from 0.
  std::size_t ErrorField() const { return FailureField; }

 private:
  bool Fail(std::size_t iLine, std::size_t iField, std::string iWhat) {
    Failure = std::move(iWhat);
    FailureLine = iLine;
    FailureField = iField;
    return false;
  }

  std::string_view Text;
  std::size_t At = 0;
  std::size_t Line = 1;
  std::string Failure;
  std::size_t FailureLine = 0;
  std::size_t FailureField = 0;
};

bool CsvRecords::Next(std::vector<std::string>& oFields, std::size_t& oLine) {
  oFields.clear();
  // Blank lines carry nothing; a spreadsheet writes none, but an editor may leave one at the end.
  while (At < Text.size() && (Text[At] == '\n' || (Text[At] == '\r' && At + 1 < Text.size() && Text[At + 1] == '\n'))) {
    At += Text[At] == '\r' ? 2u : 1u;
    ++Line;
  }
  if (At >= Text.size()) return false;
  oLine = Line;
  for (;;) {
    std::string& field = oFields.emplace_back();
    if (At < Text.size() && Text[At] == '"') {
      const std::size_t quoteLine = Line;
      ++At;
      for (;;) {
        const std::size_t quote = Text.find('"', At);
        if (quote == std::string_view::npos) {
          return Fail(quoteLine, oFields.size() - 1, "a quoted field that no quote closes");
        }
        const std::string_view part = Text.substr(At, quote - At);
        Line += static_cast<std::size_t>(std::count(part.begin(), part.end(), '\n'));
        field.append(part);
        At = quote + 1;
        if (At < Text.size() && Text[At] == '"') {
          field.push_back('"');
          ++At;
          continue;
        }
        break;
      }
      if (At < Text.size() && Text[At] != ',' && Text[At] != '\n' &&
          !(Text[At] == '\r' && At + 1 < Text.size() && Text[At + 1] == '\n')) {
        return Fail(Line, oFields.size() - 1, "text after the quote that closes a quoted field");
      }
    } else {
      const std::size_t end = std::min(Text.find_first_of(",\n", At), Text.size());
      std::string_view part = Text.substr(At, end - At);
      if (end < Text.size() && Text[end] == '\n' && !part.empty() && part.back() == '\r') part.remove_suffix(1);
      if (part.find('"') != std::string_view::npos) {
        return Fail(Line, oFields.size() - 1, "a quote in a field that is not quoted");
      }
      field.assign(part);
      At = end;
    }
    if (At >= Text.size()) return true;
    if (Text[At] == ',') {
      ++At;
      continue;
    }
    // The record's line end.
    At += Text[At] == '\r' ? 2u : 1u;
    ++Line;
    return true;
  }
}

}  // namespace

bool WordsTable::StartsTable(std::string_view iStart) {
  if (iStart.substr(0, kUtf8ByteOrderMark.size()) == kUtf8ByteOrderMark)
    iStart.remove_prefix(kUtf8ByteOrderMark.size());
  std::string_view line = iStart.substr(0, iStart.find('\n'));
  if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
  if (line.find(',') == std::string_view::npos) return false;
  bool named = false;
  for (std::size_t at = 0; at <= line.size();) {
    const std::size_t end = std::min(line.find(',', at), line.size());
    std::string_view field = line.substr(at, end - at);
    // A writer may quote every field, the header's too.
    if (field.size() >= 2 && field.front() == '"' && field.back() == '"') field = field.substr(1, field.size() - 2);
    const bool word = !field.empty() && std::all_of(field.begin(), field.end(), IsWordCharacter);
    if (!word) return false;
    named = named || std::find(kColumnNames.begin(), kColumnNames.end(), field) != kColumnNames.end();
    at = end + 1;
  }
  return named;
}

bool WordsTable::Fail(std::size_t iLine, std::string_view iColumn, const std::string& iWhat) {
  Failure = {iLine, std::string(iColumn), iWhat};
  return false;
}

std::string WordsTable::Error() const {
  std::string text = NumberString(Failure.Line) + ": ";
  if (!Failure.Column.empty()) text += "column " + Failure.Column + ": ";
  text += Failure.What;
  if (Failure.Repeated != 0) text += ", on line " + NumberString(Failure.Repeated);
  return text;
}

bool WordsTable::Read(std::string_view iText, GroupWords& ioWords) {
  CsvRecords records(iText);
  std::vector<std::string> fields;
  std::size_t line = 0;
  bool header = true;
  while (records.Next(fields, line)) {
    if (header) {
      if (!ReadHeader(fields)) return false;
      header = false;
    } else if (!ReadRow(line, fields, ioWords)) {
      return false;
    }
  }
  if (!records.Error().empty()) {
    const std::size_t field = records.ErrorField();
    return Fail(records.ErrorLine(), !header && field < ColumnNames.size() ? ColumnNames[field] : "", records.Error());
  }
  if (header) return Fail(1, {}, "no header: a table starts with id,group and the attributes' columns");
  return true;
}

bool WordsTable::ReadHeader(const std::vector<std::string>& iFields) {
  std::array<bool, kColumnNames.size()> given{};
  for (const std::string& name : iFields) {
    const auto found = std::find(kColumnNames.begin(), kColumnNames.end(), name);
    if (found == kColumnNames.end()) {
      // A plain word as it stands; anything else quoted, so that no byte can garble the message.
      const bool plain = !name.empty() && std::all_of(name.begin(), name.end(), IsWordCharacter);
      return Fail(1, plain ? name : Quoted(name), "no such column; the columns are " + NameList(kColumnNames));
    }
    const auto column = static_cast<std::size_t>(found - kColumnNames.begin());
    if (given[column]) return Fail(1, name, "given twice");
    given[column] = true;
    Columns.push_back(column);
    ColumnNames.push_back(name);
  }
  if (!given[kIdColumn]) return Fail(1, {}, "no id column");
  if (!given[kGroupColumn]) return Fail(1, {}, "no group column");
  return true;
}

bool WordsTable::ReadRow(std::size_t iLine, std::vector<std::string>& ioFields, GroupWords& ioWords) {
  if (ioFields.size() != Columns.size()) {
    return Fail(iLine, {},
                NumberString(ioFields.size()) + " cells where the header has " + NumberString(Columns.size()));
  }
  std::string id;
  std::string groupName;
  GroupEdit edit;
  for (std::size_t field = 0; field < ioFields.size(); ++field) {
    std::string& text = ioFields[field];
    if (!IsUtf8(text)) return Fail(iLine, ColumnNames[field], "text that is not UTF-8");
    const std::size_t column = Columns[field];
    if (column == kIdColumn) {
      id = std::move(text);
    } else if (column == kGroupColumn) {
      groupName = std::move(text);
    } else {
      WordEdit& word = edit.Words[column - kFirstWordColumn];
      if (text == "-") {
        word.Type = WordEdit::Kind::Drop;
      } else if (!text.empty()) {
        word.Type = WordEdit::Kind::Give;
        word.Text = std::move(text);
      }
    }
  }
  if (id.empty()) return Fail(iLine, "id", "no id");
  const auto [entry, added] = ObjectIndex.try_emplace(id, Rows.size());
  if (added) {
    Rows.push_back({id, iLine, {}});
    GroupLines.emplace_back();
  }
  const std::size_t index = entry->second;
  if (groupName.empty()) {
    // An object without groups, as load writes it: the row changes nothing.
    for (std::size_t n = 0; n < kWordCount; ++n) {
      if (edit.Words[n].Type != WordEdit::Kind::Keep) {
        return Fail(iLine, kWordNames[n], "a row without a group changes no attribute");
      }
    }
    return true;
  }
  const std::optional<KELGroup> group = KELFindGroup(groupName);
  if (!group)
    return Fail(iLine, "group", Quoted(groupName) + " is no group; the groups are " + NameList(KELGroupNameViews));
  std::size_t& groupLine = GroupLines[index][static_cast<std::size_t>(*group)];
  if (groupLine != 0) {
    Fail(iLine, "group", "object " + Quoted(id) + " has a " + groupName + " row already");
    Failure.Repeated = groupLine;
    return false;
  }
  groupLine = iLine;
  edit.Group = *group;
  std::vector<std::uint8_t> octets;
  if (const std::optional<WordsError> error = ioWords.Loaded(*group, GivenTexts(edit), octets)) {
    return Fail(iLine, kWordNames[static_cast<std::size_t>(error->Attribute)], error->What);
  }
  Rows[index].Edits.push_back(std::move(edit));
  return true;
}

bool WordsTable::ReadRecords(std::string_view iText, const std::function<void(std::vector<std::string>&)>& iRecord) {
  CsvRecords records(iText);
  std::vector<std::string> fields;
  std::size_t line = 0;
  while (records.Next(fields, line)) iRecord(fields);
  return records.Error().empty() || Fail(records.ErrorLine(), {}, records.Error());
}

void WordsTable::List(ListedObjects& ioListed, GroupWords& ioWords) const {
  std::vector<std::uint8_t> octets;
  for (const Object& row : Rows) {
    ListedObjects::Object& object = ioListed.Add(row.Id, row.Line);
    for (const GroupEdit& edit : row.Edits) {
      ioWords.Loaded(edit.Group, GivenTexts(edit), octets);
      ListedObjects::AppendGroup(object, static_cast<std::size_t>(edit.Group), octets);
    }
  }
  ioListed.Finish();
}

}  // namespace TavexGps
