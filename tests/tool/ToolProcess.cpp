/*
 * Runs the tool as a child process for the tests: it forks, joins the child's standard streams to
 * pipes, pseudo-terminals or files, and sets its signals, user, limits and environment just before
 * exec. RunTool carries one run from start to end, feeding input and collecting output in a single
 * poll loop, while RunningTool leaves the child alive for the test to feed, watch and end. Both go
 * through StartTool, and both make the test process ignore SIGPIPE, so a write to a tool that has
 * gone fails with an error instead. The rest makes scratch directories, files and documents for
 * the tests to work on.
 */
#include "ToolProcess.h"

#include <fcntl.h>
#include <grp.h>
#include <poll.h>
#include <pty.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <array>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <stdexcept>
#include <string_view>

namespace TavexToolTest {

namespace {

using Clock = std::chrono::steady_clock;

// The conventional number of the user nobody on Linux; BecomeUser takes it as the group's number
// too.
constexpr uid_t kNobody = 65534;

constexpr const char* kToolUnderTest = "TAVEX_GPS_UNDER_TEST";

// In a child about to run the tool as root: become iUser, in iGroups. False when that failed.
bool BecomeUser(uid_t iUser, const std::vector<unsigned>& iGroups = {}) {
  const std::vector<gid_t> groups(iGroups.begin(), iGroups.end());
  // The order matters: once setuid has given up root, the process may no longer change its groups.
  return ::setgroups(groups.size(), groups.data()) == 0 && ::setgid(iUser) == 0 && ::setuid(iUser) == 0;
}

// In a child about to run the tool as root: become a user without privileges, in iGroups.
bool DropPrivileges(const std::vector<unsigned>& iGroups = {}) { return BecomeUser(kNobody, iGroups); }

// In a child about to run the tool as root: become a user that no other process has (one of its
// own for each test process), and may start no more: no thread can start beside the tool.
bool RunWithoutThreads() {
  // The parent here is the test process, so process 1234 gives user 0x400004d2. RLIMIT_NPROC
  // counts all processes of a real user, so under a shared number the processes of others would
  // count too.
  const auto user = static_cast<uid_t>(0x40000000u + static_cast<unsigned>(::getppid()));
  const rlimit one{1, 1};
  return BecomeUser(user) && ::setrlimit(RLIMIT_NPROC, &one) == 0;
}

// The signals that end a process by default, which the tool handles.
constexpr int kEndingSignals[] = {SIGINT,  SIGTERM, SIGHUP,  SIGPIPE, SIGQUIT,   SIGALRM,
                                  SIGUSR1, SIGUSR2, SIGXCPU, SIGXFSZ, SIGVTALRM, SIGPROF};

// Both ends of a pipe, or of a pseudo-terminal: the tool's end and the test's end.
struct Channel {
  // -1 stands for no descriptor, as in the channels that RunningTool makes for output and errors,
  // which have no test end.
  int ToolEnd = -1;
  int TestEnd = -1;
};

// The close-on-exec flag keeps the test's ends out of the tool. Otherwise the tool would itself
// hold the writing end of its standard input and never see that input end. The copies that dup2
// makes in StartTool lack the flag and so survive exec.
Channel MakePipe(bool iToolWrites) {
  int ends[2];
  if (::pipe2(ends, O_CLOEXEC) != 0) throw std::runtime_error("pipe failed");
  return iToolWrites ? Channel{ends[1], ends[0]} : Channel{ends[0], ends[1]};
}

Channel MakeTerminal() {
  int test = -1;
  int tool = -1;
  // openpty takes no close-on-exec flag, so both ends get it afterwards.
  if (::openpty(&test, &tool, nullptr, nullptr, nullptr) != 0) throw std::runtime_error("openpty failed");
  ::fcntl(test, F_SETFD, FD_CLOEXEC);
  ::fcntl(tool, F_SETFD, FD_CLOEXEC);
  return {tool, test};
}

// The command that starts the tool: the built program, or what TAVEX_GPS_UNDER_TEST names (words
// separated by blanks: a program that runs another, say wine, and the program it runs).
std::vector<std::string> ToolCommand() {
  const char* const named = std::getenv(kToolUnderTest);
  if (named == nullptr || *named == '\0') return {TAVEX_GPS_PATH};
  std::vector<std::string> words;
  std::string word;
  // The terminating null is handled like a blank, so that the last word is kept too, and empty
  // words between blanks are dropped: "wine  a.exe" gives "wine" and "a.exe".
  for (const char* c = named;; ++c) {
    if (*c == ' ' || *c == '\0') {
      if (!word.empty()) words.push_back(word);
      word.clear();
      if (*c == '\0') break;
    } else {
      word.push_back(*c);
    }
  }
  return words;
}

// Runs in the child and does not return: it becomes the tool, or exits with 126 when a checked
// step of the preparation fails and 127 when exec does, much as a shell reports them.
[[noreturn]] void StartTool(const ToolCall& iCall, const Channel& iIn, const Channel& iOut, const Channel& iErr) {
  ::dup2(iIn.ToolEnd, STDIN_FILENO);
  ::dup2(iOut.ToolEnd, STDOUT_FILENO);
  ::dup2(iErr.ToolEnd, STDERR_FILENO);
  // The tool starts as a shell would start it, whatever the test itself ignores.
  for (const int signal : kEndingSignals) ::signal(signal, SIG_DFL);
  // Comes after the defaults, so that a signal in both lists ends up ignored. An ignored signal
  // stays ignored across exec.
  for (const int signal : iCall.IgnoredSignals) ::signal(signal, SIG_IGN);
  if (iCall.FileSizeLimit > 0) {
    const struct rlimit limit { iCall.FileSizeLimit, iCall.FileSizeLimit };
    ::setrlimit(RLIMIT_FSIZE, &limit);
  }
  // When the tests do not run as root, the child has no privileges to drop and runs as the user it
  // is.
  if (iCall.Unprivileged && ::geteuid() == 0) {
    if (!DropPrivileges(iCall.UnprivilegedGroups)) ::_exit(126);
  }
  // Changing the user needs root, so after DropPrivileges this would fail and end the child with
  // 126.
  if (iCall.NoThreads && !RunWithoutThreads()) ::_exit(126);
  if (iCall.DataLimit > 0) {
    const rlimit limit{iCall.DataLimit, iCall.DataLimit};
    if (::setrlimit(RLIMIT_DATA, &limit) != 0) ::_exit(126);
  }
  for (const std::string& variable : iCall.Environment) {
    // The first equals sign separates name and value, so "A=b=c" sets A to "b=c".
    const std::size_t equals = variable.find('=');
    ::setenv(variable.substr(0, equals).c_str(), variable.substr(equals + 1).c_str(), 1);
  }
  std::vector<std::string> copies = ToolCommand();
  copies.insert(copies.end(), iCall.Arguments.begin(), iCall.Arguments.end());
  std::vector<char*> arguments;
  // The pointers lead into the strings of copies, which must not change from here to exec.
  for (std::string& argument : copies) arguments.push_back(argument.data());
  arguments.push_back(nullptr);
  ::execv(arguments.front(), arguments.data());
  ::_exit(127);
}

// Reads what is there; false at the end (a pseudo-terminal says EIO once the tool has closed it).
bool Drain(int iDescriptor, std::string* oKept) {
  std::array<char, 1 << 16> buffer;
  const ssize_t count = ::read(iDescriptor, buffer.data(), buffer.size());
  // An interrupted read is not the end: the caller polls again.
  if (count < 0 && errno == EINTR) return true;
  if (count <= 0) return false;
  if (oKept != nullptr) oKept->append(buffer.data(), static_cast<std::size_t>(count));
  return true;
}

}  // namespace

bool ToolRunsUnderWine() {
  const char* const named = std::getenv(kToolUnderTest);
  return named != nullptr && std::string_view(named).find(".exe") != std::string_view::npos;
}

long RunToRunPeakKilobytes() { return ToolRunsUnderWine() ? 4096 : 0; }

std::string ComparableMessages(const std::string& iErrors) {
  if (!ToolRunsUnderWine()) return iErrors;
  std::string comparable;
  std::size_t start = 0;
  while (start < iErrors.size()) {
    std::size_t end = iErrors.find('\n', start);
    end = end == std::string::npos ? iErrors.size() : end + 1;
    const std::string_view line(iErrors.data() + start, end - start);
    // The first ":<digits>" after the program's name ends FILE:LINE.
    std::size_t cut = line.size();
    // "tavex-gps: " has 11 characters, so the search starts behind it. From "tavex-gps:
    // model.xml:12:7: text" the part "tavex-gps: model.xml:12" stays. A colon without a digit
    // after it, as in a drive letter, is passed over, and a line with no match stays whole.
    for (std::size_t colon = line.find(':', 11); colon != std::string_view::npos; colon = line.find(':', colon + 1)) {
      std::size_t digits = colon + 1;
      while (digits < line.size() && line[digits] >= '0' && line[digits] <= '9') ++digits;
      if (digits > colon + 1) {
        cut = digits;
        break;
      }
    }
    comparable.append(line.substr(0, cut));
    // A shortened line has lost its newline with its tail; a whole one still has its own.
    if (cut < line.size()) comparable.push_back('\n');
    start = end;
  }
  return comparable;
}

bool UnprivilegedUserCanStartTheTool() {
  // The privileges are dropped in a child, since the test process could not take them back.
  const pid_t child = ::fork();
  if (child < 0) return false;
  if (child == 0) {
    if (::geteuid() == 0 && !DropPrivileges()) ::_exit(1);
    ::_exit(::access(TAVEX_GPS_PATH, X_OK) == 0 ? 0 : 1);
  }
  int status = 0;
  while (::waitpid(child, &status, 0) < 0 && errno == EINTR) {
  }
  return WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

ToolResult RunTool(const ToolCall& iCall) {
  // A tool that ends before it has read all of its input must not end the test with it.
  ::signal(SIGPIPE, SIG_IGN);
  const Channel in = MakePipe(false);
  const Channel out = iCall.OutputOnTerminal ? MakeTerminal() : MakePipe(true);
  const Channel err = iCall.ErrorOnTerminal ? MakeTerminal() : MakePipe(true);
  const pid_t child = ::fork();
  if (child < 0) throw std::runtime_error("fork failed");
  if (child == 0) StartTool(iCall, in, out, err);
  // The test must give up its copies of the tool's ends, or the output pipes would not end when
  // the tool does.
  for (const Channel& channel : {in, out, err}) ::close(channel.ToolEnd);

  ToolResult result;
  const Clock::time_point started = Clock::now();
  const Clock::time_point deadline = started + iCall.Timeout;
  const bool holdOutput = iCall.OutputHeldBack.count() > 0;
  std::size_t inputWritten = 0;
  int input = in.TestEnd;
  int output = out.TestEnd;
  int errors = err.TestEnd;
  if (iCall.Input.empty()) {
    ::close(input);
    input = -1;
  } else {
    // Writes as much as fits, so that the loop goes on reading while the tool is busy.
    ::fcntl(input, F_SETFL, O_NONBLOCK);
  }
  // Goes on until both output streams have ended; input that is still unwritten does not keep it
  // going.
  while (output >= 0 || errors >= 0) {
    if (Clock::now() > deadline) {
      ::kill(child, SIGKILL);
      result.Hung = true;
      break;
    }
    const bool outputDue = !holdOutput || Clock::now() - started >= iCall.OutputHeldBack;
    // poll passes over a negative descriptor and leaves its revents 0, which is how closed streams
    // and held-back output drop out. The wait of 50 ms at most lets the deadline and the end of
    // the holding back be noticed while nothing happens.
    pollfd descriptors[3] = {{input, POLLOUT, 0}, {outputDue ? output : -1, POLLIN, 0}, {errors, POLLIN, 0}};
    if (::poll(descriptors, 3, 50) < 0 && errno != EINTR) throw std::runtime_error("poll failed");
    // An error on the pipe counts as well: when the tool has closed its input, the write fails and
    // the input is closed here.
    if (descriptors[0].revents != 0) {
      const ssize_t count = ::write(input, iCall.Input.data() + inputWritten, iCall.Input.size() - inputWritten);
      if (count > 0) inputWritten += static_cast<std::size_t>(count);
      // EAGAIN means that the pipe is full, so the rest waits for a later turn.
      if ((count < 0 && errno != EAGAIN) || inputWritten == iCall.Input.size()) {
        ::close(input);
        input = -1;
      }
    }
    if (descriptors[1].revents != 0) {
      if (!Drain(output, holdOutput ? nullptr : &result.Output)) {
        ::close(output);
        output = -1;
      }
    }
    if (descriptors[2].revents != 0 && !Drain(errors, &result.Errors)) {
      ::close(errors);
      errors = -1;
    }
  }
  // Some are still open after a timeout, and the input also when the tool ended without reading it
  // all.
  for (const int descriptor : {input, output, errors}) {
    if (descriptor >= 0) ::close(descriptor);
  }
  int status = 0;
  struct rusage usage {};
  // wait4 gives the usage of this one child, where getrusage would mix in the earlier ones.
  while (::wait4(child, &status, 0, &usage) < 0 && errno == EINTR) {
  }
  result.PeakKilobytes = usage.ru_maxrss;
  // A hung run keeps Status -1 and Signal 0, so that the SIGKILL sent above does not pass for the
  // tool's own end.
  if (!result.Hung && WIFEXITED(status)) result.Status = WEXITSTATUS(status);
  if (!result.Hung && WIFSIGNALED(status)) result.Signal = WTERMSIG(status);
  return result;
}

ToolResult RunTool(std::vector<std::string> iArguments, std::string iInput) {
  ToolCall call;
  call.Arguments = std::move(iArguments);
  call.Input = std::move(iInput);
  return RunTool(call);
}

namespace {

ToolCall CallWith(const std::vector<std::string>& iArguments) {
  ToolCall call;
  call.Arguments = iArguments;
  return call;
}

}  // namespace

RunningTool::RunningTool(const std::vector<std::string>& iArguments, const std::string& iErrorsPath)
    : RunningTool(CallWith(iArguments), iErrorsPath) {}

RunningTool::RunningTool(const ToolCall& iCall, const std::string& iErrorsPath) {
  ::signal(SIGPIPE, SIG_IGN);
  const Channel in = MakePipe(false);
  const int discard = ::open("/dev/null", O_WRONLY | O_CLOEXEC);
  const int errors = ::open(iErrorsPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
  if (errors < 0) throw std::runtime_error("cannot open " + iErrorsPath);
  const pid_t child = ::fork();
  if (child < 0) throw std::runtime_error("fork failed");
  if (child == 0) StartTool(iCall, in, {discard, -1}, {errors, -1});
  ::close(in.ToolEnd);
  ::close(discard);
  ::close(errors);
  Child = child;
  Input = in.TestEnd;
}

RunningTool::~RunningTool() {
  if (Input >= 0) ::close(Input);
  // Child is -1 once the tool has been waited for, and kill with -1 would signal every process
  // that the user may signal.
  if (Child > 0) EndWith(SIGKILL);
}

int RunningTool::Wait() {
  int status = 0;
  while (::waitpid(Child, &status, 0) < 0 && errno == EINTR) {
  }
  // The number is free for another process once the child is reaped, so it must not be used again.
  Child = -1;
  return status;
}

// The input is closed before the wait, since a tool that reads to the end of its input would
// otherwise not finish. The tool must not have been waited for yet.
int RunningTool::Finish() {
  ::close(Input);
  Input = -1;
  const int status = Wait();
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

bool RunningTool::WritesInto(const std::string& iDirectory) const {
  std::error_code ignored;
  // The slash keeps a neighbour out: for "/tmp/a" the file "/tmp/ab/x" does not match.
  const std::string prefix = iDirectory + "/";
  // If the process has gone, its folder cannot be opened and the answer is false.
  for (const auto& entry : std::filesystem::directory_iterator("/proc/" + std::to_string(Child) + "/fd", ignored)) {
    const std::filesystem::path leads = std::filesystem::read_symlink(entry.path(), ignored);
    struct stat status {};
    // An unnamed file has no link; a named one is ".NAME.tavex-gps-XXXXXX".
    const bool temporary = leads.filename().string().find(".tavex-gps-") != std::string::npos;
    // stat through the link in /proc reaches the open file itself, even one without a name, whose
    // link count is 0.
    if (leads.string().rfind(prefix, 0) == 0 && ::stat(entry.path().c_str(), &status) == 0 && S_ISREG(status.st_mode) &&
        status.st_size > 0 && (status.st_nlink == 0 || temporary)) {
      return true;
    }
  }
  return false;
}

// The pipe blocks, so this returns once all of iText is in it; the tool may still have the last
// pipeful to read. A tool that has closed its input makes it throw.
void RunningTool::Write(const std::string& iText) {
  for (std::size_t written = 0; written < iText.size();) {
    const ssize_t count = ::write(Input, iText.data() + written, iText.size() - written);
    if (count < 0 && errno != EINTR) throw std::runtime_error("the tool's input cannot be written");
    if (count > 0) written += static_cast<std::size_t>(count);
  }
}

// Call it on a tool that still runs, and before Finish, because Wait clears Child. The input stays
// open meanwhile, so the tool does not end for lack of it.
int RunningTool::EndWith(int iSignal) {
  ::kill(Child, iSignal);
  const int status = Wait();
  return WIFSIGNALED(status) ? WTERMSIG(status) : -1;
}

ScratchDirectory::ScratchDirectory() {
  std::string pattern = (std::filesystem::temp_directory_path() / "tavex-gps-test-XXXXXX").string();
  // mkdtemp writes the name it chose over the X's in pattern and makes the directory for its owner
  // alone.
  if (::mkdtemp(pattern.data()) == nullptr) throw std::runtime_error("mkdtemp failed");
  Root = pattern;
  // Open to every user, for the runs without privileges.
  std::filesystem::permissions(Root, std::filesystem::perms::owner_all | std::filesystem::perms::group_read |
                                         std::filesystem::perms::group_exec | std::filesystem::perms::others_read |
                                         std::filesystem::perms::others_exec);
}

ScratchDirectory::~ScratchDirectory() {
  // With an error code remove_all reports a failure without throwing, which a destructor must not
  // do.
  std::error_code ignored;
  std::filesystem::remove_all(Root, ignored);
}

std::string ReadFile(const std::string& iPath) {
  std::ifstream file(iPath, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>());
}

std::set<std::string> FilesIn(const std::string& iDirectory) {
  std::set<std::string> names;
  for (const auto& entry : std::filesystem::directory_iterator(iDirectory)) names.insert(entry.path().filename());
  return names;
}

// iName may lead into a directory that exists below Root, as "open/model.xml" does. A file already
// there is overwritten in place.
std::string ScratchDirectory::Write(const std::string& iName, const std::string& iText) const {
  const std::string path = Root + "/" + iName;
  std::ofstream file(path, std::ios::binary);
  file << iText;
  // The text may still be in the stream's buffer, so a failed write, say on a full disk, may show
  // up only at the flush.
  if (!file.flush()) throw std::runtime_error("cannot write " + path);
  return path;
}

std::string DocumentWithBlocks(std::size_t iObjects, const std::string& iTail) {
  std::string text = "<?xml version=\"1.0\"?>\n<m>\n";
  for (std::size_t i = 0; i < iObjects; ++i) {
    // An object takes 92 bytes and the digits of its number, so 20000 of them make about 1.9 MB.
    text += "  <o id=\"o" + std::to_string(i) +
            "\">\n    <Plugin name=\"GraphicPropertySet\"><VPMesh Color=\"ff0000\"/></Plugin>\n  </o>\n";
  }
  return text + iTail;
}

std::string GeneratedModel(int iObjects) {
  const std::string command = std::string(TAVEX_BENCH_GENERATE) + " document " + std::to_string(iObjects);
  std::string document;
  std::FILE* const generator = ::popen(command.c_str(), "r");
  if (generator == nullptr) throw std::runtime_error("cannot start " + command);
  char buffer[1 << 16];
  for (std::size_t read; (read = std::fread(buffer, 1, sizeof buffer, generator)) > 0;) document.append(buffer, read);
  // The generator's exit status is known only here, after its output has been read to the end; a
  // failure throws, so that no partial document is returned.
  if (::pclose(generator) != 0) throw std::runtime_error(command + " failed");
  return document;
}

}  // namespace TavexToolTest
