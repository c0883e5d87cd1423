#pragma once

#include <cstdint>

namespace TavexGps {

// What entity references may expand to in one document, in bytes: an allowance plus a multiple of
// the document read so far. One large entity referred to many times asks for work that grows with
// the product of the two, from a document of a few hundred kilobytes; both parsers refuse the
// document once their count passes the budget.
class ExpansionBudget {
 public:
  static constexpr std::uint64_t kAllowance = std::uint64_t{16} << 20;
  static constexpr std::uint64_t kPerDocumentByte = 10;

  // Counts iBytes more of expanded text, iDocumentBytes of the document being read so far; false
  // once the count is past the budget.
  bool Spend(std::uint64_t iBytes, std::uint64_t iDocumentBytes) {
    Spent += iBytes;
    return Spent <= kAllowance + kPerDocumentByte * iDocumentBytes;
  }

 private:
  std::uint64_t Spent = 0;
};

// The words of the refusal.
constexpr const char* kExpansionRefused =
    "entity references expand without bound (an entity that refers to itself, or nested entities "
    "that multiply their text); the document is refused";

}  // namespace TavexGps
