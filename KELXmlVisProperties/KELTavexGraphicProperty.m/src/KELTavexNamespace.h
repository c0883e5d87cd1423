#pragma once

// What identifies the graphic-property block in a document: its element, the wrapper's "name",
// the two namespaces it declares and the prefix its own elements take.

// The host part of the block's namespace is the one value of the format chosen here; it is a name
// only, never fetched, and must stay the same in every save so that documents compare equal.
#define KEL_TAVEX_SCHEMA_HOST "tavex.example.org"

inline constexpr const char* KELTavexBlockElement = "Plugin";
inline constexpr const char* KELTavexWrapperName = "GraphicPropertySet";
inline constexpr const char* KELTavexElementPrefix = "plugin";
inline constexpr const char* KELTavexSchemaNamespace = "http://" KEL_TAVEX_SCHEMA_HOST "/xsd/Tavex.xsd";
inline constexpr const char* KELSchemaInstanceNamespace = "http://www.w3.org/2001/XMLSchema-instance";
