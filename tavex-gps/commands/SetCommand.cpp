#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "KELTavexNames.h"
#include "commands/ApplyEdits.h"
#include "commands/CommandSetup.h"
#include "commands/Commands.h"
#include "commands/ExitStatus.h"
#include "io/FileReplacement.h"
#include "io/Messages.h"
#include "io/WrittenNumber.h"
#include "listing/ListedObjects.h"
#include "words/GroupEdits.h"
#include "words/GroupWords.h"
#include "words/ObjectEdits.h"
#include "words/WordChecks.h"

namespace TavexGps {

namespace {

// The edits that GROUP.ATTRIBUTE=VALUE arguments make, one for each group named, in the order
// named; empty, once the mistake is reported, when an argument is wrong.
std::optional<std::vector<GroupEdit>> ReadAssignments(const std::vector<std::string>& iAssignments,
                                                      GroupWords& ioWords) {
  std::vector<GroupEdit> edits;
  for (const std::string& assignment : iAssignments) {
    const std::size_t equals = assignment.find('=');
    const std::size_t dot = assignment.find('.');
    const auto fail = [&assignment](const std::string& iWhat) {
      ReportError(Quoted(assignment) + ": " + iWhat + " (see tavex-gps set --help)");
      return std::nullopt;
    };
    if (equals == std::string::npos || dot == std::string::npos || dot > equals) {
      return fail("not GROUP.ATTRIBUTE=VALUE");
    }
    const std::string_view groupName = std::string_view(assignment).substr(0, dot);
    const std::string_view attribute = std::string_view(assignment).substr(dot + 1, equals - dot - 1);
    const std::string_view value = std::string_view(assignment).substr(equals + 1);
    const std::optional<KELGroup> group = KELFindGroup(groupName);
    if (!group) return fail("no such group; the groups are VPGlobal, VPMesh, VPEdge, VPLine, VPPoint and VPAsm");
    const std::optional<Word> word = FindWord(attribute);
    if (!word) return fail("no such attribute; the attributes are Show, Pick, Color, LineType, Width and Symbol");
    if (value.empty()) return fail("no value: give a text, or - to drop the attribute");
    GroupEdit* edit = nullptr;
    for (GroupEdit& made : edits) {
      if (made.Group == *group) edit = &made;
    }
    if (edit == nullptr) edit = &edits.emplace_back(GroupEdit{*group, {}});
    WordEdit& target = edit->Words[static_cast<std::size_t>(*word)];
    if (target.Type != WordEdit::Kind::Keep) return fail("given twice");
    target.Type = value == "-" ? WordEdit::Kind::Drop : WordEdit::Kind::Give;
    if (target.Type == WordEdit::Kind::Give) {
      target.Text = value;
      TakeSpreadsheetText(*word, target.Text);
    }
  }
  std::vector<std::uint8_t> octets;
  for (const GroupEdit& edit : edits) {
    if (const std::optional<WordsError> error = ioWords.Loaded(edit.Group, GivenTexts(edit), octets)) {
      ReportError(std::string(KELGroupNames[static_cast<std::size_t>(edit.Group)]) + "." +
                  std::string(kWordNames[static_cast<std::size_t>(error->Attribute)]) + ": " + error->What);
      return std::nullopt;
    }
  }
  return edits;
}

}  // namespace

int RunSet(const CommandOptions& iOptions) {
  FileReplacement replacement;
  if (!BeginReplacement(iOptions, replacement)) return kExitBadInput;
  CommandRun run(iOptions, {.Input = true, .Plugin = true});
  if (!run.Started()) return kExitUsage;
  GroupWords words(run.Host().Plugin());
  const std::optional<std::vector<GroupEdit>> edits = ReadAssignments(iOptions.Assignments, words);
  if (!edits) return kExitUsage;

  // The patterns are the objects; every id that matches one takes its edits.
  ListedObjects listed(run.Host().Plugin());
  for (std::size_t n = 0; n < iOptions.IdPatterns.size(); ++n) listed.Add(iOptions.IdPatterns[n], n + 1);
  listed.Finish();
  listed.MatchIdsByPattern();
  ObjectEdits rows;
  for (std::size_t n = 0; n < iOptions.IdPatterns.size(); ++n) rows.Editing(n) = *edits;
  rows.Finish();
  const ApplyEdits applied{.Listed = listed,
                           .Rows = &rows,
                           .IntoElements = false,
                           .NotFound =
                               [](const ListedObjects::ObjectLine& iPattern) {
                                 return "no object's id matches " + std::string(iPattern.Id);
                               },
                           .AllOrNothing = true};
  std::uint64_t changed = 0;
  const int status = WriteAppliedDocument(iOptions, run, applied, replacement, changed);
  if (status == kExitSuccess && !iOptions.Quiet) ReportChanged(changed);
  return status;
}

}  // namespace TavexGps
