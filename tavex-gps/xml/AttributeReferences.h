#pragma once

#include <libxml/entities.h>

#include <string>
#include <string_view>

namespace TavexGps {

// Finds a general entity by name, as the parser's getEntity handler does; null for none.
using EntityLookup = xmlEntityPtr (*)(void* iContext, const xmlChar* iName);

// An attribute value that a parser without entity substitution hands over holds its references as
// written: "&name;" for a general entity, "&#38;" for an ampersand (every other character reference
// and the predefined entities it has replaced). This appends to oValue the value the document means,
// as a substituting parser makes it: each entity's replacement text with its own references
// resolved and its white space made blanks. The parser has checked every entity it passed on for
// loops and well-formedness; the lookup is where a caller counts and bounds what references expand
// to. Returns null, or why the value cannot be resolved (a lookup that refused, nesting deeper than
// the parser allows, a malformed reference).
const char* ResolveAttributeReferences(void* iContext, EntityLookup iLookup, std::string_view iValue,
                                       std::string& oValue);

}  // namespace TavexGps
