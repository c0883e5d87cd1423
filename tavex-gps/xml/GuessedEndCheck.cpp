/*
 * Forwards each element to the wrapped handler, then stops the parse if one of the prefix's
 * elements was replaced or a block starts directly in the innermost of them.
 */
#include "xml/GuessedEndCheck.h"

#include "KELTavexNames.h"
#include "KELTavexNamespace.h"

namespace TavexGps {

void GuessedEndCheck::StartElement(std::string_view iPrefix, std::string_view iLocalName,
                                   const std::vector<XmlAttribute>& iAttributes, XmlPosition iPosition,
                                   bool iInDocument) {
  Handler.StartElement(iPrefix, iLocalName, iAttributes, iPosition, iInDocument);
  // The splitter takes a block by its tag's whole name, as it stands.
  const bool block = iPrefix.empty() && KELIsName(iLocalName, KELTavexBlockElement);
  // With CutDepth 2, the two prefix elements count 1 and 2; closing the inner one and opening
  // another at depth 1 counts 3, which breaks the guess.
  const bool replaces = Depth < CutDepth && ++OpenedAtCutDepths > CutDepth;
  if (replaces || (block && Depth == CutDepth)) Parser->Stop("the piece's guessed end is no place to cut");
  ++Depth;
}

void GuessedEndCheck::EndElement(bool iInDocument) {
  Handler.EndElement(iInDocument);
  --Depth;
}

}  // namespace TavexGps
