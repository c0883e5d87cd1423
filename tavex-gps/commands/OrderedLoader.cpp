/*
 * What a BlockLoader leaves to be done in document order ends here as a call on the receiver, a
 * line on standard error or an element handed back to the plug-in. Id warnings and unknown
 * elements each use up their own pass-over count first; only after that are they given and
 * counted.
 */
#include "commands/OrderedLoader.h"

#include <atomic>

#include "io/Messages.h"
#include "io/WrittenNumber.h"
#include "listing/ObjectPrinter.h"

namespace TavexGps {

namespace {

std::atomic<PluginSpeech> Speech{nullptr};

}  // namespace

void SetPluginSpeech(PluginSpeech iSpeech) { Speech = iSpeech; }

OrderedLoader::OrderedLoader(KELOsmTavex::Plugin& iPlugin, BlockReceiver& ioReceiver, std::string iInputName)
    : Receiver(ioReceiver), InputName(std::move(iInputName)), Blocks(iPlugin, ioReceiver, *this) {}

void OrderedLoader::StartNumberedBlock(std::uint64_t iNumber, bool iNewObject) {
  // The number's text is a temporary that lives until StartBlock returns, so the view is good only
  // during the call.
  Receiver.StartBlock(WrittenNumber(iNumber).View(), iNewObject);
}

void OrderedLoader::StartIdBlock(std::string_view iId, bool iNewObject, XmlPosition iPosition) {
  if (!Receiver.StartBlock(iId, iNewObject)) WarnOfChangedId(iId, iPosition);
}

void OrderedLoader::WarnOfChangedId(std::string_view iId, XmlPosition iPosition) {
  // With 2 to pass over, the first two changed ids only count down; the third is reported and
  // makes Warnings 1.
  if (WarningsToPassOver > 0) {
    --WarningsToPassOver;
    return;
  }
  ++Warnings;
  ReportError(InputName + ":" + NumberString(iPosition.Line) + ":" + NumberString(iPosition.Column) + ": " +
              ChangedIdWarning(iId));
}

// The plug-in defines nothing for an element it does not know and prints its message, so passing
// over one changes only standard error, where its lines stand already.
void OrderedLoader::UnknownElement(std::string_view iLocalName, const std::vector<XmlAttribute>& iAttributes) {
  if (UnknownElementsToPassOver > 0) {
    --UnknownElementsToPassOver;
    Receiver.SkipUnknownElement();
    return;
  }
  ++UnknownElements;
  // Read once, so that the test and the call see the same pointer.
  const PluginSpeech speech = Speech;
  if (speech == nullptr) {
    Blocks.HandToPlugin(iLocalName, iAttributes);
  } else {
    speech([&] { Blocks.HandToPlugin(iLocalName, iAttributes); });
  }
}

}  // namespace TavexGps
