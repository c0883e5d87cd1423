/*
 * Holds the edits of one object open as a vector while the other objects stay packed as byte
 * records. Editing packs the open object through Finish before it unpacks another, so changes
 * reach the record only at that switch or at an explicit Finish. Pack and Unpack mirror each other
 * field by field, and a change to the layout has to be made in both.
 */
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

// An edit's kinds, two attributes' a byte (four bits each: the kind, and what must be there
// before), then a byte of the attributes whose line is not the edit's, whose lines follow.
constexpr std::size_t kKindBytes = (kAttributeCount + 1) / 2;
static_assert(kAttributeCount <= 8, "the attributes of other lines fit in a byte");

// An attribute that the edit keeps whatever it is, which has no line or texts.
bool Unchanged(const AttributeEdit& iWord) {
  return iWord.Type == AttributeEdit::Kind::Keep && iWord.Expected == AttributeEdit::Before::Any;
}

}  // namespace

std::vector<GroupEdit>& ObjectEdits::Editing(std::size_t iNumber) {
  // Asking again for the open object gives the same vector with its changes so far, and nothing is
  // packed.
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
    char kinds[kKindBytes] = {};
    unsigned otherLines = 0;
    for (std::size_t n = 0; n < kAttributeCount; ++n) {
      const AttributeEdit& word = edit.Attributes[n];
      // The low two bits hold the kind and the upper two what is expected, so both enumerations
      // must stay below 4. Attribute 3, for example, goes into the upper half of kinds[1].
      const unsigned kind = static_cast<unsigned>(word.Type) | static_cast<unsigned>(word.Expected) << 2;
      kinds[n / 2] =
          static_cast<char>(static_cast<unsigned>(static_cast<unsigned char>(kinds[n / 2])) | kind << (n % 2 * 4));
      // The line of an unchanged attribute is not stored, so Unpack does not bring it back.
      if (!Unchanged(word) && word.Line != edit.Line) otherLines |= 1u << n;
    }
    Packing.append(kinds, kKindBytes);
    Packing.push_back(static_cast<char>(otherLines));
    for (std::size_t n = 0; n < kAttributeCount; ++n) {
      const AttributeEdit& word = edit.Attributes[n];
      if (Unchanged(word)) continue;
      if ((otherLines >> n & 1) != 0) AppendPackedCount(Packing, word.Line);
      if (word.Type == AttributeEdit::Kind::Give) AppendText(Packing, word.Text);
      if (word.Expected == AttributeEdit::Before::Text) AppendText(Packing, word.Old);
    }
  }
  // The old record is replaced whole. The number comes from UnpackedNumber, so Editing must finish
  // the old object before it sets the new number.
  Packed.Truncate(UnpackedNumber, 0);
  Packed.Append(UnpackedNumber, Packing);
}

void ObjectEdits::Unpack(std::size_t iNumber, std::vector<GroupEdit>& oEdits) const {
  oEdits.clear();
  if (iNumber >= Packed.Count()) return;
  const std::string_view packed = Packed.Record(iNumber);
  // No count of edits is stored: the record's end ends the loop, so each pass must consume exactly
  // the bytes that Pack wrote for one edit.
  for (std::size_t at = 0; at < packed.size();) {
    GroupEdit& edit = oEdits.emplace_back();
    edit.Group = static_cast<KELGroup>(packed[at++]);
    edit.Line = ReadPackedCount(packed, at);
    const std::string_view kinds = packed.substr(at, kKindBytes);
    const auto otherLines = static_cast<unsigned char>(packed[at + kKindBytes]);
    at += kKindBytes + 1;
    for (std::size_t n = 0; n < kAttributeCount; ++n) {
      AttributeEdit& word = edit.Attributes[n];
      const unsigned kind = static_cast<unsigned>(static_cast<unsigned char>(kinds[n / 2])) >> (n % 2 * 4) & 15u;
      word.Type = static_cast<AttributeEdit::Kind>(kind & 3);
      word.Expected = static_cast<AttributeEdit::Before>(kind >> 2);
      // Needs both the kind and the expectation set above, as they decide whether a line or texts
      // follow.
      if (Unchanged(word)) continue;
      word.Line = (otherLines >> n & 1) != 0 ? ReadPackedCount(packed, at) : edit.Line;
      if (word.Type == AttributeEdit::Kind::Give) ReadText(packed, at, word.Text);
      if (word.Expected == AttributeEdit::Before::Text) ReadText(packed, at, word.Old);
    }
  }
}

}  // namespace TavexGps
