#pragma once

#include <string>

namespace TavexGps {

// A file written anew that takes the place of the one at a path only once it is whole: the new
// content goes to a temporary file in the same directory, which is flushed to disk, given the
// owner, group and permissions of the file it replaces (or those a new file gets), and renamed
// over the path. Until then the file at the path stays as it was, whatever happens: the temporary
// file is removed when the replacement is abandoned, and also when a signal ends the process (on
// Windows: Ctrl+C, Ctrl+Break or the console closing, after which the run says it was
// interrupted and ends with STATUS_CONTROL_C_EXIT). On Linux it has no name until it is whole
// where the file system allows, so that even a killed run leaves nothing; elsewhere it is
// ".NAME.tavex-gps-XXXXXX" beside the file. One replacement at a time in a process.
//
// On POSIX systems the file being replaced is locked (flock) from Begin to the end of the
// replacement, so that runs on one file take turns, and a run that waited finds the file that the
// other one left. A symbolic link, and a file, in a sticky directory that every user may write
// are used only where the kernel's protected rules would let the caller use them.
class FileReplacement {
 public:
  FileReplacement() = default;
  FileReplacement(const FileReplacement&) = delete;
  FileReplacement& operator=(const FileReplacement&) = delete;
  // Abandons the replacement unless it was committed.
  ~FileReplacement();

  // Makes the temporary file beside iPath (beside the file a symbolic link leads to); false with
  // the reason, worded for the user, otherwise: iPath is no regular file, the caller may not
  // write it, or the temporary file cannot be made. Call it before the file at iPath is opened
  // for reading, so that it is read only once it is locked.
  bool Begin(const std::string& iPath, std::string& oError);
  // Where the new content is written.
  int Descriptor() const { return Temporary; }
  // Flushes the new content to disk and puts it in the file's place; false with the reason, the
  // temporary file removed, otherwise, and also when the file is replaced but its directory could
  // not be flushed to disk.
  bool Commit(std::string& oError);

 private:
  void Abandon();

  std::string Target;
  std::string TemporaryStem;
  std::string TemporaryPath;  // empty while the temporary file has no name
  int Temporary = -1;
  int Directory = -1;
  int Locked = -1;
};

}  // namespace TavexGps
