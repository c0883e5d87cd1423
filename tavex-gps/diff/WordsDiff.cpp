/*
 * Writes the differences between two forms of an object as table rows, one attribute to a row.
 * Both forms are first sorted into arrays indexed by group, so that groups pair up whatever their
 * order in the forms; each pair is then turned into texts by the same GroupWords, and the texts
 * are compared attribute by attribute.
 */
#include "diff/WordsDiff.h"

#include <array>
#include <cstddef>
#include <optional>
#include <span>

#include "KELTavexNames.h"
#include "diff/BlockGroups.h"
#include "io/Utf8.h"
#include "listing/CsvWriter.h"

namespace TavexGps {
namespace {

// Each group's octets in a form, by group.
std::array<std::optional<std::span<const std::uint8_t>>, KELGroupNames.size()> GroupsOf(std::string_view iForm) {
  std::array<std::optional<std::span<const std::uint8_t>>, KELGroupNames.size()> groups;
  if (iForm.empty()) return groups;
  const FormGroups form(iForm);
  for (const PrintedGroup& group : form.View()) {
    // A group whose name KELFindGroup does not know is left out, and so gives no rows.
    if (const std::optional<KELGroup> found = KELFindGroup(group.Name))
      groups[static_cast<std::size_t>(*found)] = group.Octets;
  }
  return groups;
}

}  // namespace

void AppendWordsDiffHeader(std::string& oText, const TableForm& iForm, bool iMark) {
  constexpr std::array<std::string_view, 6> kColumns = {"change", "id", "group", "attribute", "old", "new"};
  if (iMark) oText.append(kUtf8ByteOrderMark);
  AppendFormRow(oText, iForm, kColumns);
}

void AppendWordsDiff(std::string& oText, const TableForm& iForm, std::string_view iId, std::string_view iOldForm,
                     std::string_view iNewForm, GroupWords& ioWords) {
  const auto oldGroups = GroupsOf(iOldForm);
  const auto newGroups = GroupsOf(iNewForm);
  for (std::size_t group = 0; group < KELGroupNames.size(); ++group) {
    if (!oldGroups[group] && !newGroups[group]) continue;
    const auto kind = static_cast<KELGroup>(group);
    // Saved keeps its texts only until its next call.
    const GroupTexts oldTexts = oldGroups[group] ? OwnedTexts(ioWords.Saved(kind, *oldGroups[group])) : GroupTexts();
    // The new side can stay as views, since Saved is not called again until this group's rows are
    // written.
    const GroupTextViews& newTexts = newGroups[group] ? ioWords.Saved(kind, *newGroups[group]) : GroupTextViews();
    for (std::size_t word = 0; word < kAttributeCount; ++word) {
      const std::optional<std::string>& before = oldTexts.Texts[word];
      const std::optional<std::string_view>& after = newTexts.Texts[word];
      // An absent attribute differs from one with an empty text: with before absent and after "",
      // the row says "added" though both cells are empty. Two absent ones are equal and give no
      // row.
      if (before == after) continue;
      const std::array<std::string_view, 6> fields = {before && after ? "changed"
                                                      : after         ? "added"
                                                                      : "removed",
                                                      iId,
                                                      KELGroupNameViews[group],
                                                      kAttributeNames[word],
                                                      before ? std::string_view(*before) : std::string_view(),
                                                      after ? *after : std::string_view()};
      AppendFormRow(oText, iForm, fields);
    }
  }
}

}  // namespace TavexGps
