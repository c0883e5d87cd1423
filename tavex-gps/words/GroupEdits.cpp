/*
 * Carries edits of attribute texts into the octets of a block's groups. Each group's octets become
 * texts through GroupWords::Saved, the edit is checked against those texts when refusals are
 * wanted, and LoadFault makes octets of the edited texts. A refused edit does not stop the others:
 * they still reach ioGroups, so a caller that wants all or nothing must look at oRefusals as well
 * as the result.
 */
#include "words/GroupEdits.h"

#include <algorithm>
#include <cstddef>

#include "io/Messages.h"
#include "words/WordChecks.h"

namespace TavexGps {
namespace {

// A group's attribute, for messages: VPMesh Color.
std::string AttributeName(KELGroup iGroup, std::size_t iAttribute) {
  return std::string(KELGroupNames[static_cast<std::size_t>(iGroup)]) + " " + std::string(kAttributeNames[iAttribute]);
}

// Whether iEdit may apply to a group whose texts are iCurrent (none where the block lacks the
// group); appends to oRefusals why not.
bool Applies(const GroupEdit& iEdit, const GroupTextViews* iCurrent, std::vector<InputFault>& oRefusals) {
  const auto refuse = [&oRefusals](std::size_t iLine, std::string_view iColumn, std::string iText) {
    oRefusals.push_back({.Line = iLine, .Attribute = std::string(iColumn), .Text = std::move(iText)});
  };
  bool applies = true;
  // Goes on past a refusal, so that one edit reports each of its attributes at fault.
  for (std::size_t n = 0; n < kAttributeCount; ++n) {
    const AttributeEdit& word = iEdit.Attributes[n];
    // With no group in the block every attribute counts as absent: an expected old text is then a
    // conflict, an expected absence is met.
    const std::optional<std::string_view> current = iCurrent != nullptr ? iCurrent->Texts[n] : std::nullopt;
    // The comparison is of exact texts: with Old "0.5", a current "0.50" is a conflict, and so is
    // an absent attribute.
    if (word.Expected == AttributeEdit::Before::Text && current != word.Old) {
      refuse(word.Line, "old",
             "a conflict: " + AttributeName(iEdit.Group, n) + " is " +
                 (current ? Quoted(*current) : std::string("absent")) + " in the document, not " + Quoted(word.Old));
      applies = false;
    } else if (word.Expected == AttributeEdit::Before::Absent && current) {
      refuse(word.Line, "old",
             "a conflict: " + AttributeName(iEdit.Group, n) + " is " + Quoted(*current) +
                 " in the document already, where the row adds it");
      applies = false;
    } else if (word.Type == AttributeEdit::Kind::Give && current && n == static_cast<std::size_t>(Attribute::Color) &&
               IsSpreadsheetNumberOf(word.Text, *current)) {
      refuse(word.Line, kAttributeNames[n],
             Quoted(word.Text) + " looks like " + std::string(*current) +
                 " read as a number by a spreadsheet; format the column as text, or use .xlsx");
      applies = false;
    }
  }
  return applies;
}

}  // namespace

GroupTexts GivenTexts(const GroupEdit& iEdit) {
  GroupTexts texts;
  for (std::size_t n = 0; n < kAttributeCount; ++n) {
    // Drop and Keep both leave the attribute absent, as a new group has nothing to remove or
    // retain.
    if (iEdit.Attributes[n].Type == AttributeEdit::Kind::Give) texts.Texts[n] = iEdit.Attributes[n].Text;
  }
  return texts;
}

bool ApplyGroupEdits(GroupWords& ioWords, std::span<const GroupEdit> iEdits, BlockGroupOctets& ioGroups,
                     std::vector<InputFault>* oRefusals) {
  bool changed = false;
  std::vector<std::uint8_t> octets;
  for (const GroupEdit& edit : iEdits) {
    const auto group = static_cast<std::size_t>(edit.Group);
    const bool present = ioGroups.Has(group);
    // One attribute with an expectation is enough to mark the whole edit as a table of changes.
    const bool ofChanges =
        std::any_of(edit.Attributes.begin(), edit.Attributes.end(),
                    [](const AttributeEdit& iAttribute) { return iAttribute.Expected != AttributeEdit::Before::Any; });
    GroupTexts texts;
    if (present) {
      const GroupTextViews& current = ioWords.Saved(edit.Group, ioGroups.OctetsOf(group));
      if (oRefusals != nullptr && !Applies(edit, &current, *oRefusals)) continue;
      // Copied because the views last only until the next call of Saved, which LoadFault may make
      // for a Width.
      texts = OwnedTexts(current);
      for (std::size_t n = 0; n < kAttributeCount; ++n) {
        const AttributeEdit& word = edit.Attributes[n];
        if (word.Type == AttributeEdit::Kind::Drop) texts.Texts[n].reset();
        if (word.Type == AttributeEdit::Kind::Give) texts.Texts[n] = word.Text;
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
    // Different texts can give the same octets, as two widths do when the same line width is
    // nearest to both.
    if (present && std::ranges::equal(ioGroups.OctetsOf(group), octets)) continue;
    ioGroups.Define(group, octets);
    changed = true;
  }
  return changed;
}

}  // namespace TavexGps
