#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>

#include "KELOmxTextStream.h"
#include "KELOsmTavexPlugin.h"
#include "KELTavexNames.h"
#include "StandInObject.h"
#include "io/OutputBuffer.h"
#include "listing/ListingReader.h"

namespace TavexGps {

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

}  // namespace TavexGps
