#include "ChangeListing.h"

#include <algorithm>
#include <cstring>

#include "LoadedObjects.h"
#include "io/Messages.h"
#include "io/WrittenNumber.h"
#include "listing/ListingFormat.h"

namespace py = pybind11;

namespace TavexGpsPython {

namespace {

// A listing carries ids and group names as single tokens of a line.
void CheckToken(std::string_view iText, const char* iWhat) {
  if (!iText.empty() && iText.find_first_of(" \t\r\n#") == std::string_view::npos) return;
  throw ModuleError(std::string(iWhat) + " " + TavexGps::Quoted(iText) +
                    " is not one token of a listing: it is empty or holds white space or '#'");
}

}  // namespace

std::size_t ChangeListing::Read(std::span<char> oBuffer) {
  while (Text.size() - TextAt < oBuffer.size() && Objects != py::iterator::sentinel()) ListNext();
  // For a buffer that is not empty, 0 comes back only when the iterable is exhausted and its text
  // delivered.
  const std::size_t count = std::min(oBuffer.size(), Text.size() - TextAt);
  std::memcpy(oBuffer.data(), Text.data() + TextAt, count);
  TextAt += count;
  if (TextAt == Text.size()) {
    Text.clear();
    TextAt = 0;
  }
  return count;
}

void ChangeListing::ListNext() {
  const LoadedObject object = ObjectOf(*Objects);
  ++Objects;
  const std::string id = object.Id.cast<std::string>();
  ObjectLines.Start(++Lines);
  try {
    CheckToken(id, "the object id");
    TavexGps::AppendObjectLine(Text, id);
    for (const py::handle group : object.Groups) {
      const py::tuple pair = py::reinterpret_borrow<py::tuple>(group);
      const std::string name = pair[0].cast<std::string>();
      const std::string_view octets = pair[1].cast<std::string_view>();
      CheckToken(name, "the group name");
      TavexGps::AppendGroupLine(Text, name,
                                std::span(reinterpret_cast<const std::uint8_t*>(octets.data()), octets.size()));
      ++Lines;
    }
  } catch (ModuleError& error) {
    throw ModuleError("objects[" + TavexGps::NumberString(ObjectLines.Count() - 1) + "]: " + error.what());
  }
}

ModuleError ChangeListing::Error(const TavexGps::ListingReader& iReader) const {
  // The lines of the listing these objects make mean nothing to the script: the fault names the
  // object by its index, and not the line of a group given before.
  const TavexGps::InputFault& fault = iReader.Error();
  return ModuleError("objects[" + TavexGps::NumberString(ObjectAt(fault.Line)) + "]: " + fault.Text);
}

}  // namespace TavexGpsPython
