#include "io/TemporaryNames.h"

#include <charconv>
#include <cstddef>

#include "io/WrittenNumber.h"

namespace TavexGps {

namespace {

constexpr std::string_view kTemporaryMark = ".tavex-gps-";
constexpr std::size_t kTemporaryLetters = 6;
constexpr std::string_view kLetters = "abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789";

}  // namespace

std::string TemporaryStem(std::string_view iName) {
  std::string stem = ".";
  stem.append(iName);
  stem.append(kTemporaryMark);
  return stem;
}

std::string TemporaryName(std::string_view iName, std::uint64_t iProcess, std::uint64_t iSeed) {
  std::string name = TemporaryStem(iName);
  AppendNumber(name, static_cast<unsigned long long>(iProcess));
  name.push_back('-');
  for (std::size_t i = 0; i < kTemporaryLetters; ++i) {
    name.push_back(kLetters[iSeed % kLetters.size()]);
    iSeed /= kLetters.size();
  }
  return name;
}

std::uint64_t TemporaryMaker(std::string_view iEntry, std::string_view iStem) {
  if (!iEntry.starts_with(iStem)) return 0;
  const std::string_view rest = iEntry.substr(iStem.size());
  std::uint64_t process = 0;
  const auto [end, error] = std::from_chars(rest.data(), rest.data() + rest.size(), process);
  const std::string_view letters(end, static_cast<std::size_t>(rest.data() + rest.size() - end));
  if (error != std::errc() || end == rest.data() || rest.front() == '0' || letters.size() != kTemporaryLetters + 1 ||
      letters.front() != '-' || letters.substr(1).find_first_not_of(kLetters) != std::string_view::npos) {
    return 0;
  }
  return process;
}

}  // namespace TavexGps
