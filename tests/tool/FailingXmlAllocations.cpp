// Loaded into tavex-gps with LD_PRELOAD: libxml2's allocations go through functions that fail the
// Nth of them (TAVEX_FAIL_XML_ALLOCATION=N), and with TAVEX_COUNT_XML_ALLOCATIONS set, the count
// of all of them is written to standard error at the end ("xml allocations: COUNT").
#include <libxml/xmlmemory.h>
#include <unistd.h>

#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace {

std::atomic<long> Allocations{0};
long FailingAllocation = -1;

bool Fails() { return Allocations.fetch_add(1) + 1 == FailingAllocation; }

void* Allocate(std::size_t iSize) { return Fails() ? nullptr : std::malloc(iSize); }
void* Reallocate(void* iOld, std::size_t iSize) { return Fails() ? nullptr : std::realloc(iOld, iSize); }
char* Duplicate(const char* iText) { return Fails() ? nullptr : ::strdup(iText); }

// Before main, and so before libxml2 allocates anything.
[[gnu::constructor]] void Install() {
  if (const char* failing = std::getenv("TAVEX_FAIL_XML_ALLOCATION")) FailingAllocation = std::atol(failing);
  xmlMemSetup(std::free, Allocate, Reallocate, Duplicate);
  xmlGcMemSetup(std::free, Allocate, Allocate, Reallocate, Duplicate);
}

[[gnu::destructor]] void Report() {
  if (std::getenv("TAVEX_COUNT_XML_ALLOCATIONS") == nullptr) return;
  char line[64];
  const int length = std::snprintf(line, sizeof line, "xml allocations: %ld\n", Allocations.load());
  if (length > 0 && ::write(STDERR_FILENO, line, static_cast<std::size_t>(length)) < 0) std::abort();
}

}  // namespace
