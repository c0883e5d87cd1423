#include <string>

#include "CommandSetup.h"
#include "Commands.h"
#include "ExitStatus.h"
#include "KELOmxTextStream.h"
#include "KELTavexNames.h"
#include "StandInObject.h"

namespace TavexGps {

namespace {

// Writes the document: each listed object becomes a host object holding the groups listed, and
// the plug-in saves it inside its Object element. One host object serves every listed object.
class DocumentWriter {
 public:
  DocumentWriter(KELOsmTavex::Plugin& iPlugin, OutputBuffer& ioOutput)
      : Plugin(iPlugin), Output(ioOutput), Xml(ioOutput.Pending()) {
    Xml.WriteDeclaration();
    Xml.StartTag("Objects");
    Xml.CloseStartTag();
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
    Xml.EndTag("Objects");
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
    Output.FlushIfFull();
  }

  KELOsmTavex::Plugin& Plugin;
  OutputBuffer& Output;
  KELOmxTextStream Xml;
  StandIn::Object Object;
  std::string Id;
  bool HasObject = false;
};

}  // namespace

int RunSave(const CommandOptions& iOptions) {
  CommandRun run(iOptions, {.Input = true, .Plugin = true});
  if (!run.Started()) return kExitUsage;
  DocumentWriter writer(run.Host().Plugin(), run.Output());
  ListingReader reader(run.Input());
  ListingItem item;
  std::uint64_t objects = 0;
  while (reader.Next(item)) {
    if (item.Type == ListingItem::Kind::Object) {
      writer.StartObject(item.Id);
      ++objects;
    } else {
      writer.AddGroup(item.Group, item.Octets);
    }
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
