/*
 * Parses a saved document with libxml2 and copies out the elements inside its blocks.
 * ReadPluginBlocks owns the parsed tree, CollectBlocks walks it, and ReadElement copies names and
 * attributes into strings, so the result stays valid after the tree is freed.
 */
#include "PluginBlockReader.h"

#include <gtest/gtest.h>
#include <libxml/parser.h>
#include <libxml/tree.h>

#include <memory>

namespace {

std::string Text(const xmlChar* iText) { return iText != nullptr ? reinterpret_cast<const char*>(iText) : ""; }

BlockElement ReadElement(xmlNode* iElement) {
  BlockElement element;
  element.LocalName = Text(iElement->name);
  if (iElement->ns != nullptr) {
    element.Prefix = Text(iElement->ns->prefix);
    element.NamespaceUri = Text(iElement->ns->href);
  }
  for (xmlAttr* attribute = iElement->properties; attribute != nullptr; attribute = attribute->next) {
    // libxml2 allocates this string, so it must be released with xmlFree. An attribute with an
    // empty value can give null here, which Text turns into an empty string.
    const std::unique_ptr<xmlChar, decltype(xmlFree)> value(xmlNodeListGetString(iElement->doc, attribute->children, 1),
                                                            xmlFree);
    element.Attributes.emplace_back(Text(attribute->name), Text(value.get()));
  }
  return element;
}

void CollectBlocks(xmlNode* iNode, std::vector<BlockElement>& oElements) {
  for (xmlNode* node = iNode; node != nullptr; node = node->next) {
    if (node->type != XML_ELEMENT_NODE) continue;
    // Only a Plugin element without a namespace counts as a block. Its children are taken as they
    // are and not searched, so a Plugin nested directly inside one is returned as an element, not
    // opened.
    if (Text(node->name) == "Plugin" && node->ns == nullptr) {
      for (xmlNode* child = node->children; child != nullptr; child = child->next) {
        if (child->type == XML_ELEMENT_NODE) oElements.push_back(ReadElement(child));
      }
    } else {
      CollectBlocks(node->children, oElements);
    }
  }
}

}  // namespace

std::vector<BlockElement> ReadPluginBlocks(const std::string& iDocument) {
  std::vector<BlockElement> elements;
  // An object with nothing to write gets no text at all.
  if (iDocument.empty()) return elements;
  const std::unique_ptr<xmlDoc, decltype(&xmlFreeDoc)> document(
      xmlReadMemory(iDocument.data(), static_cast<int>(iDocument.size()), "saved.xml", nullptr,
                    XML_PARSE_NONET | XML_PARSE_NOERROR | XML_PARSE_NOWARNING),
      &xmlFreeDoc);
  if (document == nullptr) {
    ADD_FAILURE() << "not well-formed XML:\n" << iDocument;
    return elements;
  }
  CollectBlocks(xmlDocGetRootElement(document.get()), elements);
  return elements;
}
