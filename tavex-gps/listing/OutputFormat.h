#pragma once

namespace TavexGps {

// How load and decode print what they read: the listing form, JSON Lines for scripts, or (load
// and diff) the properties in words as a CSV table or as a workbook; and, for the Python module
// alone, diff's differences packed (listing/PackedObjects.h), which no option of the tool names.
enum class OutputFormat { Text, Json, Csv, Xlsx, Packed };

}  // namespace TavexGps
