/*
 * Expands the references of a value from left to right, appending to the caller's string. Append
 * copies literal runs and hands each reference to AppendCharacter or AppendEntity; the latter
 * calls Append again on an entity's replacement text, one level deeper. A null return means go on.
 * The first message ends every level and reaches the caller, with the text appended before it
 * still in the string.
 */
#include "xml/AttributeReferences.h"

#include <libxml/parserInternals.h>

#include <charconv>
#include <string>

namespace TavexGps {

namespace {

// The parser's own bound on nested entities.
constexpr int kMaxEntityDepth = 40;

constexpr const char* kMalformedReference = "malformed reference in an attribute value";

struct Resolver {
  void* Context;
  EntityLookup Lookup;
  std::string& Value;

  const char* Append(std::string_view iText, bool iReplacementText, int iDepth) {
    // The value itself is depth 0, so forty nested entities pass and a forty-first is refused.
    if (iDepth > kMaxEntityDepth) return "entities nested too deeply in an attribute value";
    while (!iText.empty()) {
      const std::size_t ampersand = iText.find('&');
      AppendLiteral(iText.substr(0, ampersand), iReplacementText);
      if (ampersand == std::string_view::npos) return nullptr;
      iText.remove_prefix(ampersand + 1);
      const std::size_t semicolon = iText.find(';');
      if (semicolon == std::string_view::npos || semicolon == 0) return kMalformedReference;
      const std::string_view reference = iText.substr(0, semicolon);
      iText.remove_prefix(semicolon + 1);
      // With "1&#38;2" as the replacement text of e, "x&e;y" becomes "x1&2y": the resolved
      // ampersand goes straight to Value and is not scanned again. The name is copied because the
      // lookup needs a null-terminated string.
      const char* error = reference.front() == '#' ? AppendCharacter(reference.substr(1))
                                                   : AppendEntity(std::string(reference), iDepth);
      if (error != nullptr) return error;
    }
    return nullptr;
  }

  // Literal white space of a replacement text becomes a blank, as in the value itself, which the
  // parser has normalised already.
  void AppendLiteral(std::string_view iText, bool iReplacementText) {
    const std::size_t start = Value.size();
    Value.append(iText);
    if (!iReplacementText) return;
    // Starts at the text just added, so a line feed written earlier by a character reference stays
    // one.
    for (std::size_t i = start; i < Value.size(); ++i) {
      if (Value[i] == '\t' || Value[i] == '\n' || Value[i] == '\r') Value[i] = ' ';
    }
  }

  const char* AppendCharacter(std::string_view iDigits) {
    int base = 10;
    if (!iDigits.empty() && iDigits.front() == 'x') {
      base = 16;
      iDigits.remove_prefix(1);
    }
    unsigned point = 0;
    const auto [end, error] = std::from_chars(iDigits.data(), iDigits.data() + iDigits.size(), point, base);
    // "&#x41;" arrives as "x41" and gives 65, "A". Trailing characters, overflow and code points
    // that XML forbids, such as 0, are refused.
    if (iDigits.empty() || error != std::errc() || end != iDigits.data() + iDigits.size() ||
        !IS_CHAR(static_cast<int>(point))) {
      return kMalformedReference;
    }
    xmlChar encoded[8];
    const int length = xmlCopyCharMultiByte(encoded, static_cast<int>(point));
    Value.append(reinterpret_cast<const char*>(encoded), static_cast<std::size_t>(length));
    return nullptr;
  }

  const char* AppendEntity(const std::string& iName, int iDepth) {
    const xmlEntityPtr entity = Lookup(Context, reinterpret_cast<const xmlChar*>(iName.c_str()));
    // An entity the document does not declare (possible only where an external subset might) adds
    // nothing, as in a substituting parser.
    if (entity == nullptr) return nullptr;
    // Appended without a scan, since the content of amp is a bare ampersand that Append would take
    // for the start of a reference.
    if (entity->etype == XML_INTERNAL_PREDEFINED_ENTITY) {
      Value.append(reinterpret_cast<const char*>(entity->content), static_cast<std::size_t>(entity->length));
      return nullptr;
    }
    if (entity->etype != XML_INTERNAL_GENERAL_ENTITY || entity->content == nullptr) return kMalformedReference;
    const std::string_view text(reinterpret_cast<const char*>(entity->content),
                                static_cast<std::size_t>(entity->length));
    return Append(text, true, iDepth + 1);
  }
};

}  // namespace

const char* ResolveAttributeReferences(void* iContext, EntityLookup iLookup, std::string_view iValue,
                                       std::string& oValue) {
  Resolver resolver{iContext, iLookup, oValue};
  return resolver.Append(iValue, false, 0);
}

}  // namespace TavexGps
