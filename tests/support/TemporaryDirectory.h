#pragma once

#include <filesystem>
#include <string_view>

// A new directory under the system's temporary directory, named iStem and a random number (build
// trees that run their tests at the same time share that directory); removed with everything in
// it. The stem is UTF-8, so that a test can use a name that is not ASCII.
class TemporaryDirectory {
 public:
  explicit TemporaryDirectory(std::u8string_view iStem);
  TemporaryDirectory(const TemporaryDirectory&) = delete;
  TemporaryDirectory& operator=(const TemporaryDirectory&) = delete;
  ~TemporaryDirectory();

  const std::filesystem::path& Get() const { return Path; }

 private:
  std::filesystem::path Path;
};
