/*
 * Runs a set of attribute edits on the objects whose ids match the patterns. The run has to be
 * started before the arguments are read, because checking their values needs the plug-in of its
 * host. ReadArguments splits each argument and leaves names and values to ReadAssignments;
 * SetEdits then joins the resulting edits to the patterns, and the document is written from that.
 */
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "commands/ApplyEdits.h"
#include "commands/CommandSetup.h"
#include "commands/Commands.h"
#include "commands/ExitStatus.h"
#include "commands/SetEdits.h"
#include "io/FileReplacement.h"
#include "io/Messages.h"
#include "listing/ListedObjects.h"
#include "words/GroupEdits.h"
#include "words/GroupWords.h"

namespace TavexGps {

namespace {

// The edits that GROUP.ATTRIBUTE=VALUE arguments make; empty, once the mistake is reported, when
// an argument is wrong.
std::optional<std::vector<GroupEdit>> ReadArguments(const std::vector<std::string>& iArguments, GroupWords& ioWords) {
  std::vector<Assignment> assignments;
  for (const std::string& argument : iArguments) {
    // The view is of the element in iArguments, so the names and values cut from it stay valid
    // after this round of the loop.
    const std::string_view text = argument;
    // The first equals sign splits, so a value may contain more of them: "G.A=x=y" gives the name
    // "G.A" and the value "x=y".
    const std::size_t equals = text.find('=');
    if (equals == std::string_view::npos) {
      ReportError(Quoted(argument) + ": not GROUP.ATTRIBUTE=VALUE (see tavex-gps set --help)");
      return std::nullopt;
    }
    assignments.push_back({text.substr(0, equals), text.substr(equals + 1)});
  }
  std::vector<GroupEdit> edits;
  if (const std::optional<AssignmentFault> fault = ReadAssignments(assignments, ioWords, edits)) {
    if (fault->Written) {
      ReportError(Quoted(iArguments[fault->Index]) + ": " + fault->What + " (see tavex-gps set --help)");
    } else {
      ReportError(std::string(assignments[fault->Index].Name) + ": " + fault->What);
    }
    return std::nullopt;
  }
  return edits;
}

}  // namespace

int RunSet(const CommandOptions& iOptions) {
  // Declared before run, which is given its address, so that it is destroyed after run.
  FileReplacement replacement;
  if (!BeginReplacement(iOptions, replacement)) return kExitBadInput;
  CommandRun run(iOptions, {.Input = true, .Plugin = true, .Replacing = &replacement});
  if (!run.Started()) return run.StartStatus();
  GroupWords words(run.Host().Plugin());
  const std::optional<std::vector<GroupEdit>> edits = ReadArguments(iOptions.Assignments, words);
  if (!edits) return kExitUsage;

  // The patterns are the objects; every id that matches one takes its edits.
  ListedObjects listed(run.Host().Plugin());
  // applied keeps a pointer to these rows, so they must outlive the writing below.
  ObjectEdits rows;
  ApplyEdits applied = SetEdits(iOptions.IdPatterns, *edits, listed, rows);
  applied.SaysChanged = !iOptions.Quiet;
  const bool toFile = iOptions.InPlace || !iOptions.OutputPath.empty();
  const AppliedDocument written = WriteAppliedDocument(iOptions, run, applied, toFile ? &replacement : nullptr);
  return FinishApplied(run, written, [](const ListedObjects::ObjectLine& iPattern) {
    return "no object's id matches " + IdInMessage(iPattern.Id);
  });
}

}  // namespace TavexGps
