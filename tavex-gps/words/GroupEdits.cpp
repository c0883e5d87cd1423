#include "words/GroupEdits.h"

#include <algorithm>
#include <cstddef>

#include "io/Messages.h"
#include "words/WordChecks.h"

namespace TavexGps {
namespace {

// A group's attribute, for messages: VPMesh Color.
std::string AttributeName(KELGroup iGroup, std::size_t iWord) {
  return std::string(KELGroupNames[static_cast<std::size_t>(iGroup)]) + " " + std::string(kWordNames[iWord]);
}

// Whether iEdit may apply to a group whose texts are iCurrent (none where the block lacks the
// group); appends to oRefusals why not.
bool Applies(const GroupEdit& iEdit, const GroupTextViews* iCurrent, std::vector<EditRefusal>& oRefusals) {
  bool applies = true;
  for (std::size_t n = 0; n < kWordCount; ++n) {
    const WordEdit& word = iEdit.Words[n];
    const std::optional<std::string_view> current = iCurrent != nullptr ? iCurrent->Texts[n] : std::nullopt;
    if (word.Expected == WordEdit::Before::Text && current != word.Old) {
      oRefusals.push_back({word.Line, "old",
                           "a conflict: " + AttributeName(iEdit.Group, n) + " is " +
                               (current ? Quoted(*current) : std::string("absent")) + " in the document, not " +
                               Quoted(word.Old)});
      applies = false;
    } else if (word.Expected == WordEdit::Before::Absent && current) {
      oRefusals.push_back({word.Line, "old",
                           "a conflict: " + AttributeName(iEdit.Group, n) + " is " + Quoted(*current) +
                               " in the document already, where the row adds it"});
      applies = false;
    } else if (word.Type == WordEdit::Kind::Give && current && n == static_cast<std::size_t>(Word::Color) &&
               IsSpreadsheetNumberOf(word.Text, *current)) {
      oRefusals.push_back({word.Line, std::string(kWordNames[n]),
                           Quoted(word.Text) + " looks like " + std::string(*current) +
                               " read as a number by a spreadsheet; format the column as text, or use .xlsx"});
      applies = false;
    }
  }
  return applies;
}

}  // namespace

GroupTexts GivenTexts(const GroupEdit& iEdit) {
  GroupTexts texts;
  for (std::size_t n = 0; n < kWordCount; ++n) {
    if (iEdit.Words[n].Type == WordEdit::Kind::Give) texts.Texts[n] = iEdit.Words[n].Text;
  }
  return texts;
}

bool ApplyGroupEdits(GroupWords& ioWords, std::span<const GroupEdit> iEdits, BlockGroupOctets& ioGroups,
                     std::vector<EditRefusal>* oRefusals) {
  bool changed = false;
  std::vector<std::uint8_t> octets;
  for (const GroupEdit& edit : iEdits) {
    const auto group = static_cast<std::size_t>(edit.Group);
    const bool present = ioGroups.Has(group);
    const bool ofChanges = std::any_of(edit.Words.begin(), edit.Words.end(),
                                       [](const WordEdit& iWord) { return iWord.Expected != WordEdit::Before::Any; });
    GroupTexts texts;
    if (present) {
      const GroupTextViews& current = ioWords.Saved(edit.Group, ioGroups.OctetsOf(group));
      if (oRefusals != nullptr && !Applies(edit, &current, *oRefusals)) continue;
      texts = OwnedTexts(current);
      for (std::size_t n = 0; n < kWordCount; ++n) {
        const WordEdit& word = edit.Words[n];
        if (word.Type == WordEdit::Kind::Drop) texts.Texts[n].reset();
        if (word.Type == WordEdit::Kind::Give) texts.Texts[n] = word.Text;
      }
      if (ViewsOf(texts) == current) continue;
    } else {
      if (oRefusals != nullptr && !Applies(edit, nullptr, *oRefusals)) continue;
      texts = GivenTexts(edit);
    }
    // A table of changes says a group went by removing each of its attributes.
    if (ofChanges && std::none_of(texts.Texts.begin(), texts.Texts.end(), [](const auto& iText) { return iText; })) {
      if (present) changed = true;
      ioGroups.Drop(group);
      continue;
    }
    if (ioWords.LoadFault(edit.Group, texts, octets)) continue;
    if (present && std::ranges::equal(ioGroups.OctetsOf(group), octets)) continue;
    ioGroups.Define(group, octets);
    changed = true;
  }
  return changed;
}

}  // namespace TavexGps
