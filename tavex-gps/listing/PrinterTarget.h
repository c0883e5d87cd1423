#pragma once

#include <cstddef>
#include <string>

#include "KELTavexNames.h"
#include "io/OutputBuffer.h"

namespace TavexGps {

// What a printer writes to: standard output's pending text, flushed at an element's end once
// enough waits, or a piece's text that a writer hands on later (Output null).
//
// A printer that writes a block as it comes keeps the open block's text back from the output, so
// that it can take the block back when the input breaks off inside it: a cut document's output
// must never tell apply that an object has fewer groups than its block. It keeps it only while
// the block defines no more properties than there are groups: one that defines more gives a group
// twice, which no listing or table carries (apply refuses it), and its text may then go out, as
// memory must not grow with a block of many elements.
class PrinterTarget {
 public:
  PrinterTarget(std::string& oText, OutputBuffer* ioOutput) : Text(oText), Output(ioOutput) {}

 protected:
  void FlushIfFull() {
    if (Output != nullptr && !Retractable) Output->FlushIfFull();
  }
  // A block's text begins at the end of Text.
  void OpenBlock() {
    Retractable = true;
    BlockBegin = Text.size();
    Definitions = 0;
  }
  // The open block defined a property.
  void CountDefinition() {
    if (++Definitions > KELGroupNames.size()) Retractable = false;
  }
  void CloseBlock() { Retractable = false; }
  // Takes back the open block's text, if it still can; returns whether it did.
  bool DropOpenBlock() {
    const bool dropped = Retractable;
    if (dropped) Text.resize(BlockBegin);
    Retractable = false;
    return dropped;
  }

  std::string& Text;

 private:
  OutputBuffer* Output;
  bool Retractable = false;
  std::size_t BlockBegin = 0;
  std::size_t Definitions = 0;
};

}  // namespace TavexGps
