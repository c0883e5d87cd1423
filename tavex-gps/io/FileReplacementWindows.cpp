#include "io/FileReplacement.h"

#include <fcntl.h>
#include <io.h>
#include <windows.h>

#include <atomic>
#include <cstdint>
#include <cstring>
#include <string>

#include "WindowsText.h"
#include "io/Messages.h"
#include "io/WrittenNumber.h"

namespace TavexGps {

namespace {

// The temporary file that the console's control handler removes, which runs on a thread of its
// own while the program goes on: the path in storage of its own, set before the flag, and the
// message that says what became of the file being replaced.
wchar_t PathToRemove[32768];
std::string InterruptedMessage;
std::atomic<bool> RemoveOnSignal{false};

// Ctrl+C, Ctrl+Break or the console closing while a file is being replaced: the temporary file goes,
// the user is told, and the process ends as Windows ends a program on Ctrl+C.
BOOL WINAPI RemoveOnControl(DWORD) {
  if (!RemoveOnSignal.exchange(false)) return FALSE;
  DeleteFileW(PathToRemove);
  ReportError(InterruptedMessage);
  ExitProcess(static_cast<UINT>(STATUS_CONTROL_C_EXIT));
}

std::string SystemReason(const std::string& iWhat, DWORD iError) {
  return iWhat + ": " + StandIn::SystemErrorText(iError);
}

// The directory part of a path, with its separator, empty when it has none.
std::wstring DirectoryOf(const std::wstring& iPath) {
  const std::size_t separator = iPath.find_last_of(L"\\/:");
  return separator == std::wstring::npos ? std::wstring() : iPath.substr(0, separator + 1);
}

std::wstring NameOf(const std::wstring& iPath) {
  const std::size_t separator = iPath.find_last_of(L"\\/:");
  return separator == std::wstring::npos ? iPath : iPath.substr(separator + 1);
}

}  // namespace

FileReplacement::~FileReplacement() { Abandon(); }

bool FileReplacement::Begin(const std::string& iPath, std::string& oError) {
  Target = iPath;
  const std::wstring target = StandIn::FilePath(iPath);
  if (target.empty()) {
    oError = "cannot write " + iPath + ": the name is not a path in UTF-8";
    return false;
  }
  const DWORD attributes = GetFileAttributesW(target.c_str());
  if (attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY) != 0) {
    oError = "cannot replace " + iPath + ": it is not a regular file";
    return false;
  }
  static bool handlerSet = SetConsoleCtrlHandler(RemoveOnControl, TRUE) != 0;
  static_cast<void>(handlerSet);
  // A name of its own beside the file, made anew until no file has it.
  const std::wstring stem = DirectoryOf(target) + L"." + NameOf(target) + L".tavex-gps-";
  for (unsigned attempt = 0; attempt < 100 && Temporary < 0; ++attempt) {
    const std::wstring path =
        stem + std::to_wstring(GetCurrentProcessId()) + L"-" + std::to_wstring(GetTickCount64() + attempt);
    if (path.size() >= sizeof PathToRemove / sizeof PathToRemove[0]) {
      oError = SystemReason("cannot write " + iPath, ERROR_FILENAME_EXCED_RANGE);
      return false;
    }
    // Shared for deleting, so that the control handler can remove the file while it is open.
    const HANDLE file = CreateFileW(path.c_str(), GENERIC_WRITE, FILE_SHARE_DELETE, nullptr, CREATE_NEW,
                                    FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file == INVALID_HANDLE_VALUE) {
      if (GetLastError() == ERROR_FILE_EXISTS) continue;
      oError = SystemReason("cannot make a temporary file beside " + iPath, GetLastError());
      return false;
    }
    Temporary = _open_osfhandle(reinterpret_cast<intptr_t>(file), _O_WRONLY | _O_BINARY);
    if (Temporary < 0) {
      CloseHandle(file);
      DeleteFileW(path.c_str());
      break;
    }
    StandIn::AppendUtf8(path.c_str(), path.size(), TemporaryPath);
    std::memcpy(PathToRemove, path.c_str(), (path.size() + 1) * sizeof(wchar_t));
    InterruptedMessage = "interrupted: " + iPath + " is left as it was";
    RemoveOnSignal.store(true);
  }
  if (Temporary < 0) {
    oError = SystemReason("cannot make a temporary file beside " + iPath, GetLastError());
    return false;
  }
  return true;
}

bool FileReplacement::Commit(std::string& oError) {
  const HANDLE file = reinterpret_cast<HANDLE>(_get_osfhandle(Temporary));
  if (file == INVALID_HANDLE_VALUE || !FlushFileBuffers(file)) {
    oError = SystemReason("cannot write " + Target, GetLastError());
    Abandon();
    return false;
  }
  const int closed = _close(Temporary);
  Temporary = -1;
  if (closed != 0) {
    oError = SystemReason("cannot write " + Target, GetLastError());
    Abandon();
    return false;
  }
  // ReplaceFile keeps the replaced file's attributes and access rights; a file that is not there
  // yet is the temporary one renamed.
  const std::wstring target = StandIn::FilePath(Target);
  const std::wstring temporary = StandIn::WidePath(TemporaryPath);
  const bool replaced = GetFileAttributesW(target.c_str()) != INVALID_FILE_ATTRIBUTES
                            ? ReplaceFileW(target.c_str(), temporary.c_str(), nullptr, REPLACEFILE_IGNORE_MERGE_ERRORS,
                                           nullptr, nullptr) != 0
                            : MoveFileExW(temporary.c_str(), target.c_str(), MOVEFILE_WRITE_THROUGH) != 0;
  if (!replaced) {
    oError = SystemReason("cannot write " + Target, GetLastError());
    Abandon();
    return false;
  }
  RemoveOnSignal.store(false);
  TemporaryPath.clear();
  return true;
}

void FileReplacement::Abandon() {
  if (Temporary >= 0) _close(Temporary);
  Temporary = -1;
  if (RemoveOnSignal.exchange(false)) DeleteFileW(PathToRemove);
  TemporaryPath.clear();
}

}  // namespace TavexGps
