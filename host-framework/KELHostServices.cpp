#include "KELHostServices.h"

#include <atomic>
#include <charconv>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <mutex>
#include <string_view>

#include "StandInHost.h"

namespace {

// Technical pen widths first, then wider lines in steps of half a millimetre. Number 0 is the
// hairline, which the host draws one pixel wide.
constexpr std::array<float, StandIn::kThicknessNumbers> kDefaultWidths = [] {
  std::array<float, StandIn::kThicknessNumbers> widths{0.0f, 0.13f, 0.18f, 0.25f, 0.35f, 0.5f, 0.7f, 1.0f, 1.4f, 2.0f};
  for (int n = 10; n < StandIn::kThicknessNumbers; ++n)
    widths[static_cast<std::size_t>(n)] = 2.0f + 0.5f * static_cast<float>(n - 9);
  return widths;
}();

// The widths the thickness service serves. Each is read and written whole, so that a test may
// change them while plug-ins on other threads read them.
class ServedWidths {
 public:
  ServedWidths() { Assign(kDefaultWidths); }
  void Assign(std::span<const float, StandIn::kThicknessNumbers> iWidths) {
    for (std::size_t n = 0; n < Widths.size(); ++n) Widths[n].store(iWidths[n], std::memory_order_relaxed);
  }
  float At(std::size_t iNumber) const { return Widths[iNumber].load(std::memory_order_relaxed); }

 private:
  std::array<std::atomic<float>, StandIn::kThicknessNumbers> Widths;
};

// What a ServiceLog records. The services look only at Open on their way; the rest is touched
// under the lock, by a service while a log is open and by the log that reads it.
struct UsageRecord {
  std::atomic<bool> Open{false};
  std::mutex Lock;
  std::vector<std::pair<int, int>> ThicknessCalls;
  int OmxatofCalls = 0;
};

ServedWidths& Widths() {
  static ServedWidths widths;
  return widths;
}

UsageRecord& Usage() {
  static UsageRecord usage;
  return usage;
}

template <class TRecord>
void RecordUsage(TRecord&& iRecord) {
  UsageRecord& usage = Usage();
  if (!usage.Open.load(std::memory_order_relaxed)) return;
  const std::lock_guard lock(usage.Lock);
  iRecord(usage);
}

bool IsBlank(char iCharacter) {
  return iCharacter == ' ' || iCharacter == '\t' || iCharacter == '\n' || iCharacter == '\r';
}

}  // namespace

namespace StandIn {

std::array<float, kThicknessNumbers> DefaultThicknessWidths() { return kDefaultWidths; }

void SetThicknessWidths(std::span<const float, kThicknessNumbers> iWidths) { Widths().Assign(iWidths); }

void RestoreThicknessWidths() { Widths().Assign(kDefaultWidths); }

ServiceLog::ServiceLog() {
  UsageRecord& usage = Usage();
  const std::lock_guard lock(usage.Lock);
  usage.ThicknessCalls.clear();
  usage.OmxatofCalls = 0;
  usage.Open.store(true, std::memory_order_relaxed);
}

ServiceLog::~ServiceLog() { Usage().Open.store(false, std::memory_order_relaxed); }

std::vector<std::pair<int, int>> ServiceLog::ThicknessCalls() const {
  UsageRecord& usage = Usage();
  const std::lock_guard lock(usage.Lock);
  return usage.ThicknessCalls;
}

int ServiceLog::OmxatofCalls() const {
  UsageRecord& usage = Usage();
  const std::lock_guard lock(usage.Lock);
  return usage.OmxatofCalls;
}

}  // namespace StandIn

double omxatof(const char* iText) {
  RecordUsage([](UsageRecord& ioUsage) { ++ioUsage.OmxatofCalls; });
  constexpr double kNoNumber = std::numeric_limits<double>::quiet_NaN();
  if (iText == nullptr) return kNoNumber;
  std::string_view text(iText);
  while (!text.empty() && IsBlank(text.front())) text.remove_prefix(1);
  while (!text.empty() && IsBlank(text.back())) text.remove_suffix(1);
  // from_chars takes no plus sign, which a number text may carry.
  if (text.size() > 1 && text.front() == '+' && text[1] != '-') text.remove_prefix(1);
  double value = 0.0;
  const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
  if (error != std::errc() || end != text.data() + text.size()) return kNoNumber;
  return value;
}

float KELGetMMThickness(int iNumber, int iUnit) {
  RecordUsage([=](UsageRecord& ioUsage) { ioUsage.ThicknessCalls.emplace_back(iNumber, iUnit); });
  if (iUnit != 1 || iNumber < 0 || iNumber >= StandIn::kThicknessNumbers)
    return std::numeric_limits<float>::quiet_NaN();
  return Widths().At(static_cast<std::size_t>(iNumber));
}

void KELFatalError(const char* iMessage, const char*, const char*, const char*, const char* iSourceFile, int iLine) {
  std::fprintf(stderr, "%s:%d: %s\n", iSourceFile != nullptr ? iSourceFile : "?", iLine,
               iMessage != nullptr ? iMessage : "AssertionFailed:");
  std::fflush(stderr);
  std::abort();
}
