#pragma once

// The program's exit statuses: scripts tell bad input from a wrong command line by them.
namespace TavexGps {

inline constexpr int kExitSuccess = 0;
inline constexpr int kExitBadInput = 1;
inline constexpr int kExitUsage = 2;
// diff --exit-code: the documents differ.
inline constexpr int kExitDiffers = 3;

}  // namespace TavexGps
