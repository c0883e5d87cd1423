#include "xml/XmlLiteStream.h"

#include <algorithm>
#include <cstring>
#include <span>
#include <string_view>

#include "io/LineEnds.h"

namespace TavexGps {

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

}  // namespace

bool XmlLiteStream::InUtf16() const {
  return FirstCount >= 2 && (First[0] == 0 || First[1] == 0 || (First[0] == 0xFF && First[1] == 0xFE) ||
                             (First[0] == 0xFE && First[1] == 0xFF));
}

void XmlLiteStream::Advance(std::string_view iBytes) {
  const std::size_t lastLineEnd = iBytes.rfind('\n');
  if (lastLineEnd == std::string_view::npos) {
    At.Column += CharacterCount(iBytes);
    return;
  }
  At.Line += CountLineEnds(iBytes);
  At.Column = 1 + CharacterCount(iBytes.substr(lastLineEnd + 1));
}

// A short count means the end of the input to the reader, so the buffer is filled as far as the
// source goes.
HRESULT STDMETHODCALLTYPE XmlLiteStream::Read(void* oBuffer, ULONG iLength, ULONG* oRead) {
  char* const buffer = static_cast<char*>(oBuffer);
  std::size_t filled = 0;
  while (filled < iLength) {
    std::size_t count = 0;
    try {
      count = Input.Read(std::span<char>(buffer + filled, iLength - filled));
    } catch (...) {
      // Nothing may pass through the reader's own frames; the parse throws it once the reader returns.
      if (Thrown == nullptr) Thrown = std::current_exception();
      return STG_E_READFAULT;
    }
    if (count == 0) break;
    filled += count;
  }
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
  if (filled == iLength) return S_OK;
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
