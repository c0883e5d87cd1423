#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "words/GroupWords.h"

namespace TavexGps {

// What is wrong with iText as the text of iAttribute, which the load path would read otherwise than
// it says (it takes any text, falling back where one does not fit); empty when nothing is.
std::string AttributeTextFault(Attribute iAttribute, std::string_view iText);

// A cell's text as the load path takes it, from what spreadsheets write: TRUE or False for Show
// and Pick in lower case, and a Width's decimal comma (0,7, as Excel writes in much of Europe) a
// point. Anything else stays as it is.
void TakeSpreadsheetText(Attribute iAttribute, std::string& ioText);

// Whether iCell is what a spreadsheet makes of iText when it reads it as a number: leading zeros
// dropped (000080 as 80), an exponent worked out (001e05 as 100000, 0e1234 as 0, 123e45 as
// 1.23E+47), where iCell is not iText itself.
bool IsSpreadsheetNumberOf(std::string_view iCell, std::string_view iText);
// The texts a spreadsheet may show for iText read as a number (written out, and in the scientific
// form, 1E+05, that it may write instead); none where it reads iText as its own text.
std::vector<std::string> SpreadsheetNumberForms(std::string_view iText);

// The widths that a line width of the host lies near are those above 0 and at most half the last
// step (from the largest host width but one to the largest) beyond the largest: this limit.
float HostWidthLimit();
// What is wrong with the width iText, a number, when it is out of those bounds; empty when it is not.
std::string WidthBoundFault(std::string_view iText, float iLimit);

}  // namespace TavexGps
