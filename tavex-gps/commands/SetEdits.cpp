/*
 * Turns assignments into one edit per group and joins those edits to id patterns. ReadAssignments
 * goes over its input twice: first for mistakes visible in a name or value, then through the load
 * path, group by group. SetEdits gives every pattern the same edits, with each row at its
 * pattern's index.
 */
#include "commands/SetEdits.h"

#include <array>

#include "KELTavexNames.h"
#include "io/Messages.h"

namespace TavexGps {

std::optional<AssignmentFault> ReadAssignments(std::span<const Assignment> iAssignments, GroupWords& ioWords,
                                               std::vector<GroupEdit>& oEdits) {
  oEdits.clear();
  // Which assignment gave each attribute of each group, for a value the load path refuses.
  std::array<std::array<std::size_t, kAttributeCount>, KELGroupNames.size()> givenBy{};
  for (std::size_t index = 0; index < iAssignments.size(); ++index) {
    const auto fail = [index](std::string iWhat) { return AssignmentFault{index, true, std::move(iWhat)}; };
    const std::string_view name = iAssignments[index].Name;
    const std::string_view value = iAssignments[index].Value;
    const std::size_t dot = name.find('.');
    if (dot == std::string_view::npos) return fail("not GROUP.ATTRIBUTE=VALUE");
    const std::optional<KELGroup> group = KELFindGroup(name.substr(0, dot));
    if (!group) return fail("no such group; the groups are " + NameList(KELGroupNames, " and "));
    const std::optional<Attribute> word = FindAttribute(name.substr(dot + 1));
    if (!word) return fail("no such attribute; the attributes are " + NameList(kAttributeNames, " and "));
    if (value.empty()) return fail("no value: give a text, or - to drop the attribute");
    // A group named before gets its existing edit, so the edits stand in the order their groups
    // were first named. The pointer is looked up anew for each assignment, since emplace_back may
    // move the edits.
    GroupEdit* edit = nullptr;
    for (GroupEdit& made : oEdits) {
      if (made.Group == *group) edit = &made;
    }
    if (edit == nullptr) edit = &oEdits.emplace_back(GroupEdit{*group, {}});
    AttributeEdit& target = edit->Attributes[static_cast<std::size_t>(*word)];
    // Keep marks an attribute that no assignment has touched; a second assignment is refused even
    // when it repeats the same value.
    if (target.Type != AttributeEdit::Kind::Keep) return fail("given twice");
    std::string text(value);
    ReadAttributeEdit(*word, text, true, target);
    givenBy[static_cast<std::size_t>(*group)][static_cast<std::size_t>(*word)] = index;
  }
  std::vector<std::uint8_t> octets;
  // This waits until every assignment is read, because the load path is given all the texts of a
  // group together.
  for (const GroupEdit& edit : oEdits) {
    if (std::optional<InputFault> error = ioWords.LoadFault(edit.Group, GivenTexts(edit), octets)) {
      const auto attribute = static_cast<std::size_t>(*FindAttribute(error->Attribute));
      // The load path names an attribute, not an argument; givenBy leads back to the assignment
      // that set it, so the caller can point at it.
      return AssignmentFault{givenBy[static_cast<std::size_t>(edit.Group)][attribute], false, std::move(error->Text)};
    }
  }
  return std::nullopt;
}

ApplyEdits SetEdits(std::span<const std::string> iPatterns, const std::vector<GroupEdit>& iEdits,
                    ListedObjects& ioListed, ObjectEdits& oRows) {
  // The number passed with a pattern counts from 1 while the rows count from 0: the first pattern
  // is added with 1 and has row 0.
  for (std::size_t n = 0; n < iPatterns.size(); ++n) ioListed.Add(iPatterns[n], n + 1);
  ioListed.Finish();
  ioListed.MatchIdsByPattern();
  for (std::size_t n = 0; n < iPatterns.size(); ++n) oRows.Editing(n) = iEdits;
  oRows.Finish();
  return {.Listed = ioListed, .Rows = &oRows, .IntoElements = false, .AllOrNothing = true};
}

}  // namespace TavexGps
