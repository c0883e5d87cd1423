/*
 * Holds the interface query and the resizing of blocks for an IMalloc that works on a private
 * heap.
 */
#include "xml/XmlLiteHeap.h"

namespace TavexGps {

HRESULT STDMETHODCALLTYPE XmlLiteHeap::QueryInterface(REFIID iInterface, void** oObject) {
  if (oObject == nullptr) return E_POINTER;
  if (IsEqualIID(iInterface, __uuidof(IUnknown)) || IsEqualIID(iInterface, __uuidof(IMalloc))) {
    *oObject = static_cast<IMalloc*>(this);
    // The caller receives a reference of its own and gives it back with Release, which only counts
    // down here.
    AddRef();
    return S_OK;
  }
  *oObject = nullptr;
  return E_NOINTERFACE;
}

void* STDMETHODCALLTYPE XmlLiteHeap::Realloc(void* iBlock, SIZE_T iSize) {
  // IMalloc gives Realloc two special cases that HeapReAlloc does not cover: a null block means a
  // new allocation, and size 0 with a block means release it and answer null.
  if (iBlock == nullptr) return Alloc(iSize);
  if (iSize == 0) {
    Free(iBlock);
    return nullptr;
  }
  // On failure this is null and the old block stays valid, still owned by the caller.
  return HeapReAlloc(Heap, 0, iBlock, iSize);
}

}  // namespace TavexGps
