#include "xml/XmlLiteStream.h"

#include <algorithm>
#include <cstring>
#include <span>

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

// A short count means the end of the input to the reader, so the buffer is filled as far as the
// source goes.
HRESULT STDMETHODCALLTYPE XmlLiteStream::Read(void* oBuffer, ULONG iLength, ULONG* oRead) {
  char* const buffer = static_cast<char*>(oBuffer);
  std::size_t filled = 0;
  while (filled < iLength) {
    const std::size_t count = Input.Read(std::span<char>(buffer + filled, iLength - filled));
    if (count == 0) break;
    filled += count;
  }
  if (FirstCount < kFirstBytes) {
    const std::size_t kept = std::min(kFirstBytes - FirstCount, filled);
    std::memcpy(First.data() + FirstCount, buffer, kept);
    FirstCount += kept;
  }
  if (oRead != nullptr) *oRead = static_cast<ULONG>(filled);
  return filled == iLength ? S_OK : S_FALSE;
}

}  // namespace TavexGps
