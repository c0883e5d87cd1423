/*
 * Turns edits of a group's texts into new octets by way of GroupWords: saved octets give texts,
 * the edit changes them, and Loaded makes octets again.
 */
#include "words/GroupEdits.h"

#include <cstddef>

namespace TavexGps {

GroupTexts GivenTexts(const GroupEdit& iEdit) {
  GroupTexts texts;
  for (std::size_t n = 0; n < kWordCount; ++n) {
    if (iEdit.Words[n].Type == WordEdit::Kind::Give) texts.Texts[n] = iEdit.Words[n].Text;
  }
  return texts;
}

bool ApplyGroupEdits(GroupWords& ioWords, std::span<const GroupEdit> iEdits, BlockGroupOctets& ioGroups) {
  bool changed = false;
  std::vector<std::uint8_t> octets;
  for (const GroupEdit& edit : iEdits) {
    std::optional<std::vector<std::uint8_t>>& group = ioGroups[static_cast<std::size_t>(edit.Group)];
    GroupTexts texts;
    if (group) {
      const GroupTextViews& current = ioWords.Saved(edit.Group, *group);
      texts = OwnedTexts(current);
      for (std::size_t n = 0; n < kWordCount; ++n) {
        const WordEdit& word = edit.Words[n];
        if (word.Type == WordEdit::Kind::Drop) texts.Texts[n].reset();
        if (word.Type == WordEdit::Kind::Give) texts.Texts[n] = word.Text;
      }
      // Compared before Loaded runs, since its own use of Saved can overwrite the texts that
      // current refers to.
      if (ViewsOf(texts) == current) continue;
    } else {
      // Keep and Drop alike give no text here, as there is nothing to keep or drop.
      texts = GivenTexts(edit);
    }
    if (ioWords.Loaded(edit.Group, texts, octets)) continue;
    if (group && *group == octets) continue;
    group = octets;
    changed = true;
  }
  return changed;
}

}  // namespace TavexGps
