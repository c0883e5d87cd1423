#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <vector>

#include "KELTavexNames.h"
#include "plugin/BlockGroupOctets.h"
#include "words/GroupWords.h"
#include "words/WordChecks.h"

namespace TavexGps {

// What a row of a table, or a value of set, does to one attribute of a group.
struct AttributeEdit {
  enum class Kind : std::uint8_t {
    Keep,  // an empty cell: the attribute stays as the document has it
    Drop,  // "-": the attribute goes
    Give,  // any other text, which replaces the attribute's
  };
  // What a table of changes (diff's) says the document has before the edit: the edit applies
  // only to that, and is a conflict otherwise.
  enum class Before : std::uint8_t {
    Any,     // a table of properties: whatever the document has
    Absent,  // the attribute is not there
    Text,    // the attribute is there with the text Old
  };
  Kind Type = Kind::Keep;
  Before Expected = Before::Any;
  std::string Text;      // of Give
  std::string Old;       // of Before::Text
  std::size_t Line = 0;  // of the row that gives the edit; 0 for set's
};

// One group's edit, all six attributes.
struct GroupEdit {
  KELGroup Group = KELGroup::Global;
  std::size_t Line = 0;  // of its table's first row for it
  std::array<AttributeEdit, kAttributeCount> Attributes{};
};

// What a text of a table's cell or of set's value, not empty, says of attribute iAttribute, into
// oEdit: "-" drops it where iDashDrops (not in a CSV cell escaped as text, nor as diff's new
// text), and any other text gives it, taken as the load path takes what spreadsheets write
// (TakeSpreadsheetText). ioText is taken. Inline: a table's every cell that is not empty comes
// here.
inline void ReadAttributeEdit(Attribute iAttribute, std::string& ioText, bool iDashDrops, AttributeEdit& oEdit) {
  if (iDashDrops && ioText == "-") {
    oEdit.Type = AttributeEdit::Kind::Drop;
    return;
  }
  TakeSpreadsheetText(iAttribute, ioText);
  oEdit.Type = AttributeEdit::Kind::Give;
  oEdit.Text = std::move(ioText);
}

// The texts an edit gives, the others absent: what the group is made of when the block lacks it.
GroupTexts GivenTexts(const GroupEdit& iEdit);

// Applies iEdits to ioGroups: each edited group becomes what the load path makes of its texts
// after the edit (those the save path writes for its octets, edited), and a group the block lacks
// is made from the edit's texts alone. A group whose texts the edit leaves as they are, or whose
// octets come out the same, keeps its octets; a group of a table of changes left without any
// attribute goes, as it does from the document that table was made for. Returns whether any
// group changed. The edits' texts must load (checked with GivenTexts when they were read).
// With oRefusals, each edit is first checked against the document's texts, and what is refused
// (a cell that is a spreadsheet's number form of the document's text, a conflict with the
// table's old text) is appended there instead of applied: the row's line, the table's column at
// fault as the Attribute (an attribute's, or "old" for a conflict) and what is wrong.
bool ApplyGroupEdits(GroupWords& ioWords, std::span<const GroupEdit> iEdits, BlockGroupOctets& ioGroups,
                     std::vector<InputFault>* oRefusals = nullptr);

}  // namespace TavexGps
