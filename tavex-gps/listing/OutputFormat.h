#pragma once

namespace TavexGps {

// How load and decode print what they read: the listing form, or JSON Lines for scripts.
enum class OutputFormat { Text, Json };

}  // namespace TavexGps
