#pragma once

namespace TavexGps {

// How load and decode print what they read: the listing form, JSON Lines for scripts, or (load
// and diff) the properties in words as a CSV table or as a workbook.
enum class OutputFormat { Text, Json, Csv, Xlsx };

}  // namespace TavexGps
