#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace TavexGps {

// The names of the temporary files that a replacement writes beside a file NAME, on every
// system: ".NAME.tavex-gps-PID-XXXXXX", the process's id in decimal and six letters or digits,
// so that the next run can tell a killed run's leftover from anything else and whose it was.

// What such names beside iName start with: ".NAME.tavex-gps-".
std::string TemporaryStem(std::string_view iName);
// A name for process iProcess's temporary file beside iName, its letters drawn from iSeed.
std::string TemporaryName(std::string_view iName, std::uint64_t iProcess, std::uint64_t iSeed);
// The process that made the temporary file named iEntry, whose name starts with iStem; 0 when
// iEntry is no such file's name, exactly.
std::uint64_t TemporaryMaker(std::string_view iEntry, std::string_view iStem);

}  // namespace TavexGps
