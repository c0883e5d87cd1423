#pragma once

#include <memory>
#include <string>

#include "io/InputFile.h"

namespace TavexGps {

// A file written anew that takes the place of the one at a path only once it is whole: the new
// content goes to a temporary file in the same directory, which is flushed to disk, given the
// owner, group and permissions of the file it replaces (or those a new file gets), and renamed
// over the path. Until then the file at the path stays as it was, whatever happens: the temporary
// file is removed when the replacement is abandoned, and also when a signal ends the process (on
// Windows: Ctrl+C, Ctrl+Break or the console closing, after which the run says it was
// interrupted and ends with STATUS_CONTROL_C_EXIT). On Linux it has no name until it is whole
// where the file system allows; elsewhere, and from the moment it is named until the rename, it is
// ".NAME.tavex-gps-PID-XXXXXX" beside the file, which a later replacement of the file removes
// once that process is gone. One replacement at a time in a process.
//
// The file being replaced is one file from Begin to Commit: it is opened once, without following a
// link in its last step, and its lock, owner, group, permissions and, for an edit in place, its
// content all come from that one opening; the rename happens only while the name still leads to
// it. On POSIX systems it is locked (flock) from Begin to the end of the replacement, so that runs
// on one file take turns, and a run that waited finds the file that the other one left. A symbolic
// link, and a file, in a sticky directory that every user may write are used only where the
// kernel's protected rules would let the caller use them.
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
  // Whether iPath leads where the path given to Begin led: to the same name in the same
  // directory, after links. A run that writes its own input then reads it with OpenOriginal.
  bool Replaces(const std::string& iPath) const;
  // The file being replaced, for reading from its start, named iName in messages: the very file
  // that Begin opened, checked and locked. Null, with the reason in oError, when there is none or
  // the caller may not read it.
  std::unique_ptr<InputFile> OpenOriginal(const std::string& iName, std::string& oError) const;
  // Where the new content is written.
  int Descriptor() const { return Temporary; }
  // Flushes the new content to disk and puts it in the file's place; false with the reason, the
  // temporary file removed, otherwise: also when the name no longer leads to the file that Begin
  // opened, and when the file is replaced but its directory could not be flushed to disk.
  bool Commit(std::string& oError);

 private:
  void Abandon();

  std::string Given;          // the path as the caller named it
  std::string Target;         // where it leads
  std::string Name;           // the last step of Target, in Directory
  std::string TemporaryName;  // in Directory; empty while the temporary file has no name
  int Temporary = -1;
  int Directory = -1;
  int Original = -1;          // the file being replaced, -1 when there is none
  bool OriginalRead = false;  // whether Original is open for reading (else it only marks the file)
  int OriginalError = 0;      // why it could not be opened for reading
  bool DirectoryFlushed = false;
};

}  // namespace TavexGps
