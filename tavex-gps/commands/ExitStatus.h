#pragma once

// The program's exit statuses: scripts tell bad input from a wrong command line by them.
namespace TavexGps {

inline constexpr int kExitSuccess = 0;
inline constexpr int kExitBadInput = 1;
inline constexpr int kExitUsage = 2;

}  // namespace TavexGps
