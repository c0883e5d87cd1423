#include "words/ObjectEdits.h"

#include <cstdint>

namespace TavexGps {
namespace {

// A number in seven bits a byte, the lowest first, the last byte's high bit clear: lines and the
// lengths of short texts take a byte or three.
void AppendCount(std::string& oPacked, std::size_t iCount) {
  while (iCount >= 0x80) {
    oPacked.push_back(static_cast<char>((iCount & 0x7F) | 0x80));
    iCount >>= 7;
  }
  oPacked.push_back(static_cast<char>(iCount));
}

std::size_t ReadCount(std::string_view iPacked, std::size_t& ioAt) {
  std::size_t count = 0;
  for (int shift = 0;; shift += 7) {
    const auto byte = static_cast<unsigned char>(iPacked[ioAt++]);
    count |= static_cast<std::size_t>(byte & 0x7F) << shift;
    if ((byte & 0x80) == 0) return count;
  }
}

void AppendText(std::string& oPacked, const std::string& iText) {
  AppendCount(oPacked, iText.size());
  oPacked.append(iText);
}

void ReadText(std::string_view iPacked, std::size_t& ioAt, std::string& oText) {
  const std::size_t size = ReadCount(iPacked, ioAt);
  oText.assign(iPacked.substr(ioAt, size));
  ioAt += size;
}

}  // namespace

std::vector<GroupEdit>& ObjectEdits::Editing(std::size_t iNumber) {
  if (Unpacking && UnpackedNumber == iNumber) return Unpacked;
  Finish();
  if (Places.size() <= iNumber) Places.resize(iNumber + 1);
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
  Place& place = Places[UnpackedNumber];
  // The object's bytes packed last are packed again in their place.
  if (place.Size != 0 && place.Begin + place.Size == Packed.size()) Packed.resize(place.Begin);
  place.Begin = Packed.size();
  for (const GroupEdit& edit : iEdits) {
    Packed.push_back(static_cast<char>(edit.Group));
    AppendCount(Packed, edit.Line);
    for (const AttributeEdit& word : edit.Attributes) {
      Packed.push_back(static_cast<char>(static_cast<unsigned>(word.Type) | static_cast<unsigned>(word.Expected) << 2));
      if (word.Type == AttributeEdit::Kind::Keep && word.Expected == AttributeEdit::Before::Any) continue;
      AppendCount(Packed, word.Line);
      if (word.Type == AttributeEdit::Kind::Give) AppendText(Packed, word.Text);
      if (word.Expected == AttributeEdit::Before::Text) AppendText(Packed, word.Old);
    }
  }
  place.Size = static_cast<std::uint32_t>(Packed.size() - place.Begin);
}

void ObjectEdits::Unpack(std::size_t iNumber, std::vector<GroupEdit>& oEdits) const {
  oEdits.clear();
  if (iNumber >= Places.size()) return;
  const std::string_view packed = std::string_view(Packed).substr(Places[iNumber].Begin, Places[iNumber].Size);
  for (std::size_t at = 0; at < packed.size();) {
    GroupEdit& edit = oEdits.emplace_back();
    edit.Group = static_cast<KELGroup>(packed[at++]);
    edit.Line = ReadCount(packed, at);
    for (AttributeEdit& word : edit.Attributes) {
      const auto kinds = static_cast<unsigned char>(packed[at++]);
      word.Type = static_cast<AttributeEdit::Kind>(kinds & 3);
      word.Expected = static_cast<AttributeEdit::Before>(kinds >> 2);
      if (word.Type == AttributeEdit::Kind::Keep && word.Expected == AttributeEdit::Before::Any) continue;
      word.Line = ReadCount(packed, at);
      if (word.Type == AttributeEdit::Kind::Give) ReadText(packed, at, word.Text);
      if (word.Expected == AttributeEdit::Before::Text) ReadText(packed, at, word.Old);
    }
  }
}

}  // namespace TavexGps
