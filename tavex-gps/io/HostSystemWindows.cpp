#include "io/HostSystem.h"

#include <windows.h>
#include <fcntl.h>
#include <io.h>
#include <shellapi.h>

#include <algorithm>
#include <bit>
#include <cerrno>
#include <cstdint>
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
  const std::wstring path = StandIn::WidePath(iPath);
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

std::string LastErrorText() { return StandIn::SystemErrorText(LastError); }

namespace {

// The C library counts the bytes of one read or write in an unsigned int.
constexpr std::size_t kMostBytesAtOnce = std::size_t{1} << 30;

}  // namespace

// The C library's read and write leave the system's error of the ReadFile or WriteFile that failed.
std::ptrdiff_t ReadSome(int iDescriptor, char* oBuffer, std::size_t iLength) {
  const int count = _read(iDescriptor, oBuffer, static_cast<unsigned>(std::min(iLength, kMostBytesAtOnce)));
  if (count < 0) LastError = GetLastError();
  return count;
}

std::ptrdiff_t WriteSome(int iDescriptor, const char* iBytes, std::size_t iLength) {
  const int count = _write(iDescriptor, iBytes, static_cast<unsigned>(std::min(iLength, kMostBytesAtOnce)));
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

// _isatty holds for any character device, the NUL device too; only a console shows a line.
bool IsTerminal(int iDescriptor) {
  const auto handle = std::bit_cast<HANDLE>(_get_osfhandle(iDescriptor));
  DWORD mode = 0;
  return handle != INVALID_HANDLE_VALUE && GetConsoleMode(handle, &mode) != 0;
}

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
