#include "io/HostSystem.h"

// windows.h first: shellapi.h builds on its declarations.
#include <windows.h>

#include <fcntl.h>
#include <io.h>
#include <shellapi.h>
#include <unistd.h>

#include <algorithm>
#include <bit>
#include <cerrno>
#include <cstdint>
#include <cstring>
#include <mutex>
#include <string_view>

#include "WindowsText.h"

namespace TavexGps {

void LimitLibrarySearch() {
  SetDefaultDllDirectories(LOAD_LIBRARY_SEARCH_SYSTEM32 | LOAD_LIBRARY_SEARCH_APPLICATION_DIR);
}

void PrepareStandardStreams() {
  _setmode(_fileno(stdin), _O_BINARY);
  _setmode(_fileno(stdout), _O_BINARY);
  _setmode(_fileno(stderr), _O_BINARY);
}

// main's arguments are in the ANSI code page, which cannot hold every file name; the command
// line itself is kept in UTF-16.
std::vector<std::string> ProgramArguments(int iCount, char** iArguments) {
  int count = 0;
  wchar_t** wide = CommandLineToArgvW(GetCommandLineW(), &count);
  if (wide == nullptr) return std::vector<std::string>(iArguments, iArguments + iCount);
  std::vector<std::string> arguments;
  arguments.reserve(static_cast<std::size_t>(count));
  for (int i = 0; i < count; ++i) {
    if (i > 0 && std::wstring_view(wide[i]) == L"/?") {
      arguments.emplace_back("--help");
      continue;
    }
    StandIn::AppendUtf8(wide[i], wcslen(wide[i]), arguments.emplace_back());
  }
  LocalFree(wide);
  return arguments;
}

namespace {

// winerror.h's ERROR_DIRECTORY_NOT_SUPPORTED, which MinGW's lacks.
constexpr DWORD kDirectoryNotSupported = 336;

// The Windows error behind the last failed call of this file on the thread, for LastErrorText.
thread_local DWORD LastError = ERROR_SUCCESS;

int Failed(DWORD iError, int iErrno) {
  LastError = iError;
  errno = iErrno;
  return -1;
}

}  // namespace

int OpenForReading(const std::string& iPath) {
  const std::wstring path = StandIn::FilePath(iPath);
  if (path.empty()) return Failed(ERROR_INVALID_NAME, ENOENT);
  // Shared for writing and deleting, as a file being read is on Linux: apply --in-place then
  // replaces the document it reads.
  const HANDLE file = CreateFileW(path.c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                                  nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
  if (file == INVALID_HANDLE_VALUE) {
    const DWORD error = GetLastError();
    // A directory cannot be opened as a file, and the system says only that access is denied.
    const DWORD attributes = GetFileAttributesW(path.c_str());
    if (attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY) != 0) {
      return Failed(kDirectoryNotSupported, EISDIR);
    }
    const bool missing = error == ERROR_FILE_NOT_FOUND || error == ERROR_PATH_NOT_FOUND || error == ERROR_INVALID_NAME;
    return Failed(error, missing ? ENOENT : EACCES);
  }
  const int descriptor = _open_osfhandle(reinterpret_cast<intptr_t>(file), _O_RDONLY | _O_BINARY);
  if (descriptor < 0) {
    CloseHandle(file);
    return Failed(ERROR_TOO_MANY_OPEN_FILES, EMFILE);
  }
  return descriptor;
}

std::string LastErrorText() {
  // The system's message table may have no words for the code (wine's has none): Linux's, then.
  if (LastError == kDirectoryNotSupported) return "Is a directory";
  return StandIn::SystemErrorText(LastError);
}

bool AloneOnItsConsole() {
  DWORD processes[2];
  return GetConsoleProcessList(processes, 2) == 1;
}

std::string UnreadablePathHint(const std::string& iPath) {
  if (iPath.find_first_of("*?") == std::string::npos) return {};
  return " (cmd does not expand wildcards; to run a command on each file: for %f in (" + iPath +
         ") do tavex-gps load \"%f\")";
}

namespace {

// The C library counts the bytes of one read or write in an unsigned int.
constexpr std::size_t kMostBytesAtOnce = std::size_t{1} << 30;

// The console a descriptor writes to or reads from, or null when it is none: _isatty holds for
// any character device, the NUL device too.
HANDLE ConsoleOf(int iDescriptor) {
  const auto handle = std::bit_cast<HANDLE>(_get_osfhandle(iDescriptor));
  DWORD mode = 0;
  return handle != INVALID_HANDLE_VALUE && GetConsoleMode(handle, &mode) != 0 ? handle : nullptr;
}

// What a user types on the console, as UTF-16 whatever its code page, turned into UTF-8. Ctrl+Z
// ends the input, as it does for Windows programs (the bytes themselves would carry it on as a
// character); what comes after it is not read.
std::ptrdiff_t ReadFromConsole(HANDLE iConsole, char* oBuffer, std::size_t iLength) {
  static std::string unread;
  static bool ended = false;
  while (unread.empty() && !ended) {
    wchar_t typed[4096];
    DWORD count = 0;
    if (ReadConsoleW(iConsole, typed, sizeof typed / sizeof typed[0], &count, nullptr) == 0) {
      return Failed(GetLastError(), EIO);
    }
    const std::wstring_view text(typed, count);
    const std::size_t end = text.find(L'\x1a');
    ended = count == 0 || end != std::wstring_view::npos;
    StandIn::AppendUtf8(text.data(), std::min(end, text.size()), unread);
  }
  const std::size_t count = std::min(iLength, unread.size());
  std::memcpy(oBuffer, unread.data(), count);
  unread.erase(0, count);
  return static_cast<std::ptrdiff_t>(count);
}

}  // namespace

// The C library's read and write leave the system's error of the ReadFile or WriteFile that failed.
std::ptrdiff_t ReadSome(int iDescriptor, char* oBuffer, std::size_t iLength) {
  iLength = std::min(iLength, kMostBytesAtOnce);
  if (const HANDLE console = iDescriptor == STDIN_FILENO ? ConsoleOf(iDescriptor) : nullptr) {
    return ReadFromConsole(console, oBuffer, iLength);
  }
  const int count = _read(iDescriptor, oBuffer, static_cast<unsigned>(iLength));
  if (count < 0) LastError = GetLastError();
  return count;
}

namespace {

// How many bytes at the end of iText begin a UTF-8 character that the next write completes.
std::size_t UnfinishedCharacter(std::string_view iText) {
  for (std::size_t back = 1; back <= std::min<std::size_t>(3, iText.size()); ++back) {
    const auto byte = static_cast<unsigned char>(iText[iText.size() - back]);
    if ((byte & 0xC0) == 0x80) continue;
    const std::size_t length = byte >= 0xF0 ? 4 : byte >= 0xE0 ? 3 : byte >= 0xC0 ? 2 : 1;
    return length > back ? back : 0;
  }
  return 0;
}

// A console shows UTF-16, whatever its code page: the program's UTF-8 is written to it as such,
// where the bytes themselves would show in the console's code page (437, say). A character cut
// between two writes waits for the rest of its bytes; one remainder for each of the two streams.
std::ptrdiff_t WriteToConsole(HANDLE iConsole, int iDescriptor, const char* iBytes, std::size_t iLength) {
  static std::mutex lock;
  static std::string unfinished[2];
  const std::lock_guard<std::mutex> hold(lock);
  std::string& held = unfinished[iDescriptor == STDOUT_FILENO ? 0 : 1];
  held.append(iBytes, iLength);
  const std::size_t whole = held.size() - UnfinishedCharacter(held);
  std::wstring text;
  if (whole > 0) {
    const int size = MultiByteToWideChar(CP_UTF8, 0, held.data(), static_cast<int>(whole), nullptr, 0);
    text.resize(static_cast<std::size_t>(std::max(size, 0)));
    MultiByteToWideChar(CP_UTF8, 0, held.data(), static_cast<int>(whole), text.data(), size);
  }
  held.erase(0, whole);
  // A console takes a bounded amount at a time; no surrogate pair is cut in two.
  constexpr std::size_t kMostUnitsAtOnce = 8192;
  for (std::size_t written = 0; written < text.size();) {
    std::size_t units = std::min(kMostUnitsAtOnce, text.size() - written);
    if (units < text.size() - written && text[written + units - 1] >= 0xD800 && text[written + units - 1] <= 0xDBFF) {
      --units;
    }
    DWORD count = 0;
    if (WriteConsoleW(iConsole, text.data() + written, static_cast<DWORD>(units), &count, nullptr) == 0 || count == 0) {
      return Failed(GetLastError(), EIO);
    }
    written += count;
  }
  return static_cast<std::ptrdiff_t>(iLength);
}

}  // namespace

std::ptrdiff_t WriteSome(int iDescriptor, const char* iBytes, std::size_t iLength) {
  iLength = std::min(iLength, kMostBytesAtOnce);
  const bool standard = iDescriptor == STDOUT_FILENO || iDescriptor == STDERR_FILENO;
  if (const HANDLE console = standard ? ConsoleOf(iDescriptor) : nullptr) {
    return WriteToConsole(console, iDescriptor, iBytes, iLength);
  }
  const int count = _write(iDescriptor, iBytes, static_cast<unsigned>(iLength));
  if (count < 0) LastError = GetLastError();
  return count;
}

// The C library's tmpfile makes its file in the root of the drive, where a user may not write.
std::FILE* OpenTemporaryFile() {
  wchar_t directory[MAX_PATH + 1];
  wchar_t path[MAX_PATH + 1];
  const DWORD length = GetTempPathW(MAX_PATH + 1, directory);
  if (length == 0 || length > MAX_PATH || GetTempFileNameW(directory, L"tvx", 0, path) == 0) return nullptr;
  const HANDLE file = CreateFileW(path, GENERIC_READ | GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS,
                                  FILE_ATTRIBUTE_TEMPORARY | FILE_FLAG_DELETE_ON_CLOSE, nullptr);
  if (file == INVALID_HANDLE_VALUE) {
    DeleteFileW(path);
    return nullptr;
  }
  const int descriptor = _open_osfhandle(std::bit_cast<intptr_t>(file), _O_BINARY);
  if (descriptor < 0) {
    CloseHandle(file);
    return nullptr;
  }
  std::FILE* stream = _fdopen(descriptor, "w+b");
  if (stream == nullptr) _close(descriptor);
  return stream;
}

bool IsTerminal(int iDescriptor) { return ConsoleOf(iDescriptor) != nullptr; }

std::string ProgramDirectory() {
  std::wstring program(32768, L'\0');
  const DWORD length = GetModuleFileNameW(nullptr, program.data(), static_cast<DWORD>(program.size()));
  // A name cut short at the buffer's end is no whole path: the current directory is no stand-in.
  if (length == 0 || length >= program.size()) return {};
  program.resize(length);
  const std::size_t separator = program.find_last_of(L"\\/");
  if (separator == std::wstring::npos) return {};
  std::string directory;
  StandIn::AppendUtf8(program.data(), separator, directory);
  return directory;
}

unsigned AvailableProcessors() {
  DWORD_PTR process = 0;
  DWORD_PTR system = 0;
  if (GetProcessAffinityMask(GetCurrentProcess(), &process, &system) == 0) return 1;
  const int count = std::popcount(static_cast<std::uint64_t>(process));
  return count > 0 ? static_cast<unsigned>(count) : 1;
}

}  // namespace TavexGps
