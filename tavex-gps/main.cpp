/*
 * Turns the command line into one CommandOptions and runs one command with it. The commands are
 * rows of a constant table: RunCommandLine gives the CLI11 parser a subcommand for each row, with
 * the options the row asks for, all writing into the same options object. Parsing fills that
 * object and notes the chosen row; combinations that the parser lets through, such as two inputs
 * both from standard input, are checked afterwards, and the row's Run is called last. Its result
 * is the exit status, while main reports a lack of memory or a system error and ends with the
 * status of bad input.
 */
#include <CLI/CLI.hpp>

#include <algorithm>
#include <functional>
#include <iostream>
#include <new>
#include <string>
#include <system_error>
#include <vector>

#include "ExplorerStart.h"
#include "commands/Commands.h"
#include "commands/ExitStatus.h"
#include "io/HostSystem.h"
#include "io/Messages.h"

namespace {

using TavexGps::CommandOptions;

constexpr const char* kDescription =
    "tavex-gps: the graphic-property plug-in driven as a CAD host drives it. It turns property listings\n"
    "(\"object <id>\" lines, each followed by group lines such as \"VPMesh 84 01 ff 00 00\") into the\n"
    "plug-in's XML blocks of a Tavex document and back, and shows and edits the properties in words\n"
    "(Show, Pick, Color, LineType, Width, Symbol) as a CSV table for a spreadsheet.";

#ifdef _WIN32
// As cmd and PowerShell both run them: one command a line (cmd has no ";"), "..." (cmd passes '...'
// on as it stands) and -o instead of ">" (Windows PowerShell 5.1 re-encodes what ">" writes).
constexpr const char* kExamples =
    "Examples (in cmd or PowerShell):\n"
    "  tavex-gps save -o model.tavex.xml objects.txt\n"
    "  tavex-gps load model.tavex.xml\n"
    "  tavex-gps load --format csv --bom -o props.csv model.tavex.xml\n"
    "  tavex-gps apply -i model.tavex.xml props.csv\n"
    "  tavex-gps set -i model.tavex.xml --id \"wall-*\" VPMesh.Color=ff0000 VPLine.Width=0.5\n"
    "  tavex-gps report -o model.html model.tavex.xml\n"
    "  tavex-gps diff -o changes.txt old.tavex.xml new.tavex.xml\n"
    "  tavex-gps apply -i copy.tavex.xml changes.txt\n"
    "\n"
    "Exit status: 0 success, 1 bad input, 2 wrong usage, 3 for diff --exit-code when the documents differ.";
// The command table uses these example constants under the same names on every system, so one
// added or renamed in this branch needs its twin in the other.
constexpr const char* kSaveExample = "tavex-gps save -o model.tavex.xml objects.txt";
constexpr const char* kSetExample =
    "tavex-gps set -i model.tavex.xml --id \"wall-*\" VPMesh.Color=ff0000 VPLine.Width=0.5 VPGlobal.Show=false";
// The second line brings its own two spaces, because the footer built in RunCommandLine indents
// the first line of an example alone.
constexpr const char* kDiffExample =
    "tavex-gps diff -o changes.txt old.tavex.xml new.tavex.xml\n  tavex-gps apply -i copy.tavex.xml changes.txt";
constexpr const char* kReportExample = "tavex-gps report -o model.html model.tavex.xml";
#else
// For POSIX shells: the single quotes keep the shell from expanding wall-* to file names before
// the program sees the pattern.
constexpr const char* kExamples =
    "Examples:\n"
    "  tavex-gps save objects.txt > model.tavex.xml\n"
    "  tavex-gps load model.tavex.xml\n"
    "  tavex-gps save objects.txt | tavex-gps load\n"
    "  tavex-gps load model.tavex.xml > props.txt; tavex-gps apply model.tavex.xml props.txt > edited.xml\n"
    "  tavex-gps load --format csv --bom model.tavex.xml > props.csv; tavex-gps apply -i model.tavex.xml props.csv\n"
    "  tavex-gps set -i model.tavex.xml --id 'wall-*' VPMesh.Color=ff0000 VPLine.Width=0.5\n"
    "  tavex-gps report model.tavex.xml > model.html\n"
    "  tavex-gps diff old.tavex.xml new.tavex.xml | tavex-gps apply --in-place copy.tavex.xml -\n"
    "\n"
    "Exit status: 0 success, 1 bad input, 2 wrong usage, 3 for diff --exit-code when the documents differ.";
constexpr const char* kSaveExample = "tavex-gps save objects.txt > model.tavex.xml";
constexpr const char* kSetExample =
    "tavex-gps set -i model.tavex.xml --id 'wall-*' VPMesh.Color=ff0000 VPLine.Width=0.5 VPGlobal.Show=false";
constexpr const char* kDiffExample =
    "tavex-gps diff old.tavex.xml new.tavex.xml | tavex-gps apply --in-place copy.tavex.xml -";
constexpr const char* kReportExample = "tavex-gps report model.tavex.xml > model.html";
#endif

// One command as data, from which RunCommandLine builds the subcommand, its options and its help.
// The rows of kCommands fill the fields by position and three neighbouring ones are bools, so
// fields swapped here would still compile, with the wrong meaning.
struct Command {
  const char* Name;
  const char* Summary;
  const char* Example;
  // What the command reads: nothing, one FILE, a DOCUMENT and a LISTING, a DOCUMENT and what to set in it,
  // or an OLD and a NEW document.
  enum class Inputs { None, File, DocumentAndListing, DocumentAndAssignments, TwoDocuments } Reads;
  // Decides whether --plugin is also taken after the command's name; before the name it is
  // accepted whatever the command.
  bool UsesPlugin;
  bool PrintsObjects;     // takes --format
  bool PrintsWords;       // takes --format csv and xlsx, the properties in words, and --bom
  const char* ChunkSize;  // for the help of a command that takes --jobs and --chunk-size, else null
  // What only some commands take beyond those: -i (apply, set), --exit-code (diff), --limit (report).
  enum Extra : unsigned { kNoExtra = 0, kInPlace = 1, kExitCode = 2, kLimit = 4 };
  // Extra values joined as bits, so that one command could take several: 5 would mean both -i and
  // --limit.
  unsigned Extras;
  int (*Run)(const CommandOptions&);
};

// Messages name the commands in the order of the rows. The table has static storage, so a pointer
// to a row stays valid through the parse and the run. The chunk sizes are help text alone:
// changing one here changes what the help says, not what a job takes.
constexpr Command kCommands[] = {
    {"decode", "Decodes each group of a property listing into its record fields.", "tavex-gps decode objects.txt",
     Command::Inputs::File, false, true, false, "128 KiB", Command::kNoExtra, TavexGps::RunDecode},
    {"widths", "Prints the host's line width in millimetres for each thickness number 0 to 63.", "tavex-gps widths",
     Command::Inputs::None, true, false, false, nullptr, Command::kNoExtra, TavexGps::RunWidths},
    {"save", "Saves the objects of a property listing as a Tavex document through the plug-in.", kSaveExample,
     Command::Inputs::File, true, false, false, "256 KiB", Command::kNoExtra, TavexGps::RunSave},
    {"load", "Loads the graphic-property blocks of an XML document through the plug-in, as a listing.",
     "tavex-gps load model.tavex.xml", Command::Inputs::File, true, true, true, "512 KiB", Command::kNoExtra,
     TavexGps::RunLoad},
    {"apply",
     "Writes an XML document as it is, but with the graphic-property blocks of the objects of a listing, or of a "
     "table in words (load's or diff's --format csv), saved anew.",
     "tavex-gps apply --in-place model.tavex.xml props.csv", Command::Inputs::DocumentAndListing, true, false, false,
     "512 KiB", Command::kInPlace, TavexGps::RunApply},
    {"set",
     "Writes an XML document as it is, but with the given attributes of the objects whose ids match a pattern set "
     "anew.",
     kSetExample, Command::Inputs::DocumentAndAssignments, true, false, false, "512 KiB", Command::kInPlace,
     TavexGps::RunSet},
    {"diff", "Lists the objects whose graphic properties differ between two XML documents, as apply takes them.",
     kDiffExample, Command::Inputs::TwoDocuments, true, true, true, "256 KiB", Command::kExitCode, TavexGps::RunDiff},
    {"report", "Draws the graphic properties of an XML document's blocks as one self-contained HTML page.",
     kReportExample, Command::Inputs::File, true, false, false, "512 KiB", Command::kLimit, TavexGps::RunReport},
};

// A count given in digits alone, since a conversion alone would take "-1" for the largest count;
// 0 too unless iFromOne.
CLI::Validator CountValidator(bool iFromOne) {
  // CLI11 reads an empty string from a validator as acceptance and other text as the complaint.
  // The empty description keeps the validator from adding words of its own to the help.
  return CLI::Validator(
      [iFromOne](const std::string& iText) {
        // Empty text is ruled out separately, since the search for a character that is no digit
        // finds none in it and would let it pass.
        const bool digits = !iText.empty() && iText.find_first_not_of("0123456789") == std::string::npos;
        if (!iFromOne) return digits ? std::string() : "a number from 0 up is needed, not " + iText;
        // Looks for a digit other than 0 instead of converting, so a number of any length can be
        // judged: "010" passes, "0" and "000" do not. An upper bound is left to the conversion
        // into the option's type.
        return digits && iText.find_first_not_of('0') != std::string::npos
                   ? std::string()
                   : std::string("must be a whole number, 1 or more");
      },
      "");
}

// The commands' names, as a message lists them.
std::string CommandNames(std::string_view iLastSeparator) {
  std::vector<std::string_view> names;
  for (const Command& command : kCommands) names.emplace_back(command.Name);
  return TavexGps::NameList(names, iLastSeparator);
}

// A command-line mistake: said in one line, with a pointer to the help.
int UsageError(const std::string& iMessage) {
  // Callers return this function's result directly, so reporting the mistake and ending with the
  // usage status stay together.
  TavexGps::ReportError(iMessage + " (see tavex-gps --help)");
  return TavexGps::kExitUsage;
}

#ifdef _WIN32
constexpr const char* kPluginHelp = "The plug-in library to load (default: the one beside the program)";
#else
constexpr const char* kPluginHelp = "The plug-in library to load (default: ../lib/ beside the program)";
#endif

// TAVEX_GPS_VERSION must expand to a string literal, since it is joined to its neighbours by
// literal concatenation.
constexpr const char* kVersion =
    "tavex-gps " TAVEX_GPS_VERSION
    "\nCopyright 2026 the KELTavexGraphicProperty developers"
    "\nLicensed under the Apache License, Version 2.0: https://www.apache.org/licenses/LICENSE-2.0";

// Reads the command line and runs its command.
int RunCommandLine(int argc, char** argv) {
  CLI::App app(kDescription, "tavex-gps");
  app.set_version_flag("--version", kVersion);
  // Without a command the parse throws RequiredError, which is handled below, so that chosen is
  // set once parsing has succeeded.
  app.require_subcommand(1);
  // Options begin with "-" on every system; on Windows CLI11 would take "/path" for one.
  app.allow_windows_style_options(false);
  app.footer(kExamples);
  app.get_formatter()->column_width(24);
  app.get_formatter()->label("SUBCOMMAND", "COMMAND");

  // The program's options may stand before the command or after it.
  CommandOptions options;
  // Set before the parse, so that it stands unless -j replaces it.
  options.Jobs = TavexGps::AvailableProcessors();
  // CLI11 keeps a reference to the field and writes it during the parse, so options has to outlive
  // the parse. Binding the same field for the program and for a command is what lets the option
  // stand on either side of the command's name.
  const auto addPluginOption = [&options](CLI::App& ioApp) {
    ioApp.add_option("--plugin", options.PluginPath, kPluginHelp)->type_name("PATH");
  };
  const auto addQuietOption = [&options](CLI::App& ioApp) {
    ioApp.add_flag("-q,--quiet", options.Quiet, "No progress line on a terminal during long runs");
  };
  addPluginOption(app);
  addQuietOption(app);

  // Set by the chosen command's callback during the parse; the checks after the parse and the
  // final call read it.
  const Command* chosen = nullptr;
  for (const Command& command : kCommands) {
    CLI::App* sub = app.add_subcommand(command.Name, command.Summary);
    sub->group("Commands");
    sub->footer(std::string("Example:\n  ") + command.Example);
    if (command.UsesPlugin) addPluginOption(*sub);
    if (command.PrintsObjects) {
      // The accepted names and the help text grow together where PrintsWords is set. decode prints
      // objects but not words, so it refuses --format csv.
      std::vector<std::string> formats = {"text", "json"};
      std::string help = "text: the listing form (the default); json: one JSON line an object";
      if (command.PrintsWords) {
        formats.emplace_back("csv");
        formats.emplace_back("xlsx");
        help += "; csv: the properties in words, a table for a spreadsheet; xlsx: the same table as a workbook";
      }
      sub->add_option_function<std::string>(
             "--format",
             [&options](const std::string& iFormat) {
               // IsMember has checked the name before this runs, so the last case stands for text
               // alone. A format added to the list above needs a case here too, or it would be
               // taken as text.
               options.Format = iFormat == "json"   ? TavexGps::OutputFormat::Json
                                : iFormat == "csv"  ? TavexGps::OutputFormat::Csv
                                : iFormat == "xlsx" ? TavexGps::OutputFormat::Xlsx
                                                    : TavexGps::OutputFormat::Text;
             },
             help)
          ->check(CLI::IsMember(formats))
          ->type_name("FORMAT");
    }
    // widths has a null size, as it reads no input that jobs could share.
    if (command.ChunkSize != nullptr) {
      sub->add_option("-j,--jobs", options.Jobs,
                      "Jobs that share the work, 1 to 1024; the output is the same for any number (default: one per "
                      "processor)")
          ->type_name("N")
          ->check(CLI::Range(1u, 1024u).description(""));
      sub->add_option(
             "--chunk-size", options.ChunkSize,
             std::string("Bytes of input a job takes at a time, 1 or more (default: ") + command.ChunkSize + ")")
          ->type_name("BYTES")
          ->check(CountValidator(true));
    }
    sub->add_option("-o,--output", options.OutputPath,
                    "Writes the output to FILE instead of standard output, only once it is whole (through a temporary "
                    "file beside it); on an error FILE stays as it was. FILE may be an input")
        ->type_name("FILE");
    if (command.PrintsWords) {
      sub->add_flag("--bom", options.ByteOrderMark,
                    "With --format csv: the table starts with a UTF-8 byte-order mark, by which Excel knows UTF-8");
    }
    if (command.Reads != Command::Inputs::None) addQuietOption(*sub);
    // Positionals are filled in the order they are added, so DOCUMENT has to come before LISTING
    // and OLD before NEW. The first input goes to InputPath in each case, which lets the checks
    // after the parse treat the commands alike.
    if (command.Reads == Command::Inputs::File) {
      sub->add_option("FILE", options.InputPath, "The input; - or none reads standard input")->type_name("");
    } else if (command.Reads == Command::Inputs::DocumentAndListing) {
      sub->add_option("DOCUMENT", options.InputPath, "The XML document")->type_name("")->required();
      sub->add_option("LISTING", options.ListingPath,
                      "The objects' properties, a listing or a table (CSV); - or none reads standard input")
          ->type_name("");
    } else if (command.Reads == Command::Inputs::DocumentAndAssignments) {
      sub->add_option("DOCUMENT", options.InputPath, "The XML document; - reads standard input")
          ->type_name("")
          ->required();
      sub->add_option("ASSIGNMENT", options.Assignments,
                      "GROUP.ATTRIBUTE=VALUE: the text the attribute takes, as a table's cell, or - to drop it")
          ->type_name("")
          ->required();
      // Each --id takes one pattern. Without allow_extra_args(false) an option holding a list
      // would go on taking arguments, and in --id "wall-*" VPMesh.Color=ff0000 the assignment
      // would be read as a second pattern.
      sub->add_option("--id", options.IdPatterns,
                      "The objects changed: those whose id matches PATTERN, a shell wildcard (* any text, ? one "
                      "character, [...] one of those listed); may be given again")
          ->type_name("PATTERN")
          ->allow_extra_args(false)
          ->required();
    } else if (command.Reads == Command::Inputs::TwoDocuments) {
      sub->add_option("OLD", options.InputPath, "The document as it was; - reads standard input")
          ->type_name("")
          ->required();
      sub->add_option("NEW", options.NewPath, "The document as it is now; - reads standard input")
          ->type_name("")
          ->required();
    }
    if ((command.Extras & Command::kInPlace) != 0) {
      sub->add_flag("-i,--in-place", options.InPlace,
                    "Writes the output over DOCUMENT, only once it is whole (through a temporary file beside it, with "
                    "DOCUMENT's permissions)");
    }
    if ((command.Extras & Command::kExitCode) != 0) {
      sub->add_flag("--exit-code", options.ExitCode, "Exit status 3 when the documents differ, 0 when they do not");
    }
    if ((command.Extras & Command::kLimit) != 0) {
      // Unlike --chunk-size, a limit of 0 is accepted, hence the false.
      sub->add_option("--limit", options.Limit, "The objects listed one by one, from the first (default: 1000)")
          ->type_name("N")
          ->check(CountValidator(false));
    }
    // The lambda refers to the element of kCommands, not to something that ends with the loop, so
    // the address it stores is still good when the parse runs the callback later.
    sub->callback([&chosen, &command] { chosen = &command; });
  }
  std::vector<std::string> arguments = TavexGps::ProgramArguments(argc, argv);
  // Its window would close before anyone could read a message.
  if (TavexGps::StartedFromExplorer(arguments)) return TavexGps::ExplainHowToRun(arguments);
  try {
    // CLI11 takes the arguments after the program's name, last first.
    std::reverse(arguments.begin() + 1, arguments.end());
    // The reversal left the program's name in front, so it can be dropped here: tavex-gps load -q
    // a.xml has become a.xml -q load, and CLI11 takes load from the end first.
    arguments.erase(arguments.begin());
    app.parse(arguments);
  } catch (const CLI::CallForHelp& e) {
    // Requests for help or the version arrive as exceptions too; exit prints the text and gives
    // status 0. These types derive from ParseError, as RequiredError does, so their handlers have
    // to stand before the one for ParseError.
    return app.exit(e);
  } catch (const CLI::CallForAllHelp& e) {
    return app.exit(e);
  } catch (const CLI::CallForVersion& e) {
    return app.exit(e);
  } catch (const CLI::RequiredError& e) {
    // RequiredError covers two cases. With a command found, something that command needs is
    // missing, such as the DOCUMENT of set, and CLI11's own text names it; otherwise no command
    // was recognised.
    if (!app.get_subcommands().empty()) return UsageError(e.what());
    // What CLI11 could place nowhere: for "tavex-gps lod" this holds lod, so the message can name
    // the word instead of saying that a command is missing.
    const std::vector<std::string> unknown = app.remaining();
    if (!unknown.empty())
      return UsageError("unknown command " + unknown.front() + ": the commands are " + CommandNames(" and "));
    return UsageError("a command is needed: " + CommandNames(" or "));
  } catch (const CLI::ParseError& e) {
    return UsageError(e.what());
  }
  // Standard input can be read through only once, so two inputs cannot share it. Testing Reads
  // keeps the rule to the command that takes a listing, whatever ListingPath holds for the others.
  if (options.InputPath == "-" && options.ListingPath == "-" && chosen != nullptr &&
      chosen->Reads == Command::Inputs::DocumentAndListing) {
    return UsageError("the document and the listing cannot both be standard input");
  }
  if (options.InputPath == "-" && options.NewPath == "-" && chosen != nullptr &&
      chosen->Reads == Command::Inputs::TwoDocuments) {
    return UsageError("the two documents cannot both be standard input");
  }
  if (options.InPlace && !options.OutputPath.empty()) return UsageError("--in-place and --output exclude each other");
  // Checked after the parse, so --bom may stand before or after --format. As text is the default,
  // --bom without --format is refused as well.
  if (options.ByteOrderMark && options.Format != TavexGps::OutputFormat::Csv) {
    return UsageError("--bom goes with --format csv only: it starts the table for a spreadsheet");
  }
  if (options.InPlace && options.InputPath == "-") {
    return UsageError("--in-place needs a DOCUMENT that is a file, not standard input");
  }
  return chosen != nullptr ? chosen->Run(options) : TavexGps::kExitUsage;
}

}  // namespace

int main(int argc, char** argv) {
  // Has to come before the command line is run, because a command may load the plug-in library.
  TavexGps::LimitLibrarySearch();
  TavexGps::PrepareStandardStreams();
  // What a run cannot do without ends it as bad input does, whether the command line or the
  // command ran short: unwinding removes a temporary file and writes what was printed before.
  try {
    return RunCommandLine(argc, argv);
  } catch (const std::bad_alloc&) {
    TavexGps::ReportError("out of memory");
  } catch (const std::system_error& e) {
    // This is the code std::thread gives when the system refuses another thread; other system
    // errors are reported in their own words.
    TavexGps::ReportError(e.code() == std::errc::resource_unavailable_try_again ? std::string("cannot start a thread")
                                                                                : e.what());
  }
  // Reached from the two handlers alone, since the try block returns the command's own status.
  return TavexGps::kExitBadInput;
}
