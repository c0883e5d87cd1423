// tavex_gps: the plug-in's load, save, apply and diff for Python scripts, on the tool's own layers.
#include <pybind11/eval.h>
#include <pybind11/pybind11.h>
#include <pybind11/stl.h>

#include <nlohmann/json.hpp>

#include <signal.h>

#include <array>
#include <charconv>
#include <chrono>
#include <cstdio>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "ChangeListing.h"
#include "KELTavexNames.h"
#include "LoadedObjects.h"
#include "ModuleErrors.h"
#include "ModuleHost.h"
#include "ModuleSource.h"
#include "ObjectStream.h"
#include "StandInHost.h"
#include "commands/CommandSetup.h"
#include "commands/DocumentEditor.h"
#include "commands/DocumentSaver.h"
#include "commands/DocumentsCompared.h"
#include "commands/RecordFields.h"
#include "io/FileReplacement.h"
#include "io/HeldOutput.h"
#include "io/Messages.h"
#include "io/OutputBuffer.h"
#include "listing/ListedObjects.h"
#include "listing/ListingReader.h"

namespace py = pybind11;

namespace TavexGpsPython {

namespace {

using namespace TavexGps;

// How long a wait for the reader lasts before the waiting thread looks for a signal.
constexpr std::chrono::milliseconds kSignalCheckInterval{20};
// What a file object is asked for at a time when the script does not say.
constexpr std::size_t kFileChunkSize = std::size_t{256} << 10;
// save: the document goes to its file in blocks of about this much.
constexpr std::size_t kSaveBlockSize = std::size_t{64} << 10;

py::object& ErrorClass() {
  static auto* error = new py::object;
  return *error;
}

py::object OrNone(const std::optional<std::size_t>& iValue) {
  return iValue ? py::object(py::int_(*iValue)) : py::object(py::none());
}

unsigned JobsOf(int iJobs) {
  if (iJobs < 1) throw py::value_error("jobs must be 1 or more");
  return static_cast<unsigned>(iJobs);
}

std::size_t ChunkSizeOf(const std::optional<long long>& iChunkSize) {
  if (!iChunkSize) return 0;
  if (*iChunkSize < 1) throw py::value_error("chunk_size must be 1 or more");
  return static_cast<std::size_t>(*iChunkSize);
}

std::size_t GroupOf(std::string_view iName) {
  const std::optional<KELGroup> group = KELFindGroup(iName);
  if (!group) {
    throw ModuleError("unknown group " + Quoted(iName) +
                      ": a group is VPGlobal, VPMesh, VPEdge, VPLine, VPPoint or VPAsm");
  }
  return static_cast<std::size_t>(*group);
}

// The objects of a document as load reads it, taken as the script iterates.
class LoadIterator {
 public:
  LoadIterator(py::handle iSource, unsigned iJobs, std::size_t iChunkSize)
      : Source(std::make_unique<ModuleSource>(iSource, iChunkSize != 0 ? iChunkSize : kFileChunkSize)),
        Input(Source->Open()),
        Stream(std::make_unique<ObjectStream>(*Input, ModulePlugin(), iJobs, iChunkSize)) {}
  LoadIterator(const LoadIterator&) = delete;
  LoadIterator& operator=(const LoadIterator&) = delete;
  ~LoadIterator() { Close(); }

  py::object Next() {
    for (;;) {
      std::string_view id;
      if (Reader && Reader->NextObject(id)) {
        LoadedObject object = StartObject(id);
        PackedGroup group;
        while (Reader->NextGroup(group)) AddGroup(object, group.Group, group.Octets);
        return py::cast(std::move(object));
      }
      Reader.reset();
      if (Stream == nullptr) throw py::stop_iteration();
      ObjectStream::Step step;
      {
        py::gil_scoped_release release;
        step = Stream->Next(Batch, kSignalCheckInterval);
      }
      if (step == ObjectStream::Step::Batch) {
        Reader.emplace(Batch);
      } else if (step == ObjectStream::Step::TimedOut) {
        if (PyErr_CheckSignals() != 0) throw py::error_already_set();
      } else {
        const std::string error = Stream->Error();
        std::optional<ModuleError> raised;
        if (!error.empty()) raised = Source->Error(error);
        Close();
        if (raised) throw *raised;
        throw py::stop_iteration();
      }
    }
  }

  // Stops the reading and lets the document go.
  void Close() {
    Reader.reset();
    {
      py::gil_scoped_release release;
      Stream.reset();
      Input.reset();
    }
    Source.reset();
  }

 private:
  std::unique_ptr<ModuleSource> Source;
  std::unique_ptr<InputFile> Input;
  std::unique_ptr<ObjectStream> Stream;
  std::string Batch;
  std::optional<PackedObjectReader> Reader;
};

py::dict Decode(const std::string& iGroup, const py::bytes& iOctets) {
  const std::string_view octets = iOctets;
  DecodedRecord record;
  const HRESULT status = DecodeGroup(
      GroupOf(iGroup), std::span(reinterpret_cast<const std::uint8_t*>(octets.data()), octets.size()), record);
  py::dict decoded;
  decoded["status"] = StatusName(status);
  for (const RecordField& field : kRecordFields) decoded[field.Name] = static_cast<int>(record.*field.Member);
  return decoded;
}

py::dict Words(const std::string& iGroup, const py::bytes& iOctets) {
  const std::string_view octets = iOctets;
  return WordsOf(static_cast<KELGroup>(GroupOf(iGroup)),
                 std::span(reinterpret_cast<const std::uint8_t*>(octets.data()), octets.size()));
}

py::bytes Octets(const std::string& iGroup, const py::dict& iWords) {
  const auto group = static_cast<KELGroup>(GroupOf(iGroup));
  GroupTexts texts;
  for (const auto& [key, value] : iWords) {
    const std::string name = py::cast<std::string>(key);
    const std::optional<Word> word = FindWord(name);
    if (!word) {
      throw ModuleError("unknown attribute " + Quoted(name) +
                        ": an attribute is Show, Pick, Color, LineType, Width or Symbol");
    }
    texts[*word] = py::cast<std::string>(value);
  }
  std::vector<std::uint8_t> octets;
  if (const std::optional<WordsError> error = ModuleWords().Loaded(group, texts, octets)) {
    throw ModuleError(iGroup + " " + std::string(kWordNames[static_cast<std::size_t>(error->Attribute)]) + ": " +
                      error->What);
  }
  return py::bytes(reinterpret_cast<const char*>(octets.data()), octets.size());
}

py::list Widths() {
  const std::array<float, 256> table = ModulePlugin().ThicknessTable();
  py::list widths;
  for (int number = 0; number < StandIn::kThicknessNumbers; ++number) {
    // The width as the tool prints it, which the save path writes.
    std::array<char, StandIn::kNumberTextCapacity> buffer;
    const std::string_view text =
        StandIn::NumberText(static_cast<double>(table[static_cast<std::size_t>(number)]), buffer);
    double width = 0;
    std::from_chars(text.data(), text.data() + text.size(), width);
    widths.append(width);
  }
  return widths;
}

// Where save and apply put a document: returned as bytes, or written to a path or a file object.
class DocumentOutput {
 public:
  explicit DocumentOutput(py::handle iTarget) {
    if (iTarget.is_none()) return;
    if (py::isinstance<py::str>(iTarget) || py::hasattr(iTarget, "__fspath__")) {
      Opened = py::module_::import("builtins").attr("open")(iTarget, "wb");
      Write = Opened.attr("write");
    } else {
      Write = iTarget.attr("write");
    }
  }
  ~DocumentOutput() {
    if (Opened) Opened.attr("close")();
  }

  // Writes iBytes out, or keeps them for the result.
  void Put(std::string& ioBytes) {
    if (!Write) {
      Kept.append(ioBytes);
    } else if (!ioBytes.empty()) {
      Write(py::bytes(ioBytes));
    }
    ioBytes.clear();
  }
  py::object Result() const { return Write ? py::object(py::none()) : py::object(py::bytes(Kept)); }

 private:
  py::object Opened;
  py::object Write;
  std::string Kept;
};

py::object Save(py::handle iObjects, py::handle iFile) {
  DocumentOutput output(iFile);
  ChangeListing listing(iObjects);
  ListingReader reader(listing);
  const std::unique_ptr<KELOsmTavex::Plugin> plugin = ModulePlugin().NewPlugin();
  std::string document;
  DocumentSaver saver(*plugin, document, DocumentSaver::Part::Whole, nullptr);
  ListingItem item;
  while (reader.Next(item)) {
    saver.Add(item);
    if (document.size() >= kSaveBlockSize) output.Put(document);
  }
  if (reader.Failed()) {
    // What was saved stays, the document left unfinished, as the tool leaves it.
    saver.Flush();
    output.Put(document);
    throw listing.Error(reader);
  }
  saver.Finish();
  output.Put(document);
  return output.Result();
}

// A file that the system deletes when it is closed, for apply's output before it goes to the script.
class ScratchFile {
 public:
  ScratchFile() : File(std::tmpfile()) {
    if (File == nullptr) throw ModuleError("cannot make a temporary file for the document");
  }
  ~ScratchFile() { std::fclose(File); }
  int Descriptor() const { return ::fileno(File); }
  void Rewind() {
    std::fflush(File);
    std::rewind(File);
  }
  // The next line, without its line feed; false at the end.
  bool ReadLine(std::string& oLine) {
    oLine.clear();
    for (int character = std::fgetc(File); character != EOF; character = std::fgetc(File)) {
      if (character == '\n') return true;
      oLine.push_back(static_cast<char>(character));
    }
    return !oLine.empty();
  }
  // Hands what was written to ioOutput, a block at a time.
  void PassTo(DocumentOutput& ioOutput) {
    Rewind();
    std::string block(kSaveBlockSize, '\0');
    for (;;) {
      const std::size_t count = std::fread(block.data(), 1, block.size(), File);
      if (count == 0) break;
      std::string bytes = block.substr(0, count);
      ioOutput.Put(bytes);
    }
  }

 private:
  std::FILE* File;
};

// The differences of diff as the script iterates them: (change, Object), read one line at a time
// from the JSON Lines that the comparison printed into a scratch file.
class DiffIterator {
 public:
  explicit DiffIterator(std::unique_ptr<ScratchFile> iLines) : Lines(std::move(iLines)) { Lines->Rewind(); }

  py::tuple Next() {
    std::string line;
    if (!Lines->ReadLine(line)) throw py::stop_iteration();
    const nlohmann::json object = nlohmann::json::parse(line);
    const std::string& id = object["id"].get_ref<const std::string&>();
    LoadedObject changed = StartObject(id);
    for (const nlohmann::json& group : object["groups"]) {
      const std::string& octets = group["octets"].get_ref<const std::string&>();
      std::vector<std::uint8_t> bytes;
      // Two hexadecimal digits an octet, a blank between them.
      for (std::size_t at = 0; at + 1 < octets.size(); at += 3) {
        std::uint8_t octet = 0;
        std::from_chars(octets.data() + at, octets.data() + at + 2, octet, 16);
        bytes.push_back(octet);
      }
      AddGroup(changed, GroupOf(group["name"].get_ref<const std::string&>()), bytes);
    }
    return py::make_tuple(object["change"].get<std::string>(), std::move(changed));
  }

 private:
  std::unique_ptr<ScratchFile> Lines;
};

// The script's handlers of the signals that a FileReplacement handles while it lasts (it removes its
// temporary file and ends the process, as the tool does), given back when it is over: Python's
// own SIGINT handler, which raises KeyboardInterrupt, and its SIGPIPE, ignored.
class SignalHandlersKept {
 public:
  SignalHandlersKept() {
    for (std::size_t at = 0; at < std::size(kSignals); ++at) ::sigaction(kSignals[at], nullptr, &Kept[at]);
  }
  SignalHandlersKept(const SignalHandlersKept&) = delete;
  SignalHandlersKept& operator=(const SignalHandlersKept&) = delete;
  ~SignalHandlersKept() {
    for (std::size_t at = 0; at < std::size(kSignals); ++at) ::sigaction(kSignals[at], &Kept[at], nullptr);
  }

 private:
  static constexpr int kSignals[] = {SIGINT, SIGTERM, SIGHUP, SIGPIPE};
  struct sigaction Kept[std::size(kSignals)]{};
};

// One replacement at a time in the process: its signal handlers know one temporary file.
std::mutex& ReplacementTurn() {
  static std::mutex turn;
  return turn;
}

py::object Apply(py::handle iDocument, py::handle iChanges, py::handle iOutput, bool iInPlace, int iJobs) {
  const unsigned jobs = JobsOf(iJobs);
  if (iInPlace && !iOutput.is_none()) throw py::value_error("apply takes output= or in_place=True, not both");
  const bool toPath = !iOutput.is_none() && (py::isinstance<py::str>(iOutput) || py::hasattr(iOutput, "__fspath__"));
  const ModuleSource source(iDocument, kFileChunkSize);
  if (iInPlace && !source.IsPath()) throw py::value_error("in_place=True needs the document as a path");

  // The changes are read whole, and any mistake in them raised, before a byte is written.
  const std::unique_ptr<KELOsmTavex::Plugin> plugin = ModulePlugin().NewPlugin();
  ListedObjects listed(*plugin);
  ChangeListing listing(iChanges);
  ListingReader reader(listing);
  if (!listed.Read(reader)) throw listing.Error(reader);
  if (source.IsPath()) source.Open();

  CommandOptions options;
  options.InputPath = source.Path();
  options.PluginPath = ModulePluginPath();
  options.Quiet = true;
  options.Jobs = jobs;
  const std::string outputPath = iInPlace ? source.Path()
                                 : toPath ? py::module_::import("os").attr("fsdecode")(iOutput).cast<std::string>()
                                          : "";
  std::optional<ScratchFile> scratch;
  if (outputPath.empty()) scratch.emplace();
  std::unique_lock<std::mutex> turn;
  const SignalHandlersKept handlers;
  FileReplacement replacement;
  std::string error;
  {
    py::gil_scoped_release release;
    if (!outputPath.empty()) turn = std::unique_lock(ReplacementTurn());
    CommandRun run(options, {.Input = true, .Plugin = true});
    if (!run.Started()) {
      error = "cannot start apply";
    } else if (!outputPath.empty() && !replacement.Begin(outputPath, error)) {
    } else {
      run.Output().WriteTo(scratch ? scratch->Descriptor() : replacement.Descriptor());
      error = WriteEdited(options, run, listed);
      if (error.empty() && !run.Output().Flush()) error = run.Output().Failure();
    }
  }
  if (!error.empty()) throw source.Error(error);
  const std::vector<ListedObjects::ObjectLine> missing = listed.Missing();
  if (!missing.empty()) {
    const ModuleError named = source.Error(source.Path());
    const std::string document = named.File ? *named.File : "the document";
    throw ModuleError("objects[" + std::to_string(listing.ObjectAt(missing.front().Line)) + "]: object " +
                      std::string(missing.front().Id) + " is not in " + document);
  }
  if (!outputPath.empty()) {
    if (!replacement.Commit(error)) throw ModuleError(error);
    return py::none();
  }
  DocumentOutput output(iOutput);
  scratch->PassTo(output);
  return output.Result();
}

py::object Diff(py::handle iOld, py::handle iNew) {
  const ModuleSource oldSource(iOld, kFileChunkSize);
  const ModuleSource newSource(iNew, kFileChunkSize);
  if (oldSource.IsPath()) oldSource.Open();
  if (newSource.IsPath()) newSource.Open();
  CommandOptions options;
  options.InputPath = oldSource.Path();
  options.PluginPath = ModulePluginPath();
  options.Quiet = true;
  options.Format = OutputFormat::Json;
  // Each document is read on a thread of its own.
  options.Jobs = 2;
  auto lines = std::make_unique<ScratchFile>();
  std::string error;
  {
    py::gil_scoped_release release;
    CommandRun run(options, {.Input = true, .Plugin = true});
    const std::unique_ptr<InputFile> newFile = InputFile::Open(newSource.Path(), error);
    if (newFile != nullptr && run.Started()) {
      HeldOutput held;
      if (CompareDocuments(options, run, *newFile, held, error) != nullptr) {
        OutputBuffer output;
        output.WriteTo(lines->Descriptor());
        if (!held.PassTo(output)) error = held.Failure();
        if (!output.Flush()) error = output.Failure();
      }
    }
  }
  if (!error.empty()) {
    throw error.find(newSource.Path()) != std::string::npos ? newSource.Error(error) : oldSource.Error(error);
  }
  return py::cast(std::make_unique<DiffIterator>(std::move(lines)));
}

}  // namespace

}  // namespace TavexGpsPython

PYBIND11_MODULE(tavex_gps, m) {
  using namespace TavexGpsPython;
  m.doc() = R"(The graphic properties of CAD objects in Tavex documents: the plug-in's load, save, apply and
diff from Python, on the same plug-in and readers as the tavex-gps command-line tool.)";
  m.attr("__version__") = TAVEX_GPS_VERSION;

  py::exec(R"(
class Error(ValueError):
    """Bad input: a malformed document, a bad object or group, a failed read or write.

    The text is the tool's message without "tavex-gps: ". file, line and column say where,
    None where the message names none.
    """

    def __init__(self, message, file=None, line=None, column=None):
        super().__init__(message)
        self.file = file
        self.line = line
        self.column = column
)",
           m.attr("__dict__"));
  ErrorClass() = m.attr("Error");
  py::register_exception_translator([](std::exception_ptr iError) {
    try {
      if (iError) std::rethrow_exception(iError);
    } catch (const ModuleError& error) {
      const py::object raised = ErrorClass()(error.what(), error.File ? py::object(py::str(*error.File)) : py::none(),
                                             OrNone(error.Line), OrNone(error.Column));
      PyErr_SetObject(ErrorClass().ptr(), raised.ptr());
    }
  });
  // The plug-in is opened on import, so that a module without it fails at once.
  ModulePlugin();

  BindObject(m);

  py::class_<LoadIterator>(m, "_Objects", "The objects of a document, read as they are iterated.")
      .def("__iter__", [](py::object iSelf) { return iSelf; })
      .def("__next__", &LoadIterator::Next)
      .def("close", &LoadIterator::Close, "Stops reading and lets the document go.")
      .def("__enter__", [](py::object iSelf) { return iSelf; })
      .def("__exit__", [](LoadIterator& iSelf, py::args) { iSelf.Close(); });

  m.def(
      "load",
      [](py::handle iSource, int iJobs, std::optional<long long> iChunkSize) {
        return std::make_unique<LoadIterator>(iSource, JobsOf(iJobs), ChunkSizeOf(iChunkSize));
      },
      py::arg("source"), py::kw_only(), py::arg("jobs") = 1, py::arg("chunk_size") = py::none(),
      R"(Iterates over the objects of a document, one for each GraphicPropertySet block, in load's order.

source: a path (str or os.PathLike), bytes, or a binary file object, which is read in chunks of
    chunk_size bytes (256 KiB by default).
jobs: how many threads parse the document; the objects are the same for any number.
chunk_size: the input a job takes at a time, as tavex-gps load --chunk-size.

The document is read as it is iterated, so memory does not grow with it, and the GIL is released
while the parser runs. Breaking off the iteration (or close()) stops the reading. A malformed
document raises Error after the objects before the fault; Ctrl+C raises KeyboardInterrupt.)");
  m.def("decode", &Decode, py::arg("group"), py::arg("octets"),
        R"(Decodes a group's octets as tavex-gps decode does.

Returns a dict: "status" ("S_OK" or "E_FAIL") and the record's twelve fields as ints, named as in
decode --format json. An unknown group name raises Error.)");
  m.def("save", &Save, py::arg("objects"), py::arg("file") = py::none(),
        R"(The document tavex-gps save writes for objects.

objects: an iterable of Object or of (id, groups) pairs, groups being (name, octets) pairs.
file: None to return the document as bytes, or a path or a binary file object to write it to.
A bad object raises Error naming its place in objects ("objects[3]: ...").)");
  m.def("apply", &Apply, py::arg("document"), py::arg("changes"), py::kw_only(), py::arg("output") = py::none(),
        py::arg("in_place") = false, py::arg("jobs") = 1,
        R"(The document as it is, but with the blocks of the changed objects saved anew, as tavex-gps apply.

document: a path, bytes or a binary file object; changes: objects as for save.
Returns the document as bytes; with output= (a path or a binary file object) writes it there, and
with in_place=True over document, which must be a path. A path is replaced only once the whole
document is written without error, through a temporary file beside it, as the tool does. An object
that the document does not have raises Error, and a path is then left as it was.)");
  m.def("words", &Words, py::arg("group"), py::arg("octets"),
        R"(The group's properties in words: {attribute: text}, the texts the plug-in's save path writes
for the octets (the cells of load --format csv's table), absent attributes left out.)");
  m.def("octets", &Octets, py::arg("group"), py::arg("words"),
        R"(The octets the plug-in's load path makes of the group's element with these attribute texts;
an empty text counts as absent. A text the load path cannot read raises Error naming the attribute.)");
  py::class_<DiffIterator>(m, "_Differences", "The objects that differ between two documents, in diff's order.")
      .def("__iter__", [](py::object iSelf) { return iSelf; })
      .def("__next__", &DiffIterator::Next);
  m.def("diff", &Diff, py::arg("old"), py::arg("new"),
        R"(The objects whose graphic properties differ between two documents, as tavex-gps diff lists them.

old, new: documents as for load. Returns an iterator of (change, Object) in diff's order: NEW's
order first, then the objects only OLD has. change is "changed" or "added", the Object with NEW's
groups, or "removed", the Object without groups. Malformed XML in either raises Error before
anything is given.)");
  m.def("widths", &Widths, "The host's line widths in millimetres for the thickness numbers 0 to 63.");
}
