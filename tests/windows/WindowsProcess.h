#pragma once

// Programs started and files written by the Windows tests, through the system's own calls.
#include <windows.h>

#include <string>
#include <utility>

namespace TavexWindowsTest {

// The file iName beside this test program.
inline std::wstring Beside(const wchar_t* iName) {
  std::wstring program(32768, L'\0');
  program.resize(GetModuleFileNameW(nullptr, program.data(), static_cast<DWORD>(program.size())));
  return program.substr(0, program.find_last_of(L"\\/") + 1) + iName;
}

// Standard input from iInput, standard output and error to iOutput.
inline STARTUPINFOW Streams(HANDLE iInput, HANDLE iOutput) {
  STARTUPINFOW startup{};
  startup.cb = sizeof startup;
  startup.dwFlags = STARTF_USESTDHANDLES;
  startup.hStdInput = iInput;
  startup.hStdOutput = iOutput;
  startup.hStdError = iOutput;
  return startup;
}

// A started program, or none, with the system's error, when it cannot be started.
inline PROCESS_INFORMATION Start(std::wstring iCommandLine, const std::wstring& iProgram, STARTUPINFOW& ioStartup,
                                 DWORD iFlags, DWORD& oError) {
  PROCESS_INFORMATION process{};
  oError = CreateProcessW(iProgram.c_str(), iCommandLine.data(), nullptr, nullptr, TRUE, iFlags, nullptr, nullptr,
                          &ioStartup, &process) != 0
               ? 0
               : GetLastError();
  return process;
}

// The exit status of a started program, once it ends (or a minute has passed).
inline DWORD WaitFor(PROCESS_INFORMATION& ioProcess) {
  WaitForSingleObject(ioProcess.hProcess, 60000);
  DWORD status = 0;
  GetExitCodeProcess(ioProcess.hProcess, &status);
  CloseHandle(ioProcess.hThread);
  CloseHandle(ioProcess.hProcess);
  return status;
}

// The program's exit status, or 1000 and the system's error when it cannot be started.
inline DWORD RunAndWait(std::wstring iCommandLine, const std::wstring& iProgram, STARTUPINFOW& ioStartup,
                        DWORD iFlags) {
  DWORD error = 0;
  PROCESS_INFORMATION process = Start(std::move(iCommandLine), iProgram, ioStartup, iFlags, error);
  return error != 0 ? 1000 + error : WaitFor(process);
}

inline std::string ReadWhole(const std::wstring& iPath) {
  std::string text;
  const HANDLE file = CreateFileW(iPath.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING, 0, nullptr);
  if (file == INVALID_HANDLE_VALUE) return text;
  char buffer[1 << 16];
  DWORD read = 0;
  while (ReadFile(file, buffer, sizeof buffer, &read, nullptr) != 0 && read > 0) text.append(buffer, read);
  CloseHandle(file);
  return text;
}

inline void WriteWhole(const std::wstring& iPath, const std::string& iText) {
  const HANDLE file = CreateFileW(iPath.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, 0, nullptr);
  DWORD written = 0;
  WriteFile(file, iText.data(), static_cast<DWORD>(iText.size()), &written, nullptr);
  CloseHandle(file);
}

}  // namespace TavexWindowsTest
