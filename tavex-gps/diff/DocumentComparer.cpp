/*
 * Pairs the objects of two documents and reports what changed, was added or was removed. AddNew
 * and AddOld may be called in turns: an object waits in its store until its partner comes, and
 * pairs found equal are dropped. Changed objects are printed in the new document's order, so one
 * may wait in New behind others not yet decided. Finish must come last: it settles whatever still
 * waits, then lists the old objects left without a partner.
 */
#include "diff/DocumentComparer.h"

#include <charconv>

#include "diff/BlockGroups.h"
#include "diff/WordsDiff.h"
#include "io/Messages.h"
#include "io/WrittenNumber.h"
#include "listing/ObjectPrinter.h"
#include "listing/PackedObjects.h"

namespace TavexGps {

// The leading character cannot occur in XML 1.0 text, so such a key never equals an id from such a
// document. The count runs over blocks without an id only, which pairs the first with the first,
// the second with the second.
std::string DocumentComparer::NumberedKey(std::uint64_t iCount) { return '\x01' + NumberString(iCount); }

std::string_view DocumentComparer::ListedName(std::string_view iKey) {
  if (iKey.empty() || iKey.front() != '\x01') return iKey;
  std::uint64_t count = 0;
  std::from_chars(iKey.data() + 1, iKey.data() + iKey.size(), count);
  // If the old blocks without an id were numbers 2 and 5 in their document, the key with count 2
  // is listed as 5. The view returned borrows Name and lasts until the next such call.
  Name = NumberString(OldNumbers[count - 1]);
  return Name;
}

bool DocumentComparer::AddNew(std::string_view iId, bool iNumbered, std::string_view iBlocks,
                              std::uint32_t iBlockCount) {
  // Declared out here because iId may become a view of it and is used to the end of the method.
  std::string key;
  if (iNumbered) {
    key = NumberedKey(++NewNumbered);
    iId = key;
  }
  if (const auto waiting = New.Find(iId)) {
    New.Extend(*waiting, iBlocks, iBlockCount);
    return true;
  }
  // An object already paired and let go can take no more blocks; false tells the caller that this
  // block was not taken in.
  if (LetGo.MayHold(iId)) return false;
  // Each object is counted once: here when the new document has it, in Finish when only the old
  // one does.
  ++Tally.Objects;
  const auto old = Match == Matching::AsTheyCome ? Old.Find(iId) : std::nullopt;
  if (!old) {
    New.Add(iId, iBlocks, iBlockCount, kWaiting);
    return true;
  }
  const std::string_view oldBlocks = Old.Blocks(*old, Scratch);
  const bool same = Same(iId, oldBlocks, Old.BlockCount(*old), iBlocks, iBlockCount);
  // Must come before Old.Remove, while the old blocks are still there to copy from.
  if (!same) KeepOldForm(iId, oldBlocks);
  Old.Remove(*old);
  LetGo.Add(iId);
  if (same) return true;
  if (New.Empty()) {
    Print(iId, iBlocks, "changed");
    return true;
  }
  // Printed once the objects before it are.
  New.Add(iId, iBlocks, iBlockCount, kChanged);
  // Its comparison is over, so a later block with this id must not be found and added to it; that
  // block meets the LetGo check instead.
  New.Unindex(*New.Find(iId));
  return true;
}

bool DocumentComparer::AddOld(std::string_view iId, bool iNumbered, std::string_view iBlocks,
                              std::uint32_t iBlockCount) {
  std::string key;
  if (iNumbered) {
    // For an old block without an id, iId holds its number in the document as decimal digits; it
    // is kept for ListedName, while the key uses the count.
    std::uint64_t number = 0;
    std::from_chars(iId.data(), iId.data() + iId.size(), number);
    OldNumbers.push_back(number);
    key = NumberedKey(++OldNumbered);
    iId = key;
  }
  if (const auto waiting = Old.Find(iId)) {
    Old.Extend(*waiting, iBlocks, iBlockCount);
    return true;
  }
  if (LetGo.MayHold(iId)) return false;
  const auto waiting = Match == Matching::AsTheyCome ? New.Find(iId) : std::nullopt;
  if (!waiting) {
    Old.Add(iId, iBlocks, iBlockCount, kWaiting);
    return true;
  }
  const bool same = Same(iId, iBlocks, iBlockCount, New.Blocks(*waiting, Scratch), New.BlockCount(*waiting));
  LetGo.Add(iId);
  if (same) {
    New.Remove(*waiting);
  } else {
    KeepOldForm(iId, iBlocks);
    New.Unindex(*waiting);
    New.SetMark(*waiting, kChanged);
  }
  // Settling this object may have freed the front of New, so whatever changed objects now stand
  // there are printed.
  PrintWaitingFront();
  return true;
}

void DocumentComparer::Finish() {
  // Only a surplus on the new side is refused. A surplus on the old side goes on and is listed as
  // removed.
  if (NewNumbered > OldNumbered) {
    Refused = NewName + " has " + NumberString(NewNumbered) + " blocks without an id, " + OldName + " " +
              NumberString(OldNumbered) +
              ": apply finds such a block by its number in the document, and cannot add one; give their "
              "elements ids";
    return;
  }
  New.ForEach([this](ObjectStore::Handle iObject) {
    const std::string_view id = New.Id(iObject);
    const std::string_view blocks = New.Blocks(iObject, Scratch);
    // Such an object was compared and counted when its partner came; only its printing was put
    // off.
    if (New.MarkOf(iObject) == kChanged) {
      Print(id, blocks, "changed");
      return;
    }
    const auto old = Old.Find(id);
    if (!old) {
      ++Tally.Added;
      WarnOfSeveralBlocks(id, 0, New.BlockCount(iObject));
      Print(id, blocks, "added");
      return;
    }
    // A second buffer, because blocks may still be a view into Scratch.
    const std::string_view oldBlocks = Old.Blocks(*old, OtherScratch);
    const bool same = Same(id, oldBlocks, Old.BlockCount(*old), blocks, New.BlockCount(iObject));
    if (!same) KeepOldForm(id, oldBlocks);
    // The mark keeps the object out of the removed ones below, which are whatever in Old has not
    // been matched.
    Old.Unindex(*old);
    Old.SetMark(*old, kMatched);
    if (!same) Print(id, blocks, "changed");
  });
  Old.ForEach([this](ObjectStore::Handle iObject) {
    if (Old.MarkOf(iObject) == kMatched) return;
    ++Tally.Objects;
    ++Tally.Removed;
    const std::string_view key = Old.Id(iObject);
    const std::string_view id = ListedName(key);
    if (Words != nullptr) {
      AppendWordsDiff(Text, *Form, id, LastBlockForm(Old.Blocks(iObject, Scratch)), {}, *Words);
    } else if (!AppendDifference(id, {}, "removed")) {
      WarnOfPrintedId(OldName, id);
    }
    FlushIfFull();
  });
}

// Compares all blocks with their framing, so a difference in an earlier block counts although only
// the last is listed. It also counts and warns, so it must be called once per pair.
bool DocumentComparer::Same(std::string_view iId, std::string_view iOldBlocks, std::uint32_t iOldBlockCount,
                            std::string_view iNewBlocks, std::uint32_t iNewBlockCount) {
  if (iOldBlocks == iNewBlocks) return true;
  ++Tally.Changed;
  WarnOfSeveralBlocks(iId, iOldBlockCount, iNewBlockCount);
  return false;
}

namespace {

std::string Blocks(std::uint32_t iCount) { return NumberString(iCount) + (iCount == 1 ? " block" : " blocks"); }

}  // namespace

void DocumentComparer::WarnOfSeveralBlocks(std::string_view iId, std::uint32_t iOldBlockCount,
                                           std::uint32_t iNewBlockCount) {
  if (iOldBlockCount <= 1 && iNewBlockCount <= 1) return;
  Warn([&] {
    return "the object " + QuotedId(iId) + " has " + Blocks(iOldBlockCount) + " in " + OldName + " and " +
           Blocks(iNewBlockCount) + " in " + NewName +
           "; it is listed with the last, and apply writes that one set of groups into all its blocks\n";
  });
}

// With A changed, B undecided and C changed in New, A is printed and the loop stops at B; C
// follows once B is settled.
void DocumentComparer::PrintWaitingFront() {
  for (auto first = New.First(); first && New.MarkOf(*first) == kChanged; first = New.First()) {
    Print(New.Id(*first), New.Blocks(*first, Scratch), "changed");
    New.Remove(*first);
  }
}

void DocumentComparer::KeepOldForm(std::string_view iId, std::string_view iOldBlocks) {
  // A copy is kept because the old blocks may be removed from their store before the object's turn
  // to print. Only the listing in words shows old values, so other formats keep nothing.
  if (Words != nullptr) OldForms[std::string(iId)] = LastBlockForm(iOldBlocks);
}

void DocumentComparer::Print(std::string_view iId, std::string_view iNewBlocks, std::string_view iRemark) {
  if (Words != nullptr) {
    // An added object has no old form.
    const auto old = OldForms.find(std::string(iId));
    AppendWordsDiff(Text, *Form, ListedName(iId),
                    old != OldForms.end() ? std::string_view(old->second) : std::string_view(),
                    LastBlockForm(iNewBlocks), *Words);
    // Erased only after the call above, which reads the form through a view.
    if (old != OldForms.end()) OldForms.erase(old);
    FlushIfFull();
    return;
  }
  // Translated only for printing: OldForms and the stores go by the key.
  iId = ListedName(iId);
  if (!AppendDifference(iId, LastBlockForm(iNewBlocks), iRemark)) WarnOfPrintedId(NewName, iId);
  FlushIfFull();
}

bool DocumentComparer::AppendDifference(std::string_view iId, std::string_view iForm, std::string_view iRemark) {
  if (Format == OutputFormat::Packed) {
    AppendPackedDifference(Text, iRemark, iId, iForm);
    return true;
  }
  const FormGroups groups(iForm);
  return AppendRemarkedObject(Format, Text, iId, groups.View(), iRemark);
}

void DocumentComparer::WarnOfPrintedId(const std::string& iDocument, std::string_view iId) {
  Warn([&] { return iDocument + ": " + ChangedIdWarning(iId) + "\n"; });
}

// Takes a function so that the line is built only if it is kept; once kWarningsShown lines are
// held, further ones are merely counted.
void DocumentComparer::Warn(const std::function<std::string()>& iLine) {
  if (WarningsKept == kWarningsShown) {
    ++WarningsLeftOut;
    return;
  }
  Said.append(iLine());
  ++WarningsKept;
}

}  // namespace TavexGps
