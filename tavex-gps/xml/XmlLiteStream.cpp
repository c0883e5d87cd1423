#include "xml/XmlLiteStream.h"

#include <algorithm>
#include <cstring>
#include <span>
#include <string>
#include <string_view>

#include "io/LineEnds.h"

namespace TavexGps {

namespace {

// Wine's ntdll, unlike Windows', names its version.
bool RunsUnderWine() {
  static const bool wine = [] {
    const HMODULE ntdll = GetModuleHandleW(L"ntdll.dll");
    return ntdll != nullptr && GetProcAddress(ntdll, "wine_get_version") != nullptr;
  }();
  return wine;
}

// Where a read that wine's reader takes whole may end in iBytes: after the last '>', else after the
// last blank; all of iBytes when it holds neither.
std::size_t WholeForWine(std::string_view iBytes) {
  std::size_t end = iBytes.rfind('>');
  if (end == std::string_view::npos) end = iBytes.find_last_of(" \t\r\n");
  return end == std::string_view::npos ? iBytes.size() : end + 1;
}

}  // namespace

XmlLiteStream::XmlLiteStream(ByteSource& iInput) : Input(iInput), CutsReads(RunsUnderWine()) {}

HRESULT STDMETHODCALLTYPE XmlLiteStream::QueryInterface(REFIID iInterface, void** oObject) {
  if (oObject == nullptr) return E_POINTER;
  if (IsEqualIID(iInterface, __uuidof(IUnknown)) || IsEqualIID(iInterface, __uuidof(ISequentialStream)) ||
      IsEqualIID(iInterface, __uuidof(IStream))) {
    *oObject = static_cast<IStream*>(this);
    AddRef();
    return S_OK;
  }
  *oObject = nullptr;
  return E_NOINTERFACE;
}

namespace {

// The characters of UTF-8 text: every byte but the continuation bytes.
std::size_t CharacterCount(std::string_view iBytes) {
  return static_cast<std::size_t>(std::count_if(
      iBytes.begin(), iBytes.end(), [](char iByte) { return (static_cast<unsigned char>(iByte) & 0xC0) != 0x80; }));
}

bool StartsUtf16(const unsigned char* iFirst, std::size_t iCount) {
  return iCount >= 2 && (iFirst[0] == 0 || iFirst[1] == 0 || (iFirst[0] == 0xFF && iFirst[1] == 0xFE) ||
                         (iFirst[0] == 0xFE && iFirst[1] == 0xFF));
}

}  // namespace

bool XmlLiteStream::InUtf16() const { return StartsUtf16(First.data(), FirstCount); }

void XmlLiteStream::Advance(std::string_view iBytes) {
  const std::size_t lastLineEnd = iBytes.rfind('\n');
  if (lastLineEnd == std::string_view::npos) {
    At.Column += CharacterCount(iBytes);
    return;
  }
  At.Line += CountLineEnds(iBytes);
  At.Column = 1 + CharacterCount(iBytes.substr(lastLineEnd + 1));
}

// The buffer filled as far as the source goes: the bytes carried from the last read first. Throws
// what reading the input throws.
std::size_t XmlLiteStream::Fill(char* oBuffer, std::size_t iLength) {
  std::size_t filled = std::min(iLength, Carried.size() - CarriedAt);
  std::memcpy(oBuffer, Carried.data() + CarriedAt, filled);
  CarriedAt += filled;
  while (filled < iLength) {
    const std::size_t count = Input.Read(std::span<char>(oBuffer + filled, iLength - filled));
    if (count == 0) break;
    filled += count;
  }
  return filled;
}

// A short count means the end of the input to Windows' reader, so the buffer is filled as far as
// the source goes; wine's reads on after one that S_OK ends.
HRESULT STDMETHODCALLTYPE XmlLiteStream::Read(void* oBuffer, ULONG iLength, ULONG* oRead) {
  char* const buffer = static_cast<char*>(oBuffer);
  std::size_t filled = 0;
  try {
    filled = Fill(buffer, iLength);
    // The first read decides, before the first bytes are kept.
    const bool utf16 = FirstCount > 0 ? InUtf16() : StartsUtf16(reinterpret_cast<unsigned char*>(buffer), filled);
    if (CutsReads && filled == iLength && !utf16) {
      const std::size_t whole = WholeForWine(std::string_view(buffer, filled));
      // Before any carried bytes that this read had no room for.
      Carried.replace(0, CarriedAt, buffer + whole, filled - whole);
      CarriedAt = 0;
      filled = whole;
    }
  } catch (...) {
    // Nothing may pass through the reader's own frames; the parse throws it once the reader returns.
    if (Thrown == nullptr) Thrown = std::current_exception();
    return STG_E_READFAULT;
  }
  const bool cut = filled < iLength && CarriedAt < Carried.size();
  Consumed += filled;
  if (FirstCount < kFirstBytes) {
    const std::size_t kept = std::min(kFirstBytes - FirstCount, filled);
    std::memcpy(First.data() + FirstCount, buffer, kept);
    FirstCount += kept;
  }
  std::string_view bytes(buffer, filled);
  if (!Nul && !InUtf16()) {
    if (const std::size_t nul = bytes.find('\0'); nul != std::string_view::npos) {
      Advance(bytes.substr(0, nul));
      Nul = At;
      bytes.remove_prefix(nul);
    }
  }
  Advance(bytes);
  if (oRead != nullptr) *oRead = static_cast<ULONG>(filled);
  if (filled == iLength || cut) return S_OK;
  ShortRead = true;
  // A reader that keeps asking once it has been told of the end would wait for ever (wine's does
  // on a document that ends in text): past a few such answers it is told that reading failed.
  if (filled == 0 && ++ReadsAtTheEnd > kReadsAtTheEnd) {
    EndOverrun = true;
    return STG_E_READFAULT;
  }
  return S_FALSE;
}

}  // namespace TavexGps
