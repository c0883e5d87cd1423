#include "io/OutputBuffer.h"

#include <unistd.h>

#include <algorithm>
#include <cerrno>

#include "io/HostSystem.h"

namespace TavexGps {

OutputBuffer::OutputBuffer() : Descriptor(STDOUT_FILENO) { Text.reserve(kBlockSize + (kBlockSize >> 2)); }

OutputBuffer::~OutputBuffer() { Flush(); }

bool OutputBuffer::Flush() {
  Written += Text.size();
  auto written = static_cast<std::size_t>(std::min<std::uint64_t>(Skipping, Text.size()));
  Skipping -= written;
  while (WriteError.empty() && written < Text.size()) {
    const std::ptrdiff_t count = WriteSome(Descriptor, Text.data() + written, Text.size() - written);
    if (count >= 0) {
      written += static_cast<std::size_t>(count);
    } else if (errno != EINTR) {
      WriteError = "cannot write the output: " + LastErrorText();
    }
  }
  Text.clear();
  return WriteError.empty();
}

}  // namespace TavexGps
