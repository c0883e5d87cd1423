#pragma once

#include <cstddef>
#include <string>
#include <string_view>

#include "io/OutputBuffer.h"

namespace TavexGps {

// Writes a document to the output as it is, and writes blocks into it as if they had always been
// there: on the lines of the block they replace or on lines of their own, indented as the line
// they go on or one step deeper than their element, with the line ends the document has used so
// far (a line feed before the first). It holds back the blanks that start a line until something
// else follows on it, so that a block removed from a line of its own takes the line with it.
class DocumentCopier {
 public:
  explicit DocumentCopier(OutputBuffer& ioOutput) : Output(ioOutput) {}

  // The document's next bytes, as they are.
  void Copy(std::string_view iBytes);
  // The blanks that start the line the copied bytes end on.
  const std::string& LineIndent() const { return Indent; }

  // A block of the document begins after the bytes copied so far; its own bytes are not copied.
  void StartReplacedBlock();
  // In place of the block begun last, iBlock (lines ended by line feeds, indented from the block's
  // start); an empty iBlock removes the block, and with it its line when nothing else stands there.
  void EndReplacedBlock(std::string_view iBlock);
  // iBlock as the last child of an element indented by iElementIndent, on lines of its own, where
  // the element's end tag would begin next.
  void InsertBeforeEndTag(std::string_view iBlock, std::string_view iElementIndent);
  // The same for an empty-element tag, copied up to its "/>": the tag becomes a start tag, then
  // the block, then the end tag </iName>.
  void InsertIntoEmptyTag(std::string_view iBlock, std::string_view iElementIndent, std::string_view iName);

  // Writes whatever is held back; the copier is done.
  void Finish();

 private:
  // Blanks past this at a line's start are written rather than held, so that memory stays bounded.
  static constexpr std::size_t kMaxHeldBlanks = std::size_t{1} << 16;

  void Write(std::string_view iText);
  // iBlock's lines, each after the first on a line of its own that starts with iIndent.
  void WriteBlockLines(std::string_view iBlock, std::string_view iIndent);
  // iBlock as a child of an element indented by iElementIndent, on lines of its own a step
  // further in, at a line's start, the last line ended.
  void WriteChildLines(std::string_view iBlock, std::string_view iElementIndent);
  // Ends holding back: what was held is written, as the bytes that follow will not remove it.
  void Release();

  OutputBuffer& Output;
  std::string Indent;
  bool LineBlank = true;  // nothing but the blanks in Indent on the line so far, not yet written
  // After a block removed from a line on which only blanks stood before it: the blanks after it,
  // held until a line end drops the line or something else keeps it.
  bool DroppingLine = false;
  std::string BlanksAfter;
  bool CarriageReturnAfter = false;
  bool BlockAlone = false;
  std::string BlockIndent;
  std::string_view LineEnd = "\n";
  bool LastWasCarriageReturn = false;
};

}  // namespace TavexGps
