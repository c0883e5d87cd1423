/*
 * Detects a start in which the program is alone on its console with no argument or just a readable
 * file, and answers it with advice instead of a command. StartedFromExplorer makes that decision;
 * ExplainHowToRun picks its example by the file's first bytes and waits for Enter.
 */
#include "ExplorerStart.h"

#include <unistd.h>

#include <cstdio>
#include <optional>

#include "commands/ExitStatus.h"
#include "io/HostSystem.h"
#include "io/Utf8.h"

namespace TavexGps {

namespace {

// The first bytes of the file at iPath; nothing when it cannot be read (a directory, say).
std::optional<std::string> FirstBytes(const std::string& iPath) {
  const int descriptor = OpenForReading(iPath);
  if (descriptor < 0) return std::nullopt;
  std::string start(256, '\0');
  const std::ptrdiff_t read = ReadSome(descriptor, start.data(), start.size());
  ::close(descriptor);
  // An empty file reads 0 bytes and yields an empty string, so it still counts as readable.
  if (read < 0) return std::nullopt;
  start.resize(static_cast<std::size_t>(read));
  return start;
}

// Whether iStart opens a tag, past blanks and a byte order mark: a document, not a listing.
bool StartsDocument(std::string iStart) {
  // The mark goes first because the search for a non-blank would stop at it. An empty or all-blank
  // start finds npos and counts as a listing.
  if (iStart.starts_with(kUtf8ByteOrderMark)) iStart.erase(0, kUtf8ByteOrderMark.size());
  const std::size_t first = iStart.find_first_not_of(" \t\r\n");
  return first != std::string::npos && iStart[first] == '<';
}

void Show(const std::string& iText) {
  for (std::size_t at = 0; at < iText.size();) {
    // A write may take only part of the text, so the next one starts where it stopped; giving up
    // at 0 keeps the loop from running forever.
    const std::ptrdiff_t written = WriteSome(2, iText.data() + at, iText.size() - at);
    if (written <= 0) return;
    at += static_cast<std::size_t>(written);
  }
}

}  // namespace

bool StartedFromExplorer(const std::vector<std::string>& iArguments) {
  // Element 0 is the program itself, so a size of 2 means one argument.
  if (!AloneOnItsConsole() || iArguments.size() > 2) return false;
  return iArguments.size() == 1 || FirstBytes(iArguments[1]).has_value();
}

int ExplainHowToRun(const std::vector<std::string>& iArguments) {
  std::string text =
      "tavex-gps saves, loads, edits and draws the graphic properties of CAD objects in Tavex documents.\n"
      "It is a command-line program: open a command prompt (cmd), go to the folder of your files, and\n"
      "type a command, for example:\n"
      "  tavex-gps load --format csv --bom -o props.csv model.tavex.xml\n";
  if (iArguments.size() == 2) {
    const std::string& file = iArguments[1];
    text += StartsDocument(FirstBytes(file).value_or(std::string()))
                ? "To see what this document holds, as a page for the browser:\n  tavex-gps report -o \"" + file +
                      ".html\" \"" + file + "\"\n"
                : "To see what this listing holds, group by group:\n  tavex-gps decode \"" + file + "\"\n";
  }
  text +=
      "tavex-gps --help lists the commands, and README.txt beside the program shows the everyday work.\n"
      "\n"
      "Press Enter to close this window.\n";
  Show(text);
  // End of input ends the wait too, so a closed standard input cannot hang the program.
  for (int character = std::getchar(); character != EOF && character != '\n';) character = std::getchar();
  return kExitUsage;
}

}  // namespace TavexGps
