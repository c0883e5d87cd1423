#include "words/ObjectEdits.h"

#include <cstdint>

namespace TavexGps {
namespace {

void AppendText(std::string& oPacked, const std::string& iText) {
  AppendPackedCount(oPacked, iText.size());
  oPacked.append(iText);
}

void ReadText(std::string_view iPacked, std::size_t& ioAt, std::string& oText) {
  const std::size_t size = ReadPackedCount(iPacked, ioAt);
  oText.assign(iPacked.substr(ioAt, size));
  ioAt += size;
}

}  // namespace

std::vector<GroupEdit>& ObjectEdits::Editing(std::size_t iNumber) {
  if (Unpacking && UnpackedNumber == iNumber) return Unpacked;
  Finish();
  Packed.Extend(iNumber + 1);
  Unpack(iNumber, Unpacked);
  UnpackedNumber = iNumber;
  Unpacking = true;
  return Unpacked;
}

void ObjectEdits::Finish() {
  if (!Unpacking) return;
  Pack(Unpacked);
  Unpacking = false;
}

void ObjectEdits::Pack(const std::vector<GroupEdit>& iEdits) {
  Packing.clear();
  for (const GroupEdit& edit : iEdits) {
    Packing.push_back(static_cast<char>(edit.Group));
    AppendPackedCount(Packing, edit.Line);
    for (const AttributeEdit& word : edit.Attributes) {
      Packing.push_back(
          static_cast<char>(static_cast<unsigned>(word.Type) | static_cast<unsigned>(word.Expected) << 2));
      if (word.Type == AttributeEdit::Kind::Keep && word.Expected == AttributeEdit::Before::Any) continue;
      AppendPackedCount(Packing, word.Line);
      if (word.Type == AttributeEdit::Kind::Give) AppendText(Packing, word.Text);
      if (word.Expected == AttributeEdit::Before::Text) AppendText(Packing, word.Old);
    }
  }
  Packed.Truncate(UnpackedNumber, 0);
  Packed.Append(UnpackedNumber, Packing);
}

void ObjectEdits::Unpack(std::size_t iNumber, std::vector<GroupEdit>& oEdits) const {
  oEdits.clear();
  if (iNumber >= Packed.Count()) return;
  const std::string_view packed = Packed.Record(iNumber);
  for (std::size_t at = 0; at < packed.size();) {
    GroupEdit& edit = oEdits.emplace_back();
    edit.Group = static_cast<KELGroup>(packed[at++]);
    edit.Line = ReadPackedCount(packed, at);
    for (AttributeEdit& word : edit.Attributes) {
      const auto kinds = static_cast<unsigned char>(packed[at++]);
      word.Type = static_cast<AttributeEdit::Kind>(kinds & 3);
      word.Expected = static_cast<AttributeEdit::Before>(kinds >> 2);
      if (word.Type == AttributeEdit::Kind::Keep && word.Expected == AttributeEdit::Before::Any) continue;
      word.Line = ReadPackedCount(packed, at);
      if (word.Type == AttributeEdit::Kind::Give) ReadText(packed, at, word.Text);
      if (word.Expected == AttributeEdit::Before::Text) ReadText(packed, at, word.Old);
    }
  }
}

}  // namespace TavexGps
