#pragma once

#include <string>

#include "io/OutputBuffer.h"

namespace TavexGps {

// What a printer writes to: standard output's pending text, flushed at an element's end once
// enough waits, or a piece's text that a writer hands on later (Output null).
class PrinterTarget {
 public:
  PrinterTarget(std::string& oText, OutputBuffer* ioOutput) : Text(oText), Output(ioOutput) {}

 protected:
  void FlushIfFull() {
    if (Output != nullptr) Output->FlushIfFull();
  }

  std::string& Text;

 private:
  OutputBuffer* Output;
};

}  // namespace TavexGps
