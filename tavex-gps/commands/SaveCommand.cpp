#include <memory>
#include <string>

#include "commands/Commands.h"
#include "commands/CommandSetup.h"
#include "commands/ExitStatus.h"
#include "commands/PieceJobs.h"
#include "KELOmxTextStream.h"
#include "KELTavexNames.h"
#include "StandInObject.h"

namespace TavexGps {

namespace {

// Writes the document: each listed object becomes a host object holding the groups listed, and
// the plug-in saves it inside its Object element. One host object serves every listed object.
// Jobs that save a piece of the listing each write only the Object elements, as they stand in
// the whole document.
class DocumentSaver {
 public:
  enum class Part { Whole, ObjectsOnly };

  // ioOutput, when given, is written out as it fills.
  DocumentSaver(KELOsmTavex::Plugin& iPlugin, std::string& oSink, Part iPart, OutputBuffer* ioOutput)
      : Plugin(iPlugin), Output(ioOutput), Xml(oSink), Written(iPart) {
    const std::size_t sinkBefore = oSink.size();
    if (Written == Part::Whole) Xml.WriteDeclaration();
    Xml.StartTag("Objects");
    Xml.CloseStartTag();
    if (Written == Part::ObjectsOnly) {
      // The stream now writes at the depth of the Object elements; what it wrote is not wanted.
      Xml.Flush();
      oSink.resize(sinkBefore);
    }
  }

  // Takes one item of the listing; true when it starts an object.
  bool Add(const ListingItem& iItem) {
    if (iItem.Type == ListingItem::Kind::Object) {
      StartObject(iItem.Id);
      return true;
    }
    AddGroup(iItem.Group, iItem.Octets);
    return false;
  }

  void StartObject(std::string_view iId) {
    SaveObject();
    Id.assign(iId);
    Object.Clear();
    HasObject = true;
  }
  void AddGroup(std::size_t iGroup, std::span<const std::uint8_t> iOctets) {
    Object.AssignProperty(KELGroupNames[iGroup], iOctets);
  }
  void Finish() {
    SaveObject();
    if (Written == Part::Whole) Xml.EndTag("Objects");
    Xml.Flush();
  }
  // Hands what the stream holds to the output, so that a failure leaves the objects saved so far.
  void Flush() { Xml.Flush(); }

 private:
  void SaveObject() {
    if (!HasObject) return;
    Xml.StartTag("Object");
    Xml.Attribute("id", Id);
    Xml.CloseStartTag();
    Plugin.SaveProperties(Xml, &Object);
    Xml.EndTag("Object");
    HasObject = false;
    if (Output != nullptr) Output->FlushIfFull();
  }

  KELOsmTavex::Plugin& Plugin;
  OutputBuffer* Output;
  KELOmxTextStream Xml;
  Part Written;
  StandIn::Object Object;
  std::string Id;
  bool HasObject = false;
};

// One job of a save in pieces: its own plug-in object saves the objects of each piece.
class PieceSaver final : public PieceWorker {
 public:
  explicit PieceSaver(std::unique_ptr<KELOsmTavex::Plugin> iPlugin) : Plugin(std::move(iPlugin)) {}

  void Work(const InputPiece& iPiece, PieceResult& oResult) override {
    MemorySource source(iPiece.Bytes.View());
    ListingReader reader(source);
    DocumentSaver writer(*Plugin, oResult.Text, DocumentSaver::Part::ObjectsOnly, nullptr);
    ListingItem item;
    while (reader.Next(item)) {
      if (writer.Add(item)) ++oResult.Objects;
    }
    oResult.Failed = reader.Failed();
    writer.Finish();
  }

 private:
  std::unique_ptr<KELOsmTavex::Plugin> Plugin;
};

// Saves the listing in pieces; false when it must be saved as one job after all.
bool SaveInPieces(const CommandOptions& iOptions, CommandRun& ioRun) {
  DocumentSaver document(ioRun.Host().Plugin(), ioRun.Output().Pending(), DocumentSaver::Part::Whole, nullptr);
  document.Flush();
  const auto makeSaver = [&ioRun] { return std::make_unique<PieceSaver>(ioRun.Host().NewPlugin()); };
  if (!WorkListingInPieces(iOptions, kSaveChunkSize, ioRun, makeSaver)) return false;
  document.Finish();
  return true;
}

}  // namespace

int RunSave(const CommandOptions& iOptions) {
  CommandRun run(iOptions, {.Input = true, .Plugin = true});
  if (!run.Started()) return kExitUsage;
  run.Input().ReadAsText();
  if (iOptions.Jobs > 1 && run.Input().PrepareRestart()) {
    if (SaveInPieces(iOptions, run)) return run.Finish(run.InputError({}));
    if (const std::string error = run.Restart(); !error.empty()) return run.Finish(error);
  }
  DocumentSaver writer(run.Host().Plugin(), run.Output().Pending(), DocumentSaver::Part::Whole, &run.Output());
  ListingReader reader(run.Input());
  ListingItem item;
  std::uint64_t objects = 0;
  while (reader.Next(item)) {
    if (writer.Add(item)) ++objects;
    run.ShowProgress(objects);
  }
  const std::string error = run.ListingError(reader);
  if (error.empty()) {
    writer.Finish();
  } else {
    // The object in progress is dropped and the document left open: a failed save must not pass
    // for a complete one.
    writer.Flush();
  }
  return run.Finish(error);
}

}  // namespace TavexGps
