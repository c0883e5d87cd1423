#pragma once

#include <objidl.h>

#include <array>
#include <cstddef>
#include <cstdint>
#include <exception>
#include <optional>
#include <string>

#include "io/ByteSource.h"
#include "xml/XmlDocumentParser.h"

namespace TavexGps {

// A byte source as the COM stream XmlLite reads, forward only, so that files, pipes and the pieces
// of a job's input reach the reader alike. It keeps the first bytes read, from which the document's
// encoding shows. It lives on its owner's stack or in its owner: counting references never deletes it.
//
// Wine's XmlLite misreads what a read's last bytes cut or end: a character of more than one byte in
// UTF-8 comes out as U+FFFD and damages its neighbours, and a comment whose "-->" a read cuts is
// malformed or never ends. Under wine (and only there: Windows' own reader takes every read as it
// comes, and a short one may be its end), a read of a document not in UTF-16 therefore ends after
// its last '>', or else after its last blank, with S_OK; the bytes after wait for the next read.
// COM interfaces have no virtual destructor: an object behind one is released, never deleted
// through it.
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wnon-virtual-dtor"
class XmlLiteStream final : public IStream {
 public:
  explicit XmlLiteStream(ByteSource& iInput);
  XmlLiteStream(const XmlLiteStream&) = delete;
  XmlLiteStream& operator=(const XmlLiteStream&) = delete;
  ~XmlLiteStream() = default;

  // The first bytes of the input, as many of kFirstBytes as it held.
  static constexpr std::size_t kFirstBytes = 4;
  const unsigned char* FirstBytes() const { return First.data(); }
  std::size_t FirstBytesRead() const { return FirstCount; }
  // How many bytes of the input the reader has been given.
  std::uint64_t BytesRead() const { return Consumed; }
  // Whether the reader has been given the last byte of the input.
  bool InputEnded() const { return ReadsAtTheEnd > 0 || ShortRead; }
  // Whether the reader went on asking for bytes after the end of the input, and was refused.
  bool ReadPastTheEnd() const { return EndOverrun; }
  // Where the input read so far ends, line and column counted as the Linux parser counts them.
  XmlPosition End() const { return At; }
  // Where the first NUL byte of a document that is not in UTF-16 stands, which XML never allows
  // and some readers (wine's) take for the end of the input; nothing when there is none.
  std::optional<XmlPosition> FirstNul() const { return Nul; }
  // What reading the input threw (std::bad_alloc, say), which the reader was told as a failed read.
  const std::exception_ptr& ReadThrew() const { return Thrown; }

  HRESULT STDMETHODCALLTYPE QueryInterface(REFIID iInterface, void** oObject) override;
  ULONG STDMETHODCALLTYPE AddRef() override { return ++References; }
  ULONG STDMETHODCALLTYPE Release() override { return --References; }

  HRESULT STDMETHODCALLTYPE Read(void* oBuffer, ULONG iLength, ULONG* oRead) override;
  HRESULT STDMETHODCALLTYPE Write(const void*, ULONG, ULONG*) override { return STG_E_ACCESSDENIED; }

  HRESULT STDMETHODCALLTYPE Seek(LARGE_INTEGER, DWORD, ULARGE_INTEGER*) override { return E_NOTIMPL; }
  HRESULT STDMETHODCALLTYPE SetSize(ULARGE_INTEGER) override { return E_NOTIMPL; }
  HRESULT STDMETHODCALLTYPE CopyTo(IStream*, ULARGE_INTEGER, ULARGE_INTEGER*, ULARGE_INTEGER*) override {
    return E_NOTIMPL;
  }
  HRESULT STDMETHODCALLTYPE Commit(DWORD) override { return E_NOTIMPL; }
  HRESULT STDMETHODCALLTYPE Revert() override { return E_NOTIMPL; }
  HRESULT STDMETHODCALLTYPE LockRegion(ULARGE_INTEGER, ULARGE_INTEGER, DWORD) override { return E_NOTIMPL; }
  HRESULT STDMETHODCALLTYPE UnlockRegion(ULARGE_INTEGER, ULARGE_INTEGER, DWORD) override { return E_NOTIMPL; }
  HRESULT STDMETHODCALLTYPE Stat(STATSTG*, DWORD) override { return E_NOTIMPL; }
  HRESULT STDMETHODCALLTYPE Clone(IStream**) override { return E_NOTIMPL; }

 private:
  ByteSource& Input;
  std::exception_ptr Thrown;
  ULONG References = 1;
  std::array<unsigned char, kFirstBytes> First{};
  std::size_t FirstCount = 0;
  std::uint64_t Consumed = 0;
  bool InUtf16() const;
  void Advance(std::string_view iBytes);
  std::size_t Fill(char* oBuffer, std::size_t iLength);

  // Under wine: the bytes read from the input after a read's cut, from CarriedAt on.
  const bool CutsReads;
  std::string Carried;
  std::size_t CarriedAt = 0;

  XmlPosition At{1, 1};
  std::optional<XmlPosition> Nul;
  static constexpr int kReadsAtTheEnd = 16;
  int ReadsAtTheEnd = 0;
  bool ShortRead = false;
  bool EndOverrun = false;
};
#pragma GCC diagnostic pop

}  // namespace TavexGps
