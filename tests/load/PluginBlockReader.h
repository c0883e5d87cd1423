#pragma once

#include <string>
#include <utility>
#include <vector>

// One child element of a "Plugin" block as an independent XML parser (libxml2) reads it.
struct BlockElement {
  std::string Prefix;
  std::string LocalName;
  std::string NamespaceUri;
  std::vector<std::pair<std::string, std::string>> Attributes;
};

// The child elements of every "Plugin" element of the document, in document order; none for an
// empty text. A document that is not well-formed fails the calling test and gives no elements.
std::vector<BlockElement> ReadPluginBlocks(const std::string& iDocument);
