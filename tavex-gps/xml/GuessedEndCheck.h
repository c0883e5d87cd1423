#pragma once

#include <cstddef>
#include <string_view>

#include "KELTavexNames.h"
#include "KELTavexNamespace.h"

namespace TavexGps {

// What a job confirms of a piece whose end the splitter guessed, as the piece is parsed
// (XmlDocumentParser::ConfirmGuessedEnd): that the cut there is one the splitter would have made
// had it scanned up to it. The parser itself confirms that the cut lies in character data and
// that the elements open there have the names of the prefix's, since the piece's suffix, which
// closes those, parses only then. This checks the rest: that those elements are the prefix's own,
// none of them closed and another opened in its place (whose id and namespaces the next piece's
// prefix would lack), and that no block stood in the innermost of them, which would go unseen by
// a block after the cut. Both of the parser's back ends ask it at each element, without a call
// of their handler more.
class GuessedEndCheck {
 public:
  // iDepth: how many elements the piece's prefix opens, and the guessed end leaves open; 0 for a
  // whole document or a piece whose end the splitter found, which leaves nothing to check.
  void Expect(std::size_t iDepth) { CutDepth = iDepth; }

  // An element starts: false where it breaks the guess, and the parse is to fail.
  bool Starts(std::string_view iPrefix, std::string_view iLocalName) {
    if (CutDepth == 0) return true;
    // The splitter takes a block by its tag's whole name, as it stands.
    const bool block = iPrefix.empty() && KELIsName(iLocalName, KELTavexBlockElement);
    const bool replaces = Depth < CutDepth && ++OpenedAtCutDepths > CutDepth;
    const bool broken = replaces || (block && Depth == CutDepth);
    ++Depth;
    return !broken;
  }
  void Ends() {
    if (CutDepth != 0) --Depth;
  }

  static constexpr std::string_view kBroken = "the piece's guessed end is no place to cut";

 private:
  std::size_t CutDepth = 0;
  std::size_t Depth = 0;
  // The elements opened at the depths of the prefix's: its own, and any that replaced one.
  std::size_t OpenedAtCutDepths = 0;
};

}  // namespace TavexGps
