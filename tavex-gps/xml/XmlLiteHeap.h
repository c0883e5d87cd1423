#pragma once

#include <objidl.h>

namespace TavexGps {

// The memory of one XmlLite reader, in a heap of its own without a lock: a reader is used by one
// thread only, and the jobs' readers then never wait for each other's allocations in the process
// heap (wine's takes a lock for each, which makes eight jobs slower than one). The heap and all
// that is in it go with the object, after the reader that uses it.
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wnon-virtual-dtor"
class XmlLiteHeap final : public IMalloc {
 public:
  XmlLiteHeap() : Heap(HeapCreate(HEAP_NO_SERIALIZE, 0, 0)) {}
  XmlLiteHeap(const XmlLiteHeap&) = delete;
  XmlLiteHeap& operator=(const XmlLiteHeap&) = delete;
  ~XmlLiteHeap() {
    if (Heap != nullptr) HeapDestroy(Heap);
  }

  // Null when the system had no heap to give: the reader then takes the process's.
  IMalloc* Allocator() { return Heap != nullptr ? this : nullptr; }

  HRESULT STDMETHODCALLTYPE QueryInterface(REFIID iInterface, void** oObject) override;
  ULONG STDMETHODCALLTYPE AddRef() override { return ++References; }
  ULONG STDMETHODCALLTYPE Release() override { return --References; }

  void* STDMETHODCALLTYPE Alloc(SIZE_T iSize) override { return HeapAlloc(Heap, 0, iSize); }
  void* STDMETHODCALLTYPE Realloc(void* iBlock, SIZE_T iSize) override;
  void STDMETHODCALLTYPE Free(void* iBlock) override {
    if (iBlock != nullptr) HeapFree(Heap, 0, iBlock);
  }
  SIZE_T STDMETHODCALLTYPE GetSize(void* iBlock) override {
    return iBlock != nullptr ? HeapSize(Heap, 0, iBlock) : static_cast<SIZE_T>(-1);
  }
  int STDMETHODCALLTYPE DidAlloc(void*) override { return -1; }
  void STDMETHODCALLTYPE HeapMinimize() override {}

 private:
  HANDLE Heap;
  ULONG References = 1;
};
#pragma GCC diagnostic pop

}  // namespace TavexGps
