#pragma once

#include <algorithm>
#include <cstddef>
#include <span>
#include <string_view>

#include "io/ByteSource.h"

namespace TavexTest {

// Hands its text out in short reads, as a pipe may: the reads take FirstStep, FirstStep + 1, ...
// LastStep bytes in turn, and then begin again, so that lines, characters and tags straddle them.
class ShortReads final : public TavexGps::ByteSource {
 public:
  ShortReads(std::string_view iText, std::size_t iFirstStep, std::size_t iLastStep)
      : Rest(iText), FirstStep(iFirstStep), LastStep(iLastStep), Step(iFirstStep) {}
  std::size_t Read(std::span<char> oBuffer) override {
    const std::size_t count = std::min({oBuffer.size(), Rest.size(), Step});
    Step = Step == LastStep ? FirstStep : Step + 1;
    std::copy_n(Rest.data(), count, oBuffer.data());
    Rest.remove_prefix(count);
    return count;
  }

 private:
  std::string_view Rest;
  std::size_t FirstStep;
  std::size_t LastStep;
  std::size_t Step;
};

}  // namespace TavexTest
