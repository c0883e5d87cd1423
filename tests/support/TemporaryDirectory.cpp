/*
 * Claims a new directory by trying random names until one can be created, and removes the whole
 * tree on destruction.
 */
#include "TemporaryDirectory.h"

#include <random>
#include <stdexcept>
#include <string>
#include <system_error>

namespace fs = std::filesystem;

TemporaryDirectory::TemporaryDirectory(std::u8string_view iStem) {
  std::random_device random;
  // Only a taken name leads to another try; other failures make create_directory throw.
  for (int attempt = 0; attempt < 100; ++attempt) {
    const std::string number = std::to_string(random());
    fs::path candidate =
        fs::temp_directory_path() / (std::u8string(iStem) + u8"-" + std::u8string(number.begin(), number.end()));
    // False when the name is taken: another run made it first.
    if (fs::create_directory(candidate)) {
      Path = std::move(candidate);
      return;
    }
  }
  throw std::runtime_error("cannot make a directory under " + fs::temp_directory_path().string());
}

TemporaryDirectory::~TemporaryDirectory() {
  std::error_code ignored;
  // The error_code overload reports file system errors without throwing, which would end the
  // program here.
  fs::remove_all(Path, ignored);
}
