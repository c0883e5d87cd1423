#pragma once

#include <string>

namespace TavexGps {

// A file written anew that takes the place of the one at a path only once it is whole: the new
// content goes to a temporary file in the same directory, which is flushed to disk, given the
// permissions of the file it replaces (or those a new file gets), and renamed over the path.
// Until then the file at the path stays as it was, whatever happens: the temporary file is
// removed when the replacement is abandoned, and also when SIGINT, SIGTERM, SIGHUP or SIGPIPE
// ends the process (on Windows: Ctrl+C, Ctrl+Break or the console closing, after which the run says
// it was interrupted and ends with STATUS_CONTROL_C_EXIT). One replacement at a time in a process.
class FileReplacement {
 public:
  FileReplacement() = default;
  FileReplacement(const FileReplacement&) = delete;
  FileReplacement& operator=(const FileReplacement&) = delete;
  // Abandons the replacement unless it was committed.
  ~FileReplacement();

  // Makes the temporary file beside iPath (beside the file a symbolic link leads to); false with
  // the reason, worded for the user, otherwise.
  bool Begin(const std::string& iPath, std::string& oError);
  // Where the new content is written.
  int Descriptor() const { return Temporary; }
  // Flushes the new content to disk and puts it in the file's place; false with the reason, the
  // temporary file removed, otherwise.
  bool Commit(std::string& oError);

 private:
  void Abandon();

  std::string Target;
  std::string TemporaryPath;
  int Temporary = -1;
};

}  // namespace TavexGps
