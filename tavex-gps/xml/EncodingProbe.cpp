/*
 * Finds out by trial whether a libxml2 decoder leaves ASCII bytes alone. KeepsAsciiBytes opens the
 * named decoder once, feeds it inputs of one and two bytes and stops at the first that breaks the
 * rule. The trials share one pair of buffers, so a decoded text is a view that lasts only until
 * the next trial.
 */
#include "xml/EncodingProbe.h"

#include <libxml/encoding.h>
#include <libxml/globals.h>
#include <libxml/tree.h>
#include <libxml/xmlerror.h>

#include <new>
#include <string_view>

namespace TavexGps {

namespace {

void IgnoreMessage(void*, const char*, ...) {}

// Converts iBytes with a decoder; the text when every byte was taken, without error.
class ProbeDecoder {
 public:
  explicit ProbeDecoder(const std::string& iName) : Decoder(xmlFindCharEncodingHandler(iName.c_str())) {}
  // A copy would free the same buffers and close the same decoder a second time.
  ProbeDecoder(const ProbeDecoder&) = delete;
  ProbeDecoder& operator=(const ProbeDecoder&) = delete;
  ~ProbeDecoder() {
    xmlBufferFree(In);
    xmlBufferFree(Out);
    if (Decoder != nullptr) xmlCharEncCloseFunc(Decoder);
  }

  bool Found() const { return Decoder != nullptr; }
  // False when libxml2 could not allocate the buffers.
  bool Ready() const { return In != nullptr && Out != nullptr; }
  bool Decodes(std::string_view iBytes, std::string_view& oText) {
    xmlBufferEmpty(In);
    xmlBufferEmpty(Out);
    xmlBufferAdd(In, reinterpret_cast<const xmlChar*>(iBytes.data()), static_cast<int>(iBytes.size()));
    // Bytes left in In are an unfinished character, which counts as a failure even when the call
    // reports no error.
    if (xmlCharEncInFunc(Decoder, Out, In) < 0 || xmlBufferLength(In) != 0) return false;
    oText = std::string_view(reinterpret_cast<const char*>(xmlBufferContent(Out)),
                             static_cast<std::size_t>(xmlBufferLength(Out)));
    return true;
  }

 private:
  xmlCharEncodingHandlerPtr Decoder;
  xmlBufferPtr In = xmlBufferCreate();
  xmlBufferPtr Out = xmlBufferCreate();
};

}  // namespace

bool KeepsAsciiBytes(const std::string& iDecoderName) {
  ProbeDecoder decoder(iDecoderName);
  if (!decoder.Ready()) throw std::bad_alloc();
  if (!decoder.Found()) return false;
  // The decoder reports what it cannot convert as errors, which the probe expects.
  void* const errorContext = xmlGenericErrorContext;
  const xmlGenericErrorFunc errorFunction = xmlGenericError;
  xmlSetGenericErrorFunc(nullptr, IgnoreMessage);
  bool keeps = true;
  std::string_view text;
  for (int byte = 1; byte < 256 && keeps; ++byte) {
    const char bytes[2] = {static_cast<char>(byte), 'A'};
    if (byte < 0x80) {
      keeps = decoder.Decodes(std::string_view(bytes, 1), text) && text == std::string_view(bytes, 1);
    } else if (!decoder.Decodes(std::string_view(bytes, 1), text)) {
      // A byte that fails alone may be a lead byte, so it is tried before each ASCII byte but
      // zero, and one pair that decodes is enough to refuse. In GBK, 0x81 fails alone but 0x81
      // 0x40 is one character, so the loop ends at 0x40.
      for (int ascii = 1; ascii < 0x80 && keeps; ++ascii) {
        const char pair[2] = {static_cast<char>(byte), static_cast<char>(ascii)};
        keeps = !decoder.Decodes(std::string_view(pair, 2), text);
      }
    }
  }
  // Reached whatever the outcome, since the loops end through keeps and not by a return.
  xmlSetGenericErrorFunc(errorContext, errorFunction);
  return keeps;
}

}  // namespace TavexGps
