/*
 * Turns the 32-bit error code of a failed XML read into a short text fit to show a user. A
 * constant table pairs each known code with its wording, and the one public function searches it
 * from the top. A code without a row still gets an answer: a general sentence with the code in
 * hexadecimal. Nothing here changes after compilation, so calls share no mutable state and may
 * come in any order.
 */
#include "xml/XmlLiteErrors.h"

#include <cstdint>
#include <string>

#include "io/HexDigits.h"
#include "xml/ExpansionBudget.h"

namespace TavexGps {

namespace {

// One row of the table. The rows are brace-initialised by position, so the code must stay first
// and the text second, and both must be constant expressions for the table to be constexpr.
struct ErrorText {
  // Unsigned, because values such as 0xc00cee00 have the top bit set: in braces they would not
  // convert to a signed 32-bit integer. A signed HRESULT converted to this type keeps its bits and
  // so still matches.
  std::uint32_t Code;
  // A view owns no characters, so a row must point at text that lasts as long as the table, as
  // string literals do.
  std::string_view Text;
};

// XmlLite's documented reader errors: input and encoding (MX_E_), well-formedness (WC_E_),
// namespaces (NC_E_) and the reader's own limits (SC_E_).
constexpr ErrorText kErrorTexts[] = {
    {0xc00cee00, "malformed input"},
    {0xc00cee01, "the document ends too early"},
    {0xc00cee02, "the encoding is not supported"},
    {0xc00cee03, "the document switches to an encoding it cannot switch to"},
    {0xc00cee04, "the encoding signature (byte order mark) is not recognised"},
    {0xc00cee20, "the document is not well-formed"},
    {0xc00cee21, "white space is needed here"},
    {0xc00cee22, "a ';' is needed here"},
    {0xc00cee23, "a '>' is needed here"},
    {0xc00cee24, "a quote is needed here"},
    {0xc00cee25, "a '=' is needed here"},
    {0xc00cee26, "'<' is not allowed in an attribute value"},
    {0xc00cee27, "a hexadecimal digit is needed here"},
    {0xc00cee28, "a decimal digit is needed here"},
    {0xc00cee29, "a '[' is needed here"},
    {0xc00cee2a, "a '(' is needed here"},
    {0xc00cee2b, "a character that XML does not allow"},
    {0xc00cee2c, "a character that a name cannot hold"},
    {0xc00cee2d, "syntax error"},
    {0xc00cee2e, "malformed CDATA section"},
    {0xc00cee2f, "malformed comment"},
    {0xc00cee30, "malformed conditional section"},
    {0xc00cee31, "malformed ATTLIST declaration"},
    {0xc00cee32, "malformed DOCTYPE declaration"},
    {0xc00cee33, "malformed ELEMENT declaration"},
    {0xc00cee34, "malformed ENTITY declaration"},
    {0xc00cee35, "malformed NOTATION declaration"},
    {0xc00cee36, "NDATA is needed here"},
    {0xc00cee37, "PUBLIC is needed here"},
    {0xc00cee38, "SYSTEM is needed here"},
    {0xc00cee39, "a name is needed here"},
    {0xc00cee3a, "the document needs one root element, and nothing but markup after it"},
    {0xc00cee3b, "the end tag does not match the start tag"},
    {0xc00cee3c, "an attribute is given twice in one tag"},
    {0xc00cee3d, "a text declaration must come first"},
    {0xc00cee3e, "a name starting with \"xml\" is reserved"},
    {0xc00cee3f, "malformed text declaration"},
    {0xc00cee40, "malformed XML declaration"},
    {0xc00cee41, "malformed encoding name"},
    {0xc00cee42, "malformed public identifier"},
    {0xc00cee43, "a parameter entity is not allowed within a declaration of the internal subset"},
    {0xc00cee44, "a parameter entity between declarations must hold whole declarations"},
    {0xc00cee45, "an entity refers to itself"},
    {0xc00cee46, "an entity's replacement text is not well-formed"},
    {0xc00cee47, "reference to an undeclared entity"},
    {0xc00cee48, "reference to an unparsed entity"},
    {0xc00cee49, "reference to an external entity in an attribute value"},
    {0xc00cee4a, "malformed processing instruction"},
    {0xc00cee4b, "malformed system identifier"},
    {0xc00cee4c, "a '?' is needed here"},
    {0xc00cee4d, "']]>' is not allowed in text"},
    {0xc00cee4e, "text after the root element"},
    {0xc00cee4f, "a DTD is not allowed"},
    {0xc00cee50, "xml:space must be \"default\" or \"preserve\""},
    {0xc00cee60, "the document breaks the rules of XML namespaces"},
    {0xc00cee61, "a character that a qualified name cannot hold"},
    {0xc00cee62, "a qualified name may hold one colon only"},
    {0xc00cee63, "a colon is not allowed in this name"},
    {0xc00cee64, "a prefix is declared twice"},
    {0xc00cee65, "namespace prefix is not declared"},
    {0xc00cee66, "a namespace prefix cannot be bound to the empty URI"},
    {0xc00cee67, "the prefix \"xml\" may be bound only to its own namespace"},
    {0xc00cee68, "the prefix \"xmlns\" cannot be declared"},
    {0xc00cee69, "the namespace of \"xml\" may be bound only to the prefix xml"},
    {0xc00cee6a, "the namespace of \"xmlns\" cannot be bound to a prefix"},
    {0xc00cee80, "the document is beyond a limit of the reader"},
    {0xc00cee81, "elements nested too deeply"},
    {0xc00cee82, kExpansionRefused},
    {0xc00ce01d, "malformed decimal character reference"},
    {0xc00ce01e, "malformed hexadecimal character reference"},
    {0xc00ce01f, "a character reference to a character that XML does not allow"},
    {0xc00ce06e, "the document's bytes do not match its encoding"},
    // Not the reader's own code: an XmlLite that lacks a part of XML (wine's, the DOCTYPE) answers it.
    {0x80004001,
     "the system's XML reader, XmlLite, cannot read this document: it does not implement a part of XML "
     "that the document uses (E_NOTIMPL)"},
};

}  // namespace

// Success is not treated apart: 0 has no row and would come out as malformed XML, so the function
// is for codes of failures only.
std::string XmlLiteErrorText(std::uint32_t iCode) {
  for (const ErrorText& entry : kErrorTexts) {
    // The first match wins, so a second row with the same code would never be reached. The search
    // compares codes rather than indexing by them because they have gaps (0xc00cee04 is followed
    // by 0xc00cee20), which also leaves the order of the rows free. The caller gets a copy of its
    // own.
    if (entry.Code == iCode) return std::string(entry.Text);
  }
  std::string text = "malformed XML (XmlLite error 0x";
  // Eight digits, highest first, with leading zeros kept: 0x80004005, which has no row, gives 8 at
  // shift 28 and 5 at shift 0. The shift is signed so that it can fall to -4 and end the loop. The
  // higher digits are not masked off here, so HexDigit has to look at the low four bits alone.
  for (int shift = 28; shift >= 0; shift -= 4) text.push_back(HexDigit(iCode >> shift));
  text.push_back(')');
  return text;
}

}  // namespace TavexGps
