#include "xml/DocumentCopier.h"

namespace TavexGps {

namespace {

bool IsBlank(char iCharacter) { return iCharacter == ' ' || iCharacter == '\t'; }

std::size_t LeadingBlanks(std::string_view iText) {
  std::size_t count = 0;
  while (count < iText.size() && IsBlank(iText[count])) ++count;
  return count;
}

}  // namespace

void DocumentCopier::Copy(std::string_view iBytes) {
  // The byte before iBytes' first, which tells a line feed at their start whether a carriage
  // return came before it.
  char previous = LastWasCarriageReturn ? '\r' : '\0';
  const auto consume = [&](std::size_t iCount) {
    if (iCount == 0) return;
    previous = iBytes[iCount - 1];
    iBytes.remove_prefix(iCount);
  };
  while (!iBytes.empty()) {
    if (DroppingLine) {
      if (CarriageReturnAfter) {
        // Only a carriage return and a line feed end the line; a lone carriage return keeps it.
        if (iBytes.front() != '\n') {
          Release();
          continue;
        }
        consume(1);
        LineEnd = "\r\n";
      } else {
        const std::size_t blanks = LeadingBlanks(iBytes);
        BlanksAfter.append(iBytes.substr(0, blanks));
        consume(blanks);
        if (iBytes.empty()) break;
        if (iBytes.front() == '\r') {
          CarriageReturnAfter = true;
          consume(1);
          continue;
        }
        if (iBytes.front() != '\n' || BlanksAfter.size() > kMaxHeldBlanks) {
          Release();
          continue;
        }
        consume(1);
        LineEnd = "\n";
      }
      // Nothing but blanks stood on the removed block's line: it goes with the block.
      DroppingLine = false;
      CarriageReturnAfter = false;
      BlanksAfter.clear();
      Indent.clear();
      LineBlank = true;
      continue;
    }
    if (LineBlank) {
      const std::size_t blanks = LeadingBlanks(iBytes);
      Indent.append(iBytes.substr(0, blanks));
      consume(blanks);
      if (iBytes.empty() && Indent.size() <= kMaxHeldBlanks) break;
      Release();
      if (iBytes.empty()) break;
    }
    const std::size_t lineEnd = iBytes.rfind('\n');
    if (lineEnd == std::string_view::npos) {
      Write(iBytes);
      consume(iBytes.size());
      break;
    }
    Write(iBytes.substr(0, lineEnd + 1));
    LineEnd = (lineEnd > 0 ? iBytes[lineEnd - 1] : previous) == '\r' ? "\r\n" : "\n";
    consume(lineEnd + 1);
    Indent.clear();
    LineBlank = true;
  }
  LastWasCarriageReturn = previous == '\r';
}

void DocumentCopier::StartReplacedBlock() {
  // A block right after a removed one on the same line: that line stays.
  if (DroppingLine) Release();
  BlockAlone = LineBlank;
  BlockIndent = Indent;
}

void DocumentCopier::EndReplacedBlock(std::string_view iBlock) {
  if (iBlock.empty()) {
    if (BlockAlone) DroppingLine = true;
    return;
  }
  Release();
  WriteBlockLines(iBlock, BlockIndent);
}

void DocumentCopier::InsertBeforeEndTag(std::string_view iBlock, std::string_view iElementIndent) {
  if (DroppingLine) Release();
  if (LineBlank) {
    // The end tag starts a line: the block goes on lines before it, and the end tag's own blanks
    // stay held.
    WriteChildLines(iBlock, iElementIndent);
    return;
  }
  Write(LineEnd);
  WriteChildLines(iBlock, iElementIndent);
  Write(iElementIndent);
  Indent = iElementIndent;
}

void DocumentCopier::InsertIntoEmptyTag(std::string_view iBlock, std::string_view iElementIndent,
                                        std::string_view iName) {
  Release();
  Write(">");
  Write(LineEnd);
  WriteChildLines(iBlock, iElementIndent);
  Write(iElementIndent);
  Write("</");
  Write(iName);
  Write(">");
  Indent = iElementIndent;
}

void DocumentCopier::Finish() { Release(); }

void DocumentCopier::Write(std::string_view iText) {
  Output.Append(iText);
  Output.FlushIfFull();
}

void DocumentCopier::WriteBlockLines(std::string_view iBlock, std::string_view iIndent) {
  for (std::size_t start = 0;;) {
    const std::size_t end = iBlock.find('\n', start);
    Write(iBlock.substr(start, end - start));
    if (end == std::string_view::npos) return;
    Write(LineEnd);
    Write(iIndent);
    start = end + 1;
  }
}

void DocumentCopier::WriteChildLines(std::string_view iBlock, std::string_view iElementIndent) {
  const std::string childIndent = std::string(iElementIndent) + "  ";
  Write(childIndent);
  WriteBlockLines(iBlock, childIndent);
  Write(LineEnd);
}

void DocumentCopier::Release() {
  if (DroppingLine) {
    Write(Indent);
    Write(BlanksAfter);
    if (CarriageReturnAfter) Write("\r");
    DroppingLine = false;
    CarriageReturnAfter = false;
    BlanksAfter.clear();
  } else if (LineBlank) {
    Write(Indent);
  }
  LineBlank = false;
}

}  // namespace TavexGps
