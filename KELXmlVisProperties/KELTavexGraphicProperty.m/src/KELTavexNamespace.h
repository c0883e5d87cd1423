#pragma once

// What identifies the graphic-property block in a document: the wrapper's "name" and the two
// namespaces it declares.

// The host part of the block's namespace is the one value of the format chosen here; it is a name
// only, never fetched, and must stay the same in every save so that documents compare equal.
#define KEL_TAVEX_SCHEMA_HOST "tavex.example.org"

inline constexpr const char* KELTavexWrapperName = "GraphicPropertySet";
inline constexpr const char* KELTavexSchemaNamespace = "http://" KEL_TAVEX_SCHEMA_HOST "/xsd/Tavex.xsd";
inline constexpr const char* KELSchemaInstanceNamespace = "http://www.w3.org/2001/XMLSchema-instance";
