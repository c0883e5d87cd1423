#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <string_view>

namespace TavexGps {

// iText as a JSON string, escaped by the JSON library, and U+0085, U+2028 and U+2029 as \u0085,
// \u2028 and \u2029; bytes that are no UTF-8 become U+FFFD.
void AppendJsonString(std::string& oText, std::string_view iText);

// One line of JSON Lines per object, {"id": ..., "groups": [{"name": ..., "octets": ...}, ...]},
// written as the object's groups come, so that an object of any number of groups takes no more
// memory than one of them.
class JsonObjectLine {
 public:
  void Start(std::string& oText, std::string_view iId);
  // Opens the object's next group with its name and its octets as a listing writes them; members
  // added before the next group go into this one.
  void StartGroup(std::string& oText, std::string_view iName, std::span<const std::uint8_t> iOctets);
  // Writes the key of one more member of the open group; the caller appends its value.
  void AddMember(std::string& oText, std::string_view iKey);
  // Closes the object's line; nothing when none is open.
  void End(std::string& oText);
  // Closes the object's line with one more member of the object after its groups, a string.
  void End(std::string& oText, std::string_view iKey, std::string_view iValue);

 private:
  void CloseGroup(std::string& oText);
  void CloseGroups(std::string& oText);

  bool ObjectOpen = false;
  bool GroupOpen = false;
};

}  // namespace TavexGps
