#pragma once

#include <cstddef>
#include <cstdio>
#include <string>
#include <vector>

namespace TavexGps {

// What the operating system does its own way, for the rest of the tool to use alike on Linux and
// on Windows.

// DLLs are loaded from the system's directory and the program's own only, never from the current
// directory or PATH, where anyone may have put one (Windows; the POSIX loader searches no such
// place). Called first in main, before any library is loaded.
void LimitLibrarySearch();

// Standard input and output carry bytes as they are (on Windows, no CR added before LF nor taken
// away), and on POSIX systems the signals that end a run are handled (io/EndingSignals.h); called
// once, before anything is read or written and before any thread starts.
void PrepareStandardStreams();

// The program's arguments as UTF-8, whatever the system's code page (on Windows, read through the
// wide API, and "/?", Windows' way to ask for help, given as --help); iArguments are main's.
std::vector<std::string> ProgramArguments(int iCount, char** iArguments);

// Opens a file named in UTF-8 for reading, as a descriptor for read(), or -1 with errno set.
int OpenForReading(const std::string& iPath);

// Why the last of the calls above that failed on this thread failed, in the system's own words
// (on Windows, those of the Windows error behind the C library's errno; for a directory, Linux's).
std::string LastErrorText();

// What a message adds, for the user who typed it, when no file at iPath can be read: on Windows,
// where cmd passes a wildcard on to the program as it stands, how to run a command on each file
// that one names; empty elsewhere, and for a path without one.
std::string UnreadablePathHint(const std::string& iPath);

// read() and write() of a descriptor, up to iLength bytes: the count done, or -1 with errno set.
std::ptrdiff_t ReadSome(int iDescriptor, char* oBuffer, std::size_t iLength);
std::ptrdiff_t WriteSome(int iDescriptor, const char* iBytes, std::size_t iLength);

// A temporary file for reading and writing that no other program can open and that the system
// deletes when it is closed, or when the program ends in any way; null when it cannot be made.
std::FILE* OpenTemporaryFile();

// Whether a descriptor is the user's terminal (a console on Windows), where a progress line may
// be drawn.
bool IsTerminal(int iDescriptor);

// The directory of the running program, without a separator at its end; empty when the system
// cannot say where the program lies.
std::string ProgramDirectory();

// Whether the program is alone on its console: one that Windows made for it, as for a program
// started from Explorer, and that closes when it ends. Never on POSIX systems.
bool AloneOnItsConsole();

// The processors this process may run on, at least 1.
unsigned AvailableProcessors();

}  // namespace TavexGps
