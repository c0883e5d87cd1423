/*
 * Passes a document's blocks on as events, either at once or from a recording. BlockFormer gathers
 * the groups of the open block and hands on their form when it ends. RecordedBlocks packs the same
 * events into one string, which HandOn replays in order with the block numbers shifted.
 */
#include "diff/DocumentBlocks.h"

#include <cstring>

#include "listing/GroupForm.h"

namespace TavexGps {

namespace {

// How RecordedBlocks keeps each event: a tag, the text's length in four bytes and the text; a
// block's number as eight bytes of text.
enum EventTag : char { kNumberedTag = 'N', kIdTag = 'I', kEndTag = 'E', kUnknownTag = 'U' };

}  // namespace

void BlockFormer::StartNumberedBlock(std::uint64_t iNumber, bool) {
  Groups.Clear();
  Blocks.StartNumberedBlock(iNumber);
  // Asked after the start is handed on, since that call may be what makes the receiver want no
  // more.
  StopIfUnwanted();
}

void BlockFormer::StartIdBlock(std::string_view iId, bool, XmlPosition) {
  Groups.Clear();
  Blocks.StartIdBlock(iId);
  StopIfUnwanted();
}

void BlockFormer::EndBlock() {
  Form.clear();
  Groups.AppendForm(Form);
  Blocks.EndBlock(Form);
}

void BlockFormer::StopIfUnwanted() {
  if (Parser != nullptr && Blocks.Stopped()) Parser->Stop("diff stopped reading");
}

// A tag and a length take five bytes before the text, so an id of two characters takes seven in
// all.
void RecordedBlocks::Keep(char iTag, std::string_view iText) {
  Kept.push_back(iTag);
  AppendLength(Kept, iText.size());
  Kept.append(iText);
}

void RecordedBlocks::StartNumberedBlock(std::uint64_t iNumber) {
  char number[sizeof iNumber];
  // The number is copied in the machine's own byte order, and HandOn copies it back the same way,
  // so the record is meant for the running program only.
  std::memcpy(number, &iNumber, sizeof number);
  Keep(kNumberedTag, std::string_view(number, sizeof number));
}

void RecordedBlocks::StartIdBlock(std::string_view iId) { Keep(kIdTag, iId); }

void RecordedBlocks::EndBlock(std::string_view iForm) { Keep(kEndTag, iForm); }

void RecordedBlocks::UnknownElement(std::string_view iLocalName) { Keep(kUnknownTag, iLocalName); }

void RecordedBlocks::HandOn(DocumentBlocks& oBlocks, std::uint64_t iBlocksBefore) const {
  const std::string_view kept(Kept);
  for (std::size_t at = 0; at < kept.size();) {
    const char tag = kept[at];
    const std::string_view text = kept.substr(at + 5, ReadLength(kept, at + 1));
    at += 5 + text.size();
    switch (tag) {
      case kNumberedTag: {
        std::uint64_t number = 0;
        std::memcpy(&number, text.data(), sizeof number);
        // Recorded numbers count within the part: with 3 blocks before it, the part's block 2 is
        // handed on as 5.
        oBlocks.StartNumberedBlock(iBlocksBefore + number);
        break;
      }
      case kIdTag: oBlocks.StartIdBlock(text); break;
      case kEndTag: oBlocks.EndBlock(text); break;
      // Only kUnknownTag is left here, as Keep is given no other tag.
      default: oBlocks.UnknownElement(text); break;
    }
  }
}

}  // namespace TavexGps
