// What a run ended before its replacement left beside a document (.NAME.tavex-gps-PID-XXXXXX)
// the next run on the document removes, when its process is gone (or the id is another
// process's now, one that started after the file was made) and the file is a regular one of the
// caller's; nothing else.
#include <windows.h>
// After windows.h, which it needs.
#include <aclapi.h>

#include <gtest/gtest.h>

#include <iostream>
#include <string>
#include <vector>

#include "WindowsProcess.h"

namespace {

using namespace TavexWindowsTest;

// A directory of its own under the temporary directory, with a path ending in a separator.
std::wstring MadeDirectory() {
  wchar_t temporary[MAX_PATH + 1];
  GetTempPathW(MAX_PATH + 1, temporary);
  const std::wstring directory =
      std::wstring(temporary) + L"tavex-leftovers-" + std::to_wstring(GetCurrentProcessId()) + L"\\";
  CreateDirectoryW(directory.c_str(), nullptr);
  return directory;
}

// tavex-gps.exe's status with iArguments, its output and errors dropped.
DWORD RunTool(const std::wstring& iArguments) {
  SECURITY_ATTRIBUTES inherited{sizeof inherited, nullptr, TRUE};
  const HANDLE none = CreateFileW(L"NUL", GENERIC_READ | GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE, &inherited,
                                  OPEN_EXISTING, 0, nullptr);
  STARTUPINFOW startup = Streams(none, none);
  const std::wstring program = Beside(L"tavex-gps.exe");
  const DWORD status = RunAndWait(L"tavex-gps " + iArguments, program, startup, 0);
  CloseHandle(none);
  return status;
}

// The id of a process that has ended, its every handle closed.
DWORD EndedProcess() {
  STARTUPINFOW startup{};
  startup.cb = sizeof startup;
  DWORD error = 0;
  PROCESS_INFORMATION process = Start(L"tavex-gps widths", Beside(L"tavex-gps.exe"), startup, CREATE_SUSPENDED, error);
  TerminateProcess(process.hProcess, 0);
  const DWORD id = process.dwProcessId;
  WaitFor(process);
  return id;
}

// Whether this system says who owns a file, as the removal asks: the account a new file has as
// its owner is this process's.
bool OwnersAreTold(const std::wstring& iFile) {
  HANDLE token = nullptr;
  OpenProcessToken(GetCurrentProcess(), TOKEN_QUERY, &token);
  std::vector<BYTE> user(256);
  DWORD size = 0;
  const bool known = GetTokenInformation(token, TokenUser, user.data(), static_cast<DWORD>(user.size()), &size) != 0;
  CloseHandle(token);
  PSID owner = nullptr;
  PSECURITY_DESCRIPTOR descriptor = nullptr;
  if (!known || GetNamedSecurityInfoW(iFile.c_str(), SE_FILE_OBJECT, OWNER_SECURITY_INFORMATION, &owner, nullptr,
                                      nullptr, nullptr, &descriptor) != ERROR_SUCCESS) {
    return false;
  }
  const bool same = owner != nullptr && EqualSid(owner, reinterpret_cast<TOKEN_USER*>(user.data())->User.Sid);
  LocalFree(descriptor);
  return same;
}

TEST(Leftovers, TheNextRunRemovesThoseOfProcessesThatAreGone) {
  const std::wstring directory = MadeDirectory();
  const std::wstring document = directory + L"model.xml";
  const std::wstring listing = directory + L"objects.txt";
  WriteWhole(listing, "object a\nVPMesh 84 01 00 ff 00\n");
  ASSERT_EQ(RunTool(L"save \"" + listing + L"\" -o \"" + document + L"\""), 0u);
  if (!OwnersAreTold(document)) {
    GTEST_SKIP() << "skipped on this system: the owner of a new file is not told as this process's account "
                    "(GetNamedSecurityInfoW)";
  }

  // A file of a process that ended, whose id another process has been given since: that one
  // started after the file was made, and only has the id of the one that made it.
  const DWORD reusedId = EndedProcess();
  const std::wstring reusedFile = L".model.xml.tavex-gps-" + std::to_wstring(reusedId) + L"-abcXYZ";
  WriteWhole(directory + reusedFile, "a whole document, once");
  PROCESS_INFORMATION later{};
  for (int attempt = 0; attempt < 50 && later.dwProcessId != reusedId; ++attempt) {
    if (later.hProcess != nullptr) {
      TerminateProcess(later.hProcess, 0);
      WaitFor(later);
    }
    STARTUPINFOW startup{};
    startup.cb = sizeof startup;
    DWORD error = 0;
    later = Start(L"tavex-gps widths", Beside(L"tavex-gps.exe"), startup, CREATE_SUSPENDED, error);
    ASSERT_EQ(error, 0u);
  }
  const bool reused = later.dwProcessId == reusedId;
  if (!reused) std::cout << "no process was given an ended one's id again in 50: its file is only an ended one's\n";

  const std::wstring ended = std::to_wstring(EndedProcess());
  const std::wstring living = std::to_wstring(GetCurrentProcessId());
  struct Leftover {
    const char* Name;
    std::wstring File;
    bool Removed;
    bool Directory = false;
    bool Made = false;  // already
  };
  const Leftover leftovers[] = {
      {"an ended process's", L".model.xml.tavex-gps-" + ended + L"-abcXYZ", true},
      {"a process's whose id another has now", reusedFile, true, false, true},
      {"a living process's", L".model.xml.tavex-gps-" + living + L"-abcXYZ", false},
      {"another document's", L".other.xml.tavex-gps-" + ended + L"-abcXYZ", false},
      {"a name without a process", L".model.xml.tavex-gps-abcXYZ", false},
      {"a name with more after it", L".model.xml.tavex-gps-" + ended + L"-abcXYZ.kept", false},
      {"a name with fewer letters", L".model.xml.tavex-gps-" + ended + L"-abcXY", false},
      {"a directory", L".model.xml.tavex-gps-" + ended + L"-abcXY0", false, true},
  };
  for (const Leftover& leftover : leftovers) {
    const std::wstring path = directory + leftover.File;
    if (leftover.Made) continue;
    if (leftover.Directory) {
      ASSERT_TRUE(CreateDirectoryW(path.c_str(), nullptr));
    } else {
      WriteWhole(path, "a whole document, once");
    }
  }

  EXPECT_EQ(RunTool(L"set -i \"" + document + L"\" --id a VPMesh.Color=0000ff"), 0u);
  TerminateProcess(later.hProcess, 0);
  WaitFor(later);
  for (const Leftover& leftover : leftovers) {
    SCOPED_TRACE(leftover.Name);
    const bool there = GetFileAttributesW((directory + leftover.File).c_str()) != INVALID_FILE_ATTRIBUTES;
    EXPECT_EQ(there, !leftover.Removed);
    if (leftover.Directory) {
      RemoveDirectoryW((directory + leftover.File).c_str());
    } else {
      DeleteFileW((directory + leftover.File).c_str());
    }
  }
  DeleteFileW(document.c_str());
  DeleteFileW(listing.c_str());
  RemoveDirectoryW(directory.c_str());
}

}  // namespace
