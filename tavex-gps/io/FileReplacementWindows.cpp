#include "io/FileReplacement.h"

#include <fcntl.h>
#include <io.h>
#include <windows.h>
// After windows.h, which they need.
#include <aclapi.h>

#include <atomic>
#include <cstdint>
#include <cstring>
#include <cwchar>
#include <string>
#include <vector>

#include "WindowsText.h"
#include "io/Messages.h"
#include "io/TemporaryNames.h"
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

std::string ReplacedWhileEdited(const std::string& iPath) {
  return iPath + " was replaced while being edited; nothing was written";
}

// The links followed from one path at most.
constexpr int kMostLinks = 40;

HANDLE HandleOf(int iDescriptor) { return reinterpret_cast<HANDLE>(_get_osfhandle(iDescriptor)); }

// What tells one file from another: its volume and its index there.
bool SameFile(const BY_HANDLE_FILE_INFORMATION& iOne, const BY_HANDLE_FILE_INFORMATION& iOther) {
  return iOne.dwVolumeSerialNumber == iOther.dwVolumeSerialNumber && iOne.nFileIndexHigh == iOther.nFileIndexHigh &&
         iOne.nFileIndexLow == iOther.nFileIndexLow;
}

// The file at iPath itself, a link not followed, shared as a file being read is on Linux; for
// reading where the caller may (oRead), else only to tell which file it is.
HANDLE OpenItself(const std::wstring& iPath, bool& oRead) {
  constexpr DWORD kShared = FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE;
  oRead = true;
  const HANDLE file =
      CreateFileW(iPath.c_str(), GENERIC_READ, kShared, nullptr, OPEN_EXISTING, FILE_FLAG_OPEN_REPARSE_POINT, nullptr);
  if (file != INVALID_HANDLE_VALUE || GetLastError() != ERROR_ACCESS_DENIED) return file;
  oRead = false;
  return CreateFileW(iPath.c_str(), FILE_READ_ATTRIBUTES, kShared, nullptr, OPEN_EXISTING, FILE_FLAG_OPEN_REPARSE_POINT,
                     nullptr);
}

// The whole path of the file that the link open at iLink leads to; empty, the error set, when it
// cannot be told.
std::wstring LinkTarget(const std::wstring& iLink) {
  const HANDLE followed =
      CreateFileW(iLink.c_str(), FILE_READ_ATTRIBUTES, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                  OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr);
  if (followed == INVALID_HANDLE_VALUE) return {};
  std::wstring path(32768, L'\0');
  const DWORD length =
      GetFinalPathNameByHandleW(followed, path.data(), static_cast<DWORD>(path.size()), FILE_NAME_NORMALIZED);
  CloseHandle(followed);
  if (length == 0 || length >= path.size()) return {};
  path.resize(length);
  return path;
}

// The account this process runs as, a TOKEN_USER; empty when it cannot be told.
std::vector<BYTE> ProcessUser() {
  HANDLE token = nullptr;
  if (!OpenProcessToken(GetCurrentProcess(), TOKEN_QUERY, &token)) return {};
  DWORD size = 0;
  GetTokenInformation(token, TokenUser, nullptr, 0, &size);
  std::vector<BYTE> user(size);
  if (size == 0 || !GetTokenInformation(token, TokenUser, user.data(), size, &size)) user.clear();
  CloseHandle(token);
  return user;
}

// Whether the account iUser owns the file at iPath.
bool OwnedBy(const std::wstring& iPath, const std::vector<BYTE>& iUser) {
  if (iUser.empty()) return false;
  PSID owner = nullptr;
  PSECURITY_DESCRIPTOR descriptor = nullptr;
  if (GetNamedSecurityInfoW(iPath.c_str(), SE_FILE_OBJECT, OWNER_SECURITY_INFORMATION, &owner, nullptr, nullptr,
                            nullptr, &descriptor) != ERROR_SUCCESS) {
    return false;
  }
  const bool owns = owner != nullptr && EqualSid(owner, reinterpret_cast<const TOKEN_USER*>(iUser.data())->User.Sid);
  LocalFree(descriptor);
  return owns;
}

// Whether process iProcess may still be writing a file made at iMade: it runs, and it started
// no later; a process that started after the file was made has only been given the id of the
// one that made it. When the process cannot be asked, it may.
bool MayStillWrite(std::uint64_t iProcess, const FILETIME& iMade) {
  if (iProcess > MAXDWORD) return true;
  const HANDLE process =
      OpenProcess(PROCESS_QUERY_LIMITED_INFORMATION | SYNCHRONIZE, FALSE, static_cast<DWORD>(iProcess));
  if (process == nullptr) return GetLastError() != ERROR_INVALID_PARAMETER;
  FILETIME started{};
  FILETIME ended{};
  FILETIME kernel{};
  FILETIME user{};
  bool may = WaitForSingleObject(process, 0) == WAIT_TIMEOUT;
  if (may && GetProcessTimes(process, &started, &ended, &kernel, &user)) may = CompareFileTime(&started, &iMade) <= 0;
  CloseHandle(process);
  return may;
}

// Removes what runs killed between making their temporary file and the replacement (a process
// ended from the Task Manager, a power cut) left beside the file iName in iDirectory: the
// temporary files, regular and the caller's own, of processes that are gone. What cannot be
// listed or removed stays, unsaid.
void RemoveLeftovers(const std::wstring& iDirectory, const std::wstring& iName) {
  std::string name;
  StandIn::AppendUtf8(iName.c_str(), iName.size(), name);
  const std::string stem = TemporaryStem(name);
  WIN32_FIND_DATAW entry{};
  const HANDLE found = FindFirstFileW((iDirectory + StandIn::WidePath(stem) + L"*").c_str(), &entry);
  if (found == INVALID_HANDLE_VALUE) return;
  const std::vector<BYTE> user = ProcessUser();
  do {
    constexpr DWORD kNotRegular = FILE_ATTRIBUTE_DIRECTORY | FILE_ATTRIBUTE_REPARSE_POINT | FILE_ATTRIBUTE_DEVICE;
    if ((entry.dwFileAttributes & kNotRegular) != 0) continue;
    std::string entryName;
    StandIn::AppendUtf8(entry.cFileName, std::wcslen(entry.cFileName), entryName);
    const std::uint64_t maker = TemporaryMaker(entryName, stem);
    if (maker == 0 || MayStillWrite(maker, entry.ftCreationTime)) continue;
    const std::wstring path = iDirectory + entry.cFileName;
    if (OwnedBy(path, user)) DeleteFileW(path.c_str());
  } while (FindNextFileW(found, &entry));
  FindClose(found);
}

}  // namespace

FileReplacement::~FileReplacement() { Abandon(); }

bool FileReplacement::Begin(const std::string& iPath, std::string& oError) {
  Given = iPath;
  Target = iPath;
  std::wstring target = StandIn::FilePath(iPath);
  if (target.empty()) {
    oError = "cannot write " + iPath + ": the name is not a path in UTF-8";
    return false;
  }
  const DWORD attributes = GetFileAttributesW(target.c_str());
  if (attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY) != 0) {
    oError = "cannot replace " + iPath + ": it is not a regular file";
    return false;
  }
  // Opened once, a link followed to the file it leads to, which is then opened itself: the file
  // read, and the one whose name must still lead to it at the end.
  for (int links = 0;; ++links) {
    bool read = false;
    const HANDLE file = OpenItself(target, read);
    if (file == INVALID_HANDLE_VALUE) {
      const DWORD error = GetLastError();
      if (error != ERROR_FILE_NOT_FOUND) {
        oError = SystemReason("cannot write " + iPath, error);
        return false;
      }
      OriginalError = ENOENT;
      break;
    }
    Original = _open_osfhandle(reinterpret_cast<intptr_t>(file), _O_RDONLY | _O_BINARY);
    if (Original < 0) {
      CloseHandle(file);
      oError = SystemReason("cannot write " + iPath, ERROR_TOO_MANY_OPEN_FILES);
      return false;
    }
    OriginalRead = read;
    OriginalError = read ? 0 : EACCES;
    BY_HANDLE_FILE_INFORMATION information{};
    if (!GetFileInformationByHandle(file, &information)) {
      oError = SystemReason("cannot write " + iPath, GetLastError());
      Abandon();
      return false;
    }
    if ((information.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) != 0) {
      oError = "cannot replace " + iPath + ": it is not a regular file";
      Abandon();
      return false;
    }
    if ((information.dwFileAttributes & FILE_ATTRIBUTE_REPARSE_POINT) == 0) break;
    Abandon();
    target = LinkTarget(target);
    if (target.empty() || links == kMostLinks) {
      oError = SystemReason("cannot write " + iPath, target.empty() ? GetLastError() : ERROR_CANT_RESOLVE_FILENAME);
      return false;
    }
    Target.clear();
    StandIn::AppendUtf8(target.c_str(), target.size(), Target);
  }
  static bool handlerSet = SetConsoleCtrlHandler(RemoveOnControl, TRUE) != 0;
  static_cast<void>(handlerSet);
  RemoveLeftovers(DirectoryOf(target), NameOf(target));
  // A name of its own beside the file, made anew until no file has it.
  std::string name;
  StandIn::AppendUtf8(NameOf(target).c_str(), NameOf(target).size(), name);
  for (unsigned attempt = 0; attempt < 100 && Temporary < 0; ++attempt) {
    LARGE_INTEGER now{};
    QueryPerformanceCounter(&now);
    const std::wstring path =
        DirectoryOf(target) + StandIn::WidePath(TavexGps::TemporaryName(
                                  name, GetCurrentProcessId(),
                                  static_cast<std::uint64_t>(now.QuadPart) ^ (0x9E3779B97F4A7C15ULL * (attempt + 1))));
    if (path.size() >= sizeof PathToRemove / sizeof PathToRemove[0]) {
      oError = SystemReason("cannot write " + iPath, ERROR_FILENAME_EXCED_RANGE);
      Abandon();
      return false;
    }
    // Shared for deleting, so that the control handler can remove the file while it is open.
    const HANDLE file = CreateFileW(path.c_str(), GENERIC_WRITE, FILE_SHARE_DELETE, nullptr, CREATE_NEW,
                                    FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file == INVALID_HANDLE_VALUE) {
      if (GetLastError() == ERROR_FILE_EXISTS) continue;
      oError = SystemReason("cannot make a temporary file beside " + iPath, GetLastError());
      Abandon();
      return false;
    }
    Temporary = _open_osfhandle(reinterpret_cast<intptr_t>(file), _O_WRONLY | _O_BINARY);
    if (Temporary < 0) {
      CloseHandle(file);
      DeleteFileW(path.c_str());
      break;
    }
    StandIn::AppendUtf8(path.c_str(), path.size(), TemporaryName);
    std::memcpy(PathToRemove, path.c_str(), (path.size() + 1) * sizeof(wchar_t));
    InterruptedMessage = "interrupted: " + iPath + " is left as it was";
    RemoveOnSignal.store(true);
  }
  if (Temporary < 0) {
    oError = SystemReason("cannot make a temporary file beside " + iPath, GetLastError());
    Abandon();
    return false;
  }
  return true;
}

bool FileReplacement::Replaces(const std::string& iPath) const {
  if (Original < 0) return false;
  if (iPath == Given) return true;
  bool read = false;
  const HANDLE file = OpenItself(StandIn::FilePath(iPath), read);
  if (file == INVALID_HANDLE_VALUE) return false;
  BY_HANDLE_FILE_INFORMATION information{};
  BY_HANDLE_FILE_INFORMATION original{};
  const bool same = GetFileInformationByHandle(file, &information) &&
                    GetFileInformationByHandle(HandleOf(Original), &original) && SameFile(information, original);
  CloseHandle(file);
  return same;
}

std::unique_ptr<InputFile> FileReplacement::OpenOriginal(const std::string& iName, std::string& oError) const {
  const int descriptor = OriginalRead ? _dup(Original) : -1;
  if (descriptor < 0) {
    oError = "cannot read " + iName + ": " + std::strerror(OriginalRead ? errno : OriginalError);
    return nullptr;
  }
  // The descriptor shares its place in the file with Original, which is not read.
  _lseeki64(descriptor, 0, SEEK_SET);
  return InputFile::Adopt(descriptor, iName, oError);
}

bool FileReplacement::Commit(std::string& oError) {
  const HANDLE file = HandleOf(Temporary);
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
  // The name must still lead to the file that Begin opened, or to none when there was none.
  // ReplaceFile keeps the replaced file's attributes and access rights; a file that is not there
  // yet is the temporary one renamed, which fails where a file has come meanwhile.
  const std::wstring target = StandIn::FilePath(Target);
  const std::wstring temporary = StandIn::WidePath(TemporaryName);
  bool replaced = false;
  if (Original >= 0) {
    bool read = false;
    const HANDLE now = OpenItself(target, read);
    BY_HANDLE_FILE_INFORMATION information{};
    BY_HANDLE_FILE_INFORMATION original{};
    const bool same = now != INVALID_HANDLE_VALUE && GetFileInformationByHandle(now, &information) &&
                      GetFileInformationByHandle(HandleOf(Original), &original) && SameFile(information, original);
    if (now != INVALID_HANDLE_VALUE) CloseHandle(now);
    if (!same) {
      oError = ReplacedWhileEdited(Given);
      Abandon();
      return false;
    }
    replaced = ReplaceFileW(target.c_str(), temporary.c_str(), nullptr, REPLACEFILE_IGNORE_MERGE_ERRORS, nullptr,
                            nullptr) != 0;
  } else {
    replaced = MoveFileExW(temporary.c_str(), target.c_str(), MOVEFILE_WRITE_THROUGH) != 0;
    if (!replaced && (GetLastError() == ERROR_ALREADY_EXISTS || GetLastError() == ERROR_FILE_EXISTS)) {
      oError = ReplacedWhileEdited(Given);
      Abandon();
      return false;
    }
  }
  if (!replaced) {
    oError = SystemReason("cannot write " + Target, GetLastError());
    Abandon();
    return false;
  }
  RemoveOnSignal.store(false);
  TemporaryName.clear();
  Abandon();
  return true;
}

void FileReplacement::Abandon() {
  if (Temporary >= 0) _close(Temporary);
  Temporary = -1;
  if (RemoveOnSignal.exchange(false)) DeleteFileW(PathToRemove);
  TemporaryName.clear();
  if (Original >= 0) _close(Original);
  Original = -1;
  OriginalRead = false;
}

}  // namespace TavexGps
