/*
 * Turns one group's octets into Python values and texts back into octets. Decode, Words and Octets
 * each resolve the group name through GroupOf before any decoding or wording starts, so an unknown
 * name raises ModuleError first. Words and Octets share the ModuleWords object, one for the saving
 * direction and the other for loading. Widths stands apart and reads the plug-in's thickness
 * table.
 */
#include "GroupFunctions.h"

#include <array>
#include <charconv>
#include <cstdint>
#include <optional>
#include <span>
#include <vector>

#include "KELTavexNames.h"
#include "ModuleErrors.h"
#include "ModuleHost.h"
#include "StandInHost.h"
#include "commands/RecordFields.h"
#include "io/Messages.h"
#include "listing/GroupDecoding.h"
#include "words/GroupWords.h"

namespace py = pybind11;

namespace TavexGpsPython {

namespace {

using namespace TavexGps;

// The span points into the bytes object's own buffer, so iOctets must outlive it.
std::span<const std::uint8_t> OctetsOf(const py::bytes& iOctets) {
  const std::string_view octets = iOctets;
  return std::span(reinterpret_cast<const std::uint8_t*>(octets.data()), octets.size());
}

}  // namespace

std::size_t GroupOf(std::string_view iName) {
  const std::optional<KELGroup> group = KELFindGroup(iName);
  if (!group) throw ModuleError("unknown group " + Quoted(iName) + ": a group is " + NameList(KELGroupNames, " or "));
  return static_cast<std::size_t>(*group);
}

// The status is put in the dict, not raised, and the fields are added whatever it says. The cast
// to int matters for character-sized fields, which pybind11 would otherwise turn into str.
py::dict Decode(const std::string& iGroup, const py::bytes& iOctets) {
  DecodedRecord record;
  const HRESULT status = DecodeGroupOctets(GroupOf(iGroup), OctetsOf(iOctets), record);
  py::dict decoded;
  decoded["status"] = StatusName(status);
  for (const RecordField& field : kRecordFields) decoded[py::str(field.Name)] = static_cast<int>(record.*field.Member);
  return decoded;
}

py::dict Words(const std::string& iGroup, const py::bytes& iOctets) {
  const GroupTextViews& texts = ModuleWords().Saved(static_cast<KELGroup>(GroupOf(iGroup)), OctetsOf(iOctets));
  py::dict words;
  for (std::size_t word = 0; word < kAttributeCount; ++word) {
    const std::optional<std::string_view>& text = texts.Texts[word];
    // An attribute without a text and one with an empty text are both left out.
    if (text && !text->empty()) words[py::str(kAttributeNames[word])] = py::str(text->data(), text->size());
  }
  return words;
}

py::bytes Octets(const std::string& iGroup, const py::dict& iWords) {
  const auto group = static_cast<KELGroup>(GroupOf(iGroup));
  GroupTexts texts;
  for (const auto& [key, value] : iWords) {
    const std::string name = py::cast<std::string>(key);
    const std::optional<Attribute> word = FindAttribute(name);
    if (!word)
      throw ModuleError("unknown attribute " + Quoted(name) + ": an attribute is " + NameList(kAttributeNames, " or "));
    texts[*word] = py::cast<std::string>(value);
  }
  std::vector<std::uint8_t> octets;
  // LoadFault fills octets as it checks the texts; they are returned only when it reports no
  // fault.
  if (const std::optional<InputFault> error = ModuleWords().LoadFault(group, texts, octets))
    throw ModuleError(iGroup + " " + error->Attribute + ": " + error->Text);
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
    // Going through the text drops the digits that widening a float adds: 0.1f widened is
    // 0.10000000149011612, while the text "0.1" parses to 0.1. Text that does not parse would
    // leave the 0 set here.
    double width = 0;
    std::from_chars(text.data(), text.data() + text.size(), width);
    widths.append(width);
  }
  return widths;
}

}  // namespace TavexGpsPython
