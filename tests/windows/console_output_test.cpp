// tavex-gps.exe writing to a real console, a pseudo-console whose screen the test reads back:
// what the console shows is the text, accents and all, on standard output and on standard error,
// though the console's code page is 437, which shows UTF-8 bytes as other characters.
#include <windows.h>
// After windows.h, which it needs.
#include <shellapi.h>

#include <gtest/gtest.h>

#include <string>
#include <utility>

#include "WindowsProcess.h"

namespace {

using namespace TavexWindowsTest;

// The console's screen or keyboard, as a handle that a program started from here inherits.
HANDLE OpenConsole(const wchar_t* iName) {
  SECURITY_ATTRIBUTES inherited{sizeof inherited, nullptr, TRUE};
  return CreateFileW(iName, GENERIC_READ | GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE, &inherited, OPEN_EXISTING,
                     0, nullptr);
}

// What the pseudo-console shows, as the terminal behind it gets it: UTF-8 text and escape
// sequences. iArguments are iProgram's: this test's own by default, which then runs tavex-gps on
// the console. iTyped is what the user types on it.
std::string ShownOnPseudoConsole(const std::wstring& iArguments, bool& oAvailable, const std::string& iTyped = {},
                                 const wchar_t* iProgram = L"console_output_test.exe") {
  HANDLE inputRead = nullptr;
  HANDLE inputWrite = nullptr;
  HANDLE outputRead = nullptr;
  HANDLE outputWrite = nullptr;
  CreatePipe(&inputRead, &inputWrite, nullptr, 0);
  CreatePipe(&outputRead, &outputWrite, nullptr, 1 << 20);
  HPCON console = nullptr;
  oAvailable = SUCCEEDED(CreatePseudoConsole(COORD{200, 50}, inputRead, outputWrite, 0, &console));
  if (!oAvailable) return {};
  DWORD typed = 0;
  WriteFile(inputWrite, iTyped.data(), static_cast<DWORD>(iTyped.size()), &typed, nullptr);
  SIZE_T size = 0;
  InitializeProcThreadAttributeList(nullptr, 1, 0, &size);
  std::string storage(size, '\0');
  const auto attributes = reinterpret_cast<LPPROC_THREAD_ATTRIBUTE_LIST>(storage.data());
  InitializeProcThreadAttributeList(attributes, 1, 0, &size);
  UpdateProcThreadAttribute(attributes, 0, PROC_THREAD_ATTRIBUTE_PSEUDOCONSOLE, console, sizeof console, nullptr,
                            nullptr);
  STARTUPINFOEXW startup{};
  startup.StartupInfo.cb = sizeof startup;
  startup.lpAttributeList = attributes;
  const std::wstring program = Beside(iProgram);
  const DWORD status =
      RunAndWait(L"\"" + program + L"\" " + iArguments, program, startup.StartupInfo, EXTENDED_STARTUPINFO_PRESENT);
  DeleteProcThreadAttributeList(attributes);
  ClosePseudoConsole(console);
  CloseHandle(outputWrite);
  CloseHandle(inputRead);
  CloseHandle(inputWrite);
  // The console may keep its end of the pipe open after it is closed (wine's does once it has
  // been typed on): what it shows is what comes until a second passes without more.
  std::string shown;
  for (int quiet = 0; quiet < 100; ++quiet) {
    DWORD available = 0;
    if (PeekNamedPipe(outputRead, nullptr, 0, nullptr, &available, nullptr) == 0) break;
    if (available == 0) {
      Sleep(10);
      continue;
    }
    std::string chunk(available, '\0');
    DWORD read = 0;
    if (ReadFile(outputRead, chunk.data(), available, &read, nullptr) == 0) break;
    shown.append(chunk, 0, read);
    quiet = 0;
  }
  CloseHandle(outputRead);
  return shown + "\nstatus " + std::to_string(status);
}

TEST(ConsoleOutput, ShowsTheTextWhateverTheCodePage) {
  bool available = false;
  const std::string shown = ShownOnPseudoConsole(L"--run-on-console", available);
  if (!available) GTEST_SKIP() << "skipped on this system: no pseudo-console (CreatePseudoConsole failed)";
  EXPECT_NE(shown.find("object porte-\xc3\xa9\xe2\x82\xac"), std::string::npos) << shown;
  EXPECT_NE(shown.find("tavex-gps: cannot read absent \xc3\xa9.xml: "), std::string::npos) << shown;
  EXPECT_NE(shown.find("\nstatus 2"), std::string::npos) << shown;
}

// Started as Explorer starts it, tavex-gps.exe is alone on a console of its own, which closes when
// it ends: with no argument (double-clicked) or a lone file (one dropped on it) it says how to run
// it from cmd, and waits for Enter.
TEST(ConsoleOfItsOwn, SaysHowToRunTheProgramAndWaitsForEnter) {
  wchar_t directory[MAX_PATH + 1];
  wchar_t document[MAX_PATH + 1];
  GetTempPathW(MAX_PATH + 1, directory);
  GetTempFileNameW(directory, L"tvx", 0, document);
  WriteWhole(document, "<?xml version=\"1.0\"?>\n<Objects/>\n");
  char documentName[4 * MAX_PATH];
  WideCharToMultiByte(CP_UTF8, 0, document, -1, documentName, sizeof documentName, nullptr, nullptr);
  struct Case {
    std::wstring Arguments;
    std::string Suggested;
  };
  for (const Case& start :
       {Case{L"", "tavex-gps load --format csv --bom -o props.csv model.tavex.xml"},
        Case{L"\"" + std::wstring(document) + L"\"", std::string("tavex-gps report -o \"") + documentName}}) {
    bool available = false;
    const std::string shown = ShownOnPseudoConsole(start.Arguments, available, "\r", L"tavex-gps.exe");
    if (!available) GTEST_SKIP() << "skipped on this system: no pseudo-console (CreatePseudoConsole failed)";
    if (shown.find("Press Enter") == std::string::npos &&
        GetProcAddress(GetModuleHandleW(L"ntdll.dll"), "wine_get_version") != nullptr) {
      GTEST_SKIP()
          << "skipped on wine: what a program started on its pseudo-console writes to that console does not show there";
    }
    EXPECT_NE(shown.find("open a command prompt (cmd)"), std::string::npos) << shown;
    EXPECT_NE(shown.find(start.Suggested), std::string::npos) << shown;
    EXPECT_NE(shown.find("Press Enter to close this window."), std::string::npos) << shown;
    EXPECT_NE(shown.find("\nstatus 2"), std::string::npos) << shown;
  }
  DeleteFileW(document);
}

// On the pseudo-console: its screen becomes standard input, output and error of two runs of
// tavex-gps.exe, a decode of a listing and a load of a file that is not there; the second one's
// status is this process's.
int RunOnConsole() {
  const HANDLE screen = OpenConsole(L"CONOUT$");
  SetConsoleOutputCP(437);
  wchar_t directory[MAX_PATH + 1];
  wchar_t listingPath[MAX_PATH + 1];
  GetTempPathW(MAX_PATH + 1, directory);
  GetTempFileNameW(directory, L"tvx", 0, listingPath);
  WriteWhole(listingPath, "object porte-\xc3\xa9\xe2\x82\xac\n");
  SECURITY_ATTRIBUTES inherited{sizeof inherited, nullptr, TRUE};
  const HANDLE input = CreateFileW(listingPath, GENERIC_READ, FILE_SHARE_READ, &inherited, OPEN_EXISTING, 0, nullptr);
  STARTUPINFOW startup = Streams(input, screen);
  const std::wstring program = Beside(L"tavex-gps.exe");
  RunAndWait(L"tavex-gps decode", program, startup, 0);
  const DWORD status = RunAndWait(L"tavex-gps load \"absent \u00e9.xml\"", program, startup, 0);
  CloseHandle(input);
  DeleteFileW(listingPath);
  return static_cast<int>(status);
}

// Text typed on the console is read as the user typed it, accents and all, and Ctrl+Z at the start
// of a line ends it.
TEST(ConsoleInput, IsReadAsTypedUpToCtrlZ) {
  bool available = false;
  const std::string shown = ShownOnPseudoConsole(L"--type-on-console", available,
                                                 "object porte-\xc3\xa9\xe2\x82\xac\rVPMesh 84 00\r\x1a"
                                                 "object b\r");
  if (!available) GTEST_SKIP() << "skipped on this system: no pseudo-console (CreatePseudoConsole failed)";
  // The console echoes what is typed; the decode comes after it, and ends before what follows Ctrl+Z.
  const std::size_t decoded = shown.find("object porte-\xc3\xa9\xe2\x82\xac", shown.find("object b"));
  ASSERT_NE(decoded, std::string::npos) << shown;
  EXPECT_NE(shown.find("VPMesh 84 00", decoded), std::string::npos) << shown;
  EXPECT_NE(shown.find("  status S_OK", decoded), std::string::npos) << shown;
  EXPECT_EQ(shown.find("object b", decoded), std::string::npos) << shown;
  EXPECT_NE(shown.find("\nstatus 0"), std::string::npos) << shown;
}

// On the pseudo-console: a decode of what is typed on it; its status is this process's.
int TypeOnConsole() {
  const HANDLE screen = OpenConsole(L"CONOUT$");
  SetConsoleOutputCP(437);
  STARTUPINFOW startup = Streams(OpenConsole(L"CONIN$"), screen);
  return static_cast<int>(RunAndWait(L"tavex-gps decode", Beside(L"tavex-gps.exe"), startup, 0));
}

bool TemporaryFileIn(const std::wstring& iDirectory) {
  WIN32_FIND_DATAW found{};
  const HANDLE search = FindFirstFileW((iDirectory + L"\\.model.xml.tavex-gps-*").c_str(), &found);
  if (search == INVALID_HANDLE_VALUE) return false;
  FindClose(search);
  return true;
}

// Ctrl+C while apply --in-place writes: the run says it was interrupted, ends with a status that
// is not 0, and leaves the document as it was, with no temporary file beside it.
TEST(ConsoleInterrupt, DuringApplyInPlace) {
  wchar_t base[MAX_PATH + 1];
  ASSERT_NE(GetTempPathW(MAX_PATH + 1, base), 0u);
  const std::wstring directory = std::wstring(base) + L"tavex-gps-interrupt-" + std::to_wstring(GetCurrentProcessId());
  CreateDirectoryW(directory.c_str(), nullptr);
  // Large enough that writing it takes a while, also on a fast machine.
  std::string document = "<m>\n";
  for (int i = 0; i < 300000; ++i) {
    document += "<Object id=\"o" + std::to_string(i) +
                "\"><Plugin name=\"GraphicPropertySet\"><VPMesh Color=\"ff0000\"/></Plugin></Object>\n";
  }
  document += "</m>\n";
  WriteWhole(directory + L"\\model.xml", document);
  WriteWhole(directory + L"\\edits.txt", "object o1\nVPMesh 84 01 00 ff 00\n");
  bool available = false;
  const std::string shown = ShownOnPseudoConsole(L"--interrupt-on-console \"" + directory + L"\"", available);
  const bool unchanged = ReadWhole(directory + L"\\model.xml") == document;
  const bool temporaryLeft = TemporaryFileIn(directory);
  DeleteFileW((directory + L"\\model.xml").c_str());
  DeleteFileW((directory + L"\\edits.txt").c_str());
  RemoveDirectoryW(directory.c_str());
  if (!available) GTEST_SKIP() << "skipped on this system: no pseudo-console (CreatePseudoConsole failed)";
  if (shown.find("\nstatus 200") != std::string::npos) {
    GTEST_SKIP() << "skipped here: the run ended before Ctrl+C could be sent";
  }
  EXPECT_NE(shown.find("tavex-gps: interrupted: "), std::string::npos) << shown;
  EXPECT_EQ(shown.find("\nstatus 0"), std::string::npos) << shown;
  EXPECT_TRUE(unchanged);
  EXPECT_FALSE(temporaryLeft);
}

// On the pseudo-console: runs apply --in-place on the document in iDirectory, and sends Ctrl+C to
// the console once the temporary file is there; the run's status, or 200 when it ended first.
int InterruptOnConsole(const std::wstring& iDirectory) {
  const HANDLE screen = OpenConsole(L"CONOUT$");
  STARTUPINFOW startup = Streams(screen, screen);
  DWORD error = 0;
  PROCESS_INFORMATION process =
      Start(L"tavex-gps apply --in-place \"" + iDirectory + L"\\model.xml\" \"" + iDirectory + L"\\edits.txt\"",
            Beside(L"tavex-gps.exe"), startup, 0, error);
  if (error != 0) return 1000 + static_cast<int>(error);
  // Set after the program started, which would inherit it: this process lets Ctrl+C pass.
  SetConsoleCtrlHandler(nullptr, TRUE);
  bool sent = false;
  for (int wait = 0; wait < 60000 && !sent; ++wait) {
    if (WaitForSingleObject(process.hProcess, 0) == WAIT_OBJECT_0) break;
    if (TemporaryFileIn(iDirectory)) sent = GenerateConsoleCtrlEvent(CTRL_C_EVENT, 0) != 0;
    Sleep(1);
  }
  const DWORD status = WaitFor(process);
  return sent ? static_cast<int>(status) : 200;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc == 2 && std::string(argv[1]) == "--run-on-console") return RunOnConsole();
  if (argc == 2 && std::string(argv[1]) == "--type-on-console") return TypeOnConsole();
  if (argc == 3 && std::string(argv[1]) == "--interrupt-on-console") {
    int count = 0;
    wchar_t** arguments = CommandLineToArgvW(GetCommandLineW(), &count);
    return InterruptOnConsole(arguments[2]);
  }
  testing::InitGoogleTest(&argc, argv);
  return RUN_ALL_TESTS();
}
