#include "io/OutputBuffer.h"

#include <unistd.h>

#include <algorithm>
#include <cerrno>

#include "io/HeldOutput.h"
#include "io/HostSystem.h"

namespace TavexGps {

OutputBuffer::OutputBuffer() : Descriptor(STDOUT_FILENO) { Text.reserve(kBlockSize + (kBlockSize >> 2)); }

// A run that ends by an exception writes what it has, as a run that fails does, without asking
// again whether the held output stands: that question may be what threw. Nothing may throw from
// here; where writing what is left needs memory there is none of, it stays unwritten.
OutputBuffer::~OutputBuffer() {
  try {
    PassOnHeld();
    Flush();
  } catch (...) {
  }
}

bool OutputBuffer::Flush() {
  // The pending text is handed on at most once: whatever throws below (the hold-back's check, room
  // for what is held), it is gone from here, so that no later Flush writes it again.
  const struct ClearedAtEnd {
    std::string& Text;
    ~ClearedAtEnd() { Text.clear(); }
  } cleared{Text};
  Written += Text.size();
  const auto skipped = static_cast<std::size_t>(std::min<std::uint64_t>(Skipping, Text.size()));
  Skipping -= skipped;
  const std::string_view text = std::string_view(Text).substr(skipped);
  if (Held != nullptr && HeldStands()) PassOnHeld();
  if (Held != nullptr) {
    Held->Pending().append(text);
    Held->FlushIfFull();
    if (WriteError.empty()) WriteError = Held->Failure();
  } else {
    WriteOut(text);
  }
  return WriteError.empty();
}

void OutputBuffer::WriteOut(std::string_view iText) {
  if (Through) {
    if (!iText.empty()) Through(iText);
    return;
  }
  while (WriteError.empty() && !iText.empty()) {
    const std::ptrdiff_t count = WriteSome(Descriptor, iText.data(), iText.size());
    if (count >= 0) {
      iText.remove_prefix(static_cast<std::size_t>(count));
    } else if (errno != EINTR) {
      WriteError = "cannot write the output: " + LastErrorText();
    }
  }
}

void OutputBuffer::HoldBackUntil(std::function<bool()> iStands) {
  Held = std::make_unique<HeldOutput>();
  HeldStands = std::move(iStands);
}

void OutputBuffer::PassOnHeld() {
  // Held is emptied first, so later blocks are written directly; what is still in Text waits for
  // the next Flush.
  const std::unique_ptr<HeldOutput> held = std::move(Held);
  HeldStands = nullptr;
  if (held != nullptr && !held->PassOn([this](std::string_view iText) { WriteOut(iText); }) && WriteError.empty()) {
    WriteError = held->Failure();
  }
}

void OutputBuffer::DropHeld() {
  if (Held == nullptr) return;
  Held.reset();
  HeldStands = nullptr;
  // Dropped, but still counted in Appended().
  Written += Text.size();
  Text.clear();
}

}  // namespace TavexGps
