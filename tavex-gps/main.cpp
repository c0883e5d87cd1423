#include <CLI/CLI.hpp>

#include <functional>
#include <iostream>

#include "Commands.h"
#include "ExitStatus.h"
#include "Messages.h"
#include "PieceRunner.h"

namespace {

using TavexGps::CommandOptions;

constexpr const char* kDescription =
    "tavex-gps: the graphic-property plug-in driven as a CAD host drives it. It turns property listings\n"
    "(\"object <id>\" lines, each followed by group lines such as \"VPMesh 84 01 ff 00 00\") into the\n"
    "plug-in's XML blocks of a Tavex document and back.";

constexpr const char* kExamples =
    "Examples:\n"
    "  tavex-gps save objects.txt > model.tavex.xml\n"
    "  tavex-gps load model.tavex.xml\n"
    "  tavex-gps save objects.txt | tavex-gps load\n"
    "\n"
    "Exit status: 0 success, 1 bad input, 2 wrong usage.";

struct Command {
  const char* Name;
  const char* Summary;
  const char* Example;
  bool ReadsInput;
  bool UsesPlugin;
  const char* ChunkSize;  // for the help of a command that takes --jobs and --chunk-size, else null
  int (*Run)(const CommandOptions&);
};

constexpr Command kCommands[] = {
    {"decode", "Decodes each group of a property listing into its record fields.", "tavex-gps decode objects.txt", true,
     false, "128 KiB", TavexGps::RunDecode},
    {"widths", "Prints the host's line width in millimetres for each thickness number 0 to 63.", "tavex-gps widths",
     false, true, nullptr, TavexGps::RunWidths},
    {"save", "Saves the objects of a property listing as a Tavex document through the plug-in.",
     "tavex-gps save objects.txt > model.tavex.xml", true, true, "256 KiB", TavexGps::RunSave},
    {"load", "Loads the graphic-property blocks of an XML document through the plug-in, as a listing.",
     "tavex-gps load model.tavex.xml", true, true, "512 KiB", TavexGps::RunLoad},
};

// A count of bytes, digits only and not 0.
const CLI::Validator kWholeNumberFromOne(
    [](const std::string& iText) {
      const bool digits = !iText.empty() && iText.find_first_not_of("0123456789") == std::string::npos;
      return digits && iText.find_first_not_of('0') != std::string::npos ? std::string()
                                                                          : "must be a whole number, 1 or more";
    },
    "");

// A command-line mistake: said in one line, with a pointer to the help.
int UsageError(const std::string& iMessage) {
  TavexGps::ReportError(iMessage + " (see tavex-gps --help)");
  return TavexGps::kExitUsage;
}

}  // namespace

int main(int argc, char** argv) {
  CLI::App app(kDescription, "tavex-gps");
  app.set_version_flag("--version", "tavex-gps " TAVEX_GPS_VERSION);
  app.require_subcommand(1);
  app.footer(kExamples);
  app.get_formatter()->column_width(24);
  app.get_formatter()->label("SUBCOMMAND", "COMMAND");

  // The program's options may stand before the command or after it.
  CommandOptions options;
  options.Jobs = TavexGps::AvailableProcessors();
  const auto addPluginOption = [&options](CLI::App& ioApp) {
    ioApp
        .add_option("--plugin", options.PluginPath, "The plug-in library to load (default: ../lib/ beside the program)")
        ->type_name("PATH");
  };
  const auto addQuietOption = [&options](CLI::App& ioApp) {
    ioApp.add_flag("-q,--quiet", options.Quiet, "No progress line on a terminal during long runs");
  };
  addPluginOption(app);
  addQuietOption(app);

  const Command* chosen = nullptr;
  for (const Command& command : kCommands) {
    CLI::App* sub = app.add_subcommand(command.Name, command.Summary);
    sub->group("Commands");
    sub->footer(std::string("Example:\n  ") + command.Example);
    if (command.UsesPlugin) addPluginOption(*sub);
    if (command.ChunkSize != nullptr) {
      sub->add_option("-j,--jobs", options.Jobs,
                      "Jobs that share the work, 1 to 1024; the output is the same for any number (default: one per "
                      "processor)")
          ->type_name("N")
          ->check(CLI::Range(1u, 1024u).description(""));
      sub->add_option("--chunk-size", options.ChunkSize,
                      std::string("Bytes of input a job takes at a time, 1 or more (default: ") + command.ChunkSize + ")")
          ->type_name("BYTES")
          ->check(kWholeNumberFromOne);
    }
    if (command.ReadsInput) {
      addQuietOption(*sub);
      sub->add_option("FILE", options.InputPath, "The input; - or none reads standard input")->type_name("");
    }
    sub->callback([&chosen, &command] { chosen = &command; });
  }

  try {
    app.parse(argc, argv);
  } catch (const CLI::CallForHelp& e) {
    return app.exit(e);
  } catch (const CLI::CallForAllHelp& e) {
    return app.exit(e);
  } catch (const CLI::CallForVersion& e) {
    return app.exit(e);
  } catch (const CLI::RequiredError& e) {
    if (!app.get_subcommands().empty()) return UsageError(e.what());
    const std::vector<std::string> unknown = app.remaining();
    if (!unknown.empty())
      return UsageError("unknown command " + unknown.front() + ": the commands are decode, widths, save and load");
    return UsageError("a command is needed: decode, widths, save or load");
  } catch (const CLI::ParseError& e) {
    return UsageError(e.what());
  }
  return chosen != nullptr ? chosen->Run(options) : TavexGps::kExitUsage;
}
