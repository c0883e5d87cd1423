#pragma once

#include <string>
#include <string_view>

#include "words/GroupWords.h"

namespace TavexGps {

// What is wrong with iText as the text of iWord, which the load path would read otherwise than
// it says (it takes any text, falling back where one does not fit); empty when nothing is.
std::string WordTextFault(Word iWord, std::string_view iText);

}  // namespace TavexGps
