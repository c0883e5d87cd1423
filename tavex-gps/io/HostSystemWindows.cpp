#include "io/HostSystem.h"

#include <windows.h>
#include <fcntl.h>
#include <io.h>
#include <shellapi.h>

#include <algorithm>
#include <bit>
#include <cerrno>
#include <cstdint>

#include "WindowsText.h"

namespace TavexGps {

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
  for (int i = 0; i < count; ++i) StandIn::AppendUtf8(wide[i], wcslen(wide[i]), arguments.emplace_back());
  LocalFree(wide);
  return arguments;
}

int OpenForReading(const std::string& iPath) {
  const std::wstring path = StandIn::WidePath(iPath);
  if (path.empty()) {
    errno = ENOENT;
    return -1;
  }
  // Shared for writing and deleting, as a file being read is on Linux: apply --in-place then
  // replaces the document it reads.
  const HANDLE file = CreateFileW(path.c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                                  nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
  if (file == INVALID_HANDLE_VALUE) {
    const DWORD error = GetLastError();
    const DWORD attributes = GetFileAttributesW(path.c_str());
    if (attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY) != 0) {
      errno = EISDIR;
    } else if (error == ERROR_FILE_NOT_FOUND || error == ERROR_PATH_NOT_FOUND || error == ERROR_INVALID_NAME) {
      errno = ENOENT;
    } else {
      errno = EACCES;
    }
    return -1;
  }
  const int descriptor = _open_osfhandle(reinterpret_cast<intptr_t>(file), _O_RDONLY | _O_BINARY);
  if (descriptor < 0) CloseHandle(file);
  return descriptor;
}

namespace {

// The C library counts the bytes of one read or write in an unsigned int.
constexpr std::size_t kMostBytesAtOnce = std::size_t{1} << 30;

}  // namespace

std::ptrdiff_t ReadSome(int iDescriptor, char* oBuffer, std::size_t iLength) {
  return _read(iDescriptor, oBuffer, static_cast<unsigned>(std::min(iLength, kMostBytesAtOnce)));
}

std::ptrdiff_t WriteSome(int iDescriptor, const char* iBytes, std::size_t iLength) {
  return _write(iDescriptor, iBytes, static_cast<unsigned>(std::min(iLength, kMostBytesAtOnce)));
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
  program.resize(length);
  const std::size_t separator = program.find_last_of(L"\\/");
  if (separator == std::wstring::npos) return ".";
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
