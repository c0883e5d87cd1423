#pragma once

#include <cstdint>
#include <functional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "KELOsmTavexPlugin.h"
#include "plugin/BlockLoader.h"

namespace TavexGps {

// A BlockLoader on the thread that takes a document in order, which has at once done what the
// loader leaves to it: it numbers the blocks whose parents have no id, warns on standard error of
// an id that the receiver printed changed, and has the plug-in say what it says of an element it
// does not know. What jobs or a reader on another thread kept of their parts of the document is
// handed to it the same way, in document order. A run that reads the document again after jobs
// passes over what they said already.
class OrderedLoader final : public BlockDeferrals {
 public:
  OrderedLoader(KELOsmTavex::Plugin& iPlugin, BlockReceiver& ioReceiver, std::string iInputName);

  // The loader to parse the document into.
  BlockLoader& Loader() { return Blocks; }

  void StartNumberedBlock(std::uint64_t iNumber, bool iNewObject) override;
  void StartIdBlock(std::string_view iId, bool iNewObject, XmlPosition iPosition) override;
  void UnknownElement(std::string_view iLocalName, const std::vector<XmlAttribute>& iAttributes) override;
  // The block of iId at iPosition was printed with its id changed.
  void WarnOfChangedId(std::string_view iId, XmlPosition iPosition);

  // For a run that reads the document again after jobs: standard error holds already the first
  // iWarnings id warnings and the plug-in's first iUnknownElements messages.
  void PassOver(std::uint64_t iWarnings, std::uint64_t iUnknownElements) {
    WarningsToPassOver = iWarnings;
    UnknownElementsToPassOver = iUnknownElements;
  }
  std::uint64_t WarningsGiven() const { return Warnings; }
  std::uint64_t UnknownElementsGiven() const { return UnknownElements; }

 private:
  BlockReceiver& Receiver;
  std::string InputName;
  BlockLoader Blocks;
  std::uint64_t Warnings = 0;
  std::uint64_t UnknownElements = 0;
  std::uint64_t WarningsToPassOver = 0;
  std::uint64_t UnknownElementsToPassOver = 0;
};

// How an OrderedLoader has the plug-in say its word on an element it does not know: iSpeak makes
// it speak, and its line goes to standard error. A host that gives the plug-in's lines elsewhere
// (the Python module, as warnings) sets its own way once, before any run; by default the plug-in
// speaks as it is.
using PluginSpeech = void (*)(const std::function<void()>& iSpeak);
void SetPluginSpeech(PluginSpeech iSpeech);

// The receiver of an OrderedLoader that reads no document itself but has the plug-in say, in
// order, what others found it would say: of elements it does not know it defines nothing, and
// the blocks are the others' business.
class NothingReceived final : public BlockReceiver {
 public:
  void DefineProperty(std::string_view, std::span<const std::uint8_t>) override {}
};

}  // namespace TavexGps
