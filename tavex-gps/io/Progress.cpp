#include "io/Progress.h"

#include <unistd.h>

#include <algorithm>
#include <string_view>

#include "io/HostSystem.h"
#include "io/WrittenNumber.h"

namespace TavexGps {

namespace {

using Clock = std::chrono::steady_clock;

constexpr auto kQuietStart = std::chrono::milliseconds(700);
constexpr auto kRedrawInterval = std::chrono::milliseconds(250);
constexpr std::size_t kBarWidth = 24;

void WriteToTerminal(std::string_view iText) {
  std::size_t written = 0;
  while (written < iText.size()) {
    const std::ptrdiff_t count = WriteSome(STDERR_FILENO, iText.data() + written, iText.size() - written);
    if (count <= 0) return;
    written += static_cast<std::size_t>(count);
  }
}

void AppendMegabytes(std::string& oText, std::uint64_t iBytes) {
  AppendFixed(oText, static_cast<double>(iBytes) / 1e6, 1);
  oText.append(" MB");
}

}  // namespace

Progress::Progress(bool iQuiet, std::optional<std::uint64_t> iTotalBytes)
    // Output printed to the same screen would run into the line, and shows how far the run is.
    : Enabled(!iQuiet && iTotalBytes.has_value() && *iTotalBytes > 0 && IsTerminal(STDERR_FILENO) &&
              !IsTerminal(STDOUT_FILENO)),
      TotalBytes(iTotalBytes.value_or(0)),
      Started(Clock::now()),
      LastDrawn(Started) {}

Progress::~Progress() { Clear(); }

void Progress::Draw(std::uint64_t iBytesDone, std::uint64_t iObjectsDone) {
  BytesAtLastLook = iBytesDone;
  const Clock::time_point now = Clock::now();
  // Getting past this also means that at least 0.7 seconds have gone by, so the rate below never
  // divides by zero.
  if (now - Started < kQuietStart || now - LastDrawn < kRedrawInterval) return;
  LastDrawn = now;
  // Capped at 1, so that filled cannot exceed kBarWidth and make the subtraction below wrap. For
  // 30 of 120 bytes it is 0.25, which gives 6 '#' and 18 '.'.
  const double fraction =
      iBytesDone >= TotalBytes ? 1.0 : static_cast<double>(iBytesDone) / static_cast<double>(TotalBytes);
  const double seconds = std::chrono::duration<double>(now - Started).count();
  const auto filled = static_cast<std::size_t>(fraction * kBarWidth);

  Line.assign("\r[");
  Line.append(filled, '#');
  Line.append(kBarWidth - filled, '.');
  Line.append("] ");
  AppendFixed(Line, fraction * 100.0, 0);
  Line.append("%  ");
  AppendMegabytes(Line, iBytesDone);
  Line.append(" of ");
  AppendMegabytes(Line, TotalBytes);
  Line.append(", ");
  AppendFixed(Line, static_cast<double>(iObjectsDone), 0);
  Line.append(" objects, ");
  AppendFixed(Line, static_cast<double>(iBytesDone) / 1e6 / seconds, 1);
  Line.append(" MB/s");
  // Blanks over what a longer line drew before.
  const std::size_t length = Line.size();
  if (length < DrawnLength) Line.append(DrawnLength - length, ' ');
  // The length without the blanks: when 68 characters follow 70, two blanks are added and 68 is
  // kept.
  DrawnLength = length;
  WriteToTerminal(Line);
}

void Progress::Clear() {
  if (DrawnLength == 0) return;
  // Without taking memory: a run clears the line also after a change that cannot be undone.
  static constexpr std::string_view kBlanks = "\r                                                                \r";
  WriteToTerminal(kBlanks.substr(0, 1));
  for (std::size_t left = DrawnLength; left > 0;) {
    const std::size_t count = std::min(left, kBlanks.size() - 2);
    WriteToTerminal(kBlanks.substr(1, count));
    left -= count;
  }
  WriteToTerminal(kBlanks.substr(0, 1));
  DrawnLength = 0;
}

}  // namespace TavexGps
