#pragma once

#include <cstddef>
#include <string_view>
#include <vector>

#include "xml/XmlDocumentParser.h"

namespace TavexGps {

// What a job confirms of a piece whose end the splitter guessed, while the piece is parsed: that
// the cut there is one the splitter would have made had it scanned up to it. The parser itself
// confirms that the cut lies in character data and that the elements open there have the names
// of the prefix's, since the piece's suffix, which closes those, parses only then. This checks
// the rest: that those elements are the prefix's own, none of them closed and another opened in
// its place (whose id and namespaces the next piece's prefix would lack), and that no block
// stood in the innermost of them, which would go unseen by a block after the cut. Where either
// fails, it stops the parse, and the piece fails.
// It hands every event on to the handler it wraps; a piece whose end is known (depth 0) goes to
// that handler straight (ForParser), as a whole document does.
class GuessedEndCheck final : public XmlElementHandler {
 public:
  // iDepth: how many elements the piece's prefix opens, and the guessed end leaves open.
  GuessedEndCheck(XmlElementHandler& ioHandler, std::size_t iDepth) : Handler(ioHandler), CutDepth(iDepth) {}

  // The handler for the parser: this check, or the wrapped handler where there is nothing to
  // confirm.
  XmlElementHandler& ForParser() { return CutDepth != 0 ? *this : Handler; }
  // The parser to stop where the guess fails: given before it parses.
  void StopsParser(XmlDocumentParser& ioParser) { Parser = &ioParser; }

  void StartDocument() override { Handler.StartDocument(); }
  void StartElement(std::string_view iPrefix, std::string_view iLocalName, const std::vector<XmlAttribute>& iAttributes,
                    XmlPosition iPosition, bool iInDocument) override;
  void EndElement(bool iInDocument) override;
  bool TakesText() const override { return Handler.TakesText(); }
  void Characters(std::string_view iText) override { Handler.Characters(iText); }

 private:
  XmlElementHandler& Handler;
  XmlDocumentParser* Parser = nullptr;
  std::size_t CutDepth;
  std::size_t Depth = 0;
  // The elements opened at the depths of the prefix's: its own, and any that replaced one.
  std::size_t OpenedAtCutDepths = 0;
};

}  // namespace TavexGps
