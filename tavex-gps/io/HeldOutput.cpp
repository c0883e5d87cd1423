/*
 * Gathers output in memory and moves it to a temporary file as it grows; passing it on replays the
 * file first, then the text still in memory, which is the newer part.
 */
#include "io/HeldOutput.h"

namespace TavexGps {

HeldOutput::~HeldOutput() {
  if (File != nullptr) std::fclose(File);
}

void HeldOutput::Spill() {
  if (!Error.empty()) return;
  if (File == nullptr) File = std::tmpfile();
  if (File == nullptr || std::fwrite(Text.data(), 1, Text.size(), File) != Text.size()) {
    Error = "cannot hold the output back in a temporary file";
  }
  Spilled = true;
  Text.clear();
}

void HeldOutput::Clear() {
  Text.clear();
  if (File != nullptr) std::fclose(File);
  File = nullptr;
  Spilled = false;
  Error.clear();
}

bool HeldOutput::PassTo(OutputBuffer& ioOutput) {
  return PassOn([&ioOutput](std::string_view iText) {
    ioOutput.Append(iText);
    ioOutput.FlushIfFull();
  });
}

bool HeldOutput::PassOn(const std::function<void(std::string_view)>& iTake) {
  if (Spilled && Error.empty()) {
    // The flush brings out a write that fails late, and the stream must be repositioned between
    // writing and reading.
    if (std::fflush(File) != 0 || std::fseek(File, 0, SEEK_SET) != 0) {
      Error = "cannot read back the output held in a temporary file";
      return false;
    }
    char block[1 << 16];
    for (std::size_t count; (count = std::fread(block, 1, sizeof block, File)) > 0;) {
      iTake(std::string_view(block, count));
    }
    // A read error ends the loop just as the end of the file does, and iTake may already have
    // taken earlier blocks.
    if (std::ferror(File) != 0) Error = "cannot read back the output held in a temporary file";
  }
  if (!Error.empty()) return false;
  iTake(Text);
  Text.clear();
  return true;
}

}  // namespace TavexGps
