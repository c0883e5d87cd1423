#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>

namespace TavexGps {

class HeldOutput;

// Standard output, or the file a command writes instead, written in blocks: text collects here
// and goes out once 64 KiB have gathered, at Flush, and never line by line. A block that stays in
// the processor's cache, as the parser's input does, keeps a load's parse faster than one of a
// megabyte, for a write every 64 KiB.
class OutputBuffer {
 public:
  OutputBuffer();
  OutputBuffer(const OutputBuffer&) = delete;
  OutputBuffer& operator=(const OutputBuffer&) = delete;
  ~OutputBuffer();

  void Append(std::string_view iText) { Text.append(iText); }
  void Append(char iCharacter) { Text.push_back(iCharacter); }
  // The text not yet written, for writers that append to a string themselves.
  std::string& Pending() { return Text; }
  // Writes the pending text once enough has gathered.
  void FlushIfFull() {
    if (Text.size() >= kBlockSize) Flush();
  }
  // Writes all pending text; false once a write has failed (then Failure() says why).
  bool Flush();
  // How many bytes have been appended so far, written or not.
  std::uint64_t Appended() const { return Written + Text.size(); }
  // Drops the next iCount bytes appended instead of writing them: a run that starts its output
  // again passes over what is on standard output already.
  void SkipNext(std::uint64_t iCount) { Skipping = iCount; }
  // Writes to the open file iDescriptor from now on instead of standard output.
  void WriteTo(int iDescriptor) { Descriptor = iDescriptor; }
  // Hands each block to iTake from now on instead of writing it, until it is given null: for a
  // command whose output is made from the text its printers write (a workbook from the table).
  void WriteThrough(std::function<void(std::string_view)> iTake) { Through = std::move(iTake); }
  // Holds the output back (HeldOutput) from now on, until iStands, asked at each block, says that
  // it stands; then passes on what is held and writes as before. For a command that learns only
  // as it goes whether it may write anything.
  void HoldBackUntil(std::function<bool()> iStands);
  // End the holding back, if any: pass on what is held, or drop it with all text not yet written.
  void PassOnHeld();
  void DropHeld();
  const std::string& Failure() const { return WriteError; }

 private:
  static constexpr std::size_t kBlockSize = std::size_t{64} << 10;

  void WriteOut(std::string_view iText);

  std::string Text;
  std::unique_ptr<HeldOutput> Held;
  std::function<bool()> HeldStands;
  std::function<void(std::string_view)> Through;
  std::string WriteError;
  std::uint64_t Written = 0;
  std::uint64_t Skipping = 0;
  int Descriptor;
};

}  // namespace TavexGps
