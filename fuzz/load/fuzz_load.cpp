// Elements of any name with attributes of any name and text, handed to the plug-in as a host hands
// them: every sequence it defines must decode, re-encode to the same octets and hold only what the
// element's reader can give; a name it does not know must give exactly its message and no definition.
#include <fuzzer/FuzzedDataProvider.h>
#include <sanitizer/common_interface_defs.h>
#include <sys/mman.h>
#include <unistd.h>

#include <array>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "KELTavexGPS.h"
#include "KELTavexGraphicPropertyExports.h"
#include "PluginLibrary.h"
#include "RecordingLoader.h"
#include "StandInAttributes.h"

namespace {

using Record = KELGraphicPropertyValues;

// An index here is the group number that GroupOf returns and CheckDefinition and CheckFreshElement
// choose their rules by, so the order must stay: 0 has the global layout, 1 is the mesh, 2 and 3
// the curves, 4 the point and 5 the assembly.
constexpr std::array<const char*, 6> kGroups = {"VPGlobal", "VPMesh", "VPEdge", "VPLine", "VPPoint", "VPAsm"};
constexpr std::array<const char*, 6> kAttributeNames = {"Show", "Pick", "Color", "LineType", "Width", "Symbol"};
constexpr const char* kUnknownLine = "Drop23 KELTavexGraphicProperty load not yet implemented ";
constexpr int kMostElements = 4;
constexpr int kMostAttributes = 8;

[[noreturn]] void Fail(const char* iWhat, const std::string& iName) {
  std::fprintf(stderr, "fuzz_load: %s (element \"%s\")\n", iWhat, iName.c_str());
  std::abort();
}

void Check(bool iHolds, const char* iWhat, const std::string& iName) {
  if (!iHolds) Fail(iWhat, iName);
}

// What the plug-in writes to standard error during a call, caught in memory. Sanitizer reports
// keep going to the real standard error.
class StderrCapture {
 public:
  // Descriptor 2 is duplicated before Begin ever redirects it; End restores it from this copy.
  StderrCapture() : Original(dup(STDERR_FILENO)), Memory(memfd_create("fuzz_load_stderr", 0)) {
    if (Original < 0 || Memory < 0) std::abort();
    __sanitizer_set_report_fd(reinterpret_cast<void*>(static_cast<std::intptr_t>(Original)));
  }
  void Begin() {
    // The offset is shared with descriptor 2 after dup2, so it must return to 0 along with the
    // length; otherwise the next text would start behind a gap of zero octets.
    if (ftruncate(Memory, 0) != 0 || lseek(Memory, 0, SEEK_SET) != 0) std::abort();
    dup2(Memory, STDERR_FILENO);
  }
  std::string End() {
    // Text still buffered must reach the memory file before descriptor 2 is pointed back.
    std::fflush(stderr);
    dup2(Original, STDERR_FILENO);
    // As Begin set the shared offset to 0, the current offset is the number of octets written
    // since.
    std::string text(static_cast<std::size_t>(lseek(Memory, 0, SEEK_CUR)), '\0');
    if (pread(Memory, text.data(), text.size(), 0) != static_cast<ssize_t>(text.size())) std::abort();
    return text;
  }

 private:
  int Original;
  int Memory;
};

struct Host {
  StandIn::PluginLibrary Library;
  std::unique_ptr<KELOsmTavex::Plugin> Plugin;
  StderrCapture Stderr;
};

// Made on the first call and kept for the life of the process, so the plug-in's values carry over
// from one input to the next unless an element resets them.
Host& TheHost() {
  static Host* host = [] {
    auto* made = new Host;
    std::string error;
    if (!made->Library.Open(TAVEX_PLUGIN_PATH, error)) Fail(error.c_str(), "");
    const auto create = made->Library.FindFunction<KELTavexGraphicPropertyNewFunction>("KELTavexGraphicPropertyNew");
    if (create == nullptr) Fail("no factory", "");
    made->Plugin.reset(create());
    return made;
  }();
  return *host;
}

// Only an exact match counts: "VPMesh" gives 1, while "plugin:VPMesh" gives -1 and must be treated
// by the plug-in as unknown.
int GroupOf(const std::string& iName) {
  for (std::size_t i = 0; i < kGroups.size(); ++i) {
    if (iName == kGroups[i]) return static_cast<int>(i);
  }
  return -1;
}

// Six of eight choices give a known name, one a prefixed name and one any text: 13 gives "VPAsm"
// (13 % 8 = 5), 14 gives "plugin:VPMesh" (remainder 6, then 14 / 8 = 1), and 15 takes the name
// from the input.
std::string ElementName(FuzzedDataProvider& ioInput) {
  const auto choice = ioInput.ConsumeIntegral<std::uint8_t>();
  if (choice % 8 < 6) return kGroups[choice % 8];
  if (choice % 8 == 6) return std::string("plugin:") + kGroups[choice / 8 % kGroups.size()];
  return ioInput.ConsumeRandomLengthString();
}

// What a reader can give, group by group, when the record was reset before the element.
void CheckFreshElement(int iGroup, const Record& iRecord, const std::string& iName) {
  constexpr std::uint8_t kColorBits = Record::HasColor | Record::HasAlpha;
  constexpr std::uint8_t kCurveBits = kColorBits | Record::HasLineType | Record::HasThickness;
  switch (iGroup) {
    case 1: Check((iRecord.Mask & ~kColorBits) == 0, "mesh with a field it cannot read", iName); break;
    case 2:
    case 3:
      Check((iRecord.Mask & ~kCurveBits) == 0, "curve bits", iName);
      // Required whatever the attributes were, so an element with none at all must still end up
      // with a line type.
      Check((iRecord.Mask & Record::HasLineType) != 0, "curve without a line type", iName);
      break;
    case 4:
      Check((iRecord.Mask & ~(kColorBits | Record::HasSymbol)) == 0, "point bits", iName);
      Check((iRecord.Mask & Record::HasSymbol) != 0, "point without a symbol", iName);
      break;
    case 5:
      Check((iRecord.Mask & ~(kCurveBits | Record::HasAsmMask)) == 0, "assembly bits", iName);
      // The assembly mask must repeat every bit of Mask except HasAsmMask itself.
      Check(iRecord.AsmMask == (iRecord.Mask & ~Record::HasAsmMask), "assembly mask", iName);
      Check((iRecord.Mask & Record::HasLineType) != 0, "assembly without a line type", iName);
      break;
    default: break;
  }
}

// The definition of a known element: it decodes, re-encodes to itself, and names only what
// reading can produce.
void CheckDefinition(int iGroup, bool iWasReset, const std::vector<std::uint8_t>& iOctets, const std::string& iName) {
  Record record;
  std::uint8_t* again = nullptr;
  std::int32_t againLength = 0;
  const auto length = static_cast<std::int32_t>(iOctets.size());
  if (iGroup == 0) {
    Check(length == 3 && iOctets[0] == 0x84 && iOctets[2] == 0, "global layout", iName);
    Check(DecodeGlobal(&record, iOctets.data(), length) == S_OK, "global does not decode", iName);
    constexpr std::uint8_t kReadableFlags = Record::ShowSet | Record::PickSet | Record::NoShow | Record::NoPick;
    Check((record.GlobalFlags & ~kReadableFlags) == 0, "global flag that reading never sets", iName);
    EncodeGlobal(&record, &again, &againLength);
  } else {
    // The length is tested first, so that no octet of an empty definition is read.
    Check(length >= 2 && iOctets[0] == 0x84, "element header", iName);
    Check(DecodeValue(&record, iOctets.data(), length) == S_OK, "element does not decode", iName);
    Check((record.Mask & 0xC0) == 0, "mask bit without a field", iName);
    // A field's range is checked only when its mask bit says that it is present.
    if (record.Mask & Record::HasLineType) Check(record.LineType >= 1 && record.LineType <= 7, "line type", iName);
    if (record.Mask & Record::HasSymbol) Check(record.Symbol <= 9, "symbol", iName);
    if (record.Mask & Record::HasThickness) {
      Check(record.Thickness >= 1 && record.Thickness <= 63, "thickness", iName);
    }
    // Without a reset and a read, values of earlier elements may remain, and only the general
    // checks above hold.
    if (iWasReset) CheckFreshElement(iGroup, record, iName);
    EncodeValue(&record, &again, &againLength);
  }
  // Takes over the array the encoder allocated. Lengths are compared before contents, so memcmp
  // stays within both arrays.
  const std::unique_ptr<std::uint8_t[]> reencoded(again);
  Check(againLength == length && std::memcmp(reencoded.get(), iOctets.data(), iOctets.size()) == 0,
        "decoded record does not encode to what was defined", iName);
}

void LoadElement(Host& ioHost, FuzzedDataProvider& ioInput) {
  // Bit 0 set skips the reset and bit 1 set skips the read: 0 does both, 3 only defines.
  const auto steps = ioInput.ConsumeIntegral<std::uint8_t>();
  const bool reset = (steps & 1) == 0;
  const bool read = (steps & 2) == 0;
  const std::string name = ElementName(ioInput);

  const int attributeCount = ioInput.ConsumeIntegralInRange(0, kMostAttributes);
  std::vector<std::string> texts;
  // Room for every name and text up front: no push_back moves strings already handed to
  // attributes.Add.
  texts.reserve(2 * static_cast<std::size_t>(attributeCount));
  StandIn::Attributes attributes;
  for (int i = 0; i < attributeCount; ++i) {
    const auto choice = ioInput.ConsumeIntegral<std::uint8_t>();
    // 240 is a multiple of six, so each known name gets 40 of the 256 choices; the last 16 take a
    // name from the input.
    texts.push_back(choice < 240 ? kAttributeNames[choice % kAttributeNames.size()]
                                 : ioInput.ConsumeRandomLengthString());
    texts.push_back(ioInput.ConsumeRandomLengthString());
    attributes.Add(texts[texts.size() - 2], texts.back());
  }

  const KELUnicodeString hostName(name.data(), name.size());
  StandIn::RecordingLoader loader;
  // Done before the capture begins, so that the message holds only what reading and defining
  // write.
  if (reset) Check(ioHost.Plugin->ResetValues() == S_OK, "ResetValues failed", name);
  ioHost.Stderr.Begin();
  const HRESULT readStatus = read ? ioHost.Plugin->ReadElement(nullptr, hostName, nullptr, attributes) : S_OK;
  const HRESULT defineStatus = ioHost.Plugin->DefineElement(nullptr, hostName, nullptr, loader);
  const std::string message = ioHost.Stderr.End();
  Check(readStatus == S_OK && defineStatus == S_OK, "status other than S_OK", name);

  const int group = GroupOf(name);
  if (group < 0) {
    // The message carries the name as a narrow text, which ends at its first NUL.
    const std::string line = kUnknownLine + std::string(name.c_str()) + "\n";
    // Each of the two calls writes the line once, so it is expected twice after a read and once
    // without.
    Check(message == (read ? line + line : line), "wrong message for an unknown name", name);
    Check(loader.Definitions().empty(), "an unknown name defined something", name);
    return;
  }
  Check(message.empty(), "message for a known name", name);
  Check(loader.Definitions().size() == 1 && loader.Definitions()[0].Name == name, "not one definition", name);
  // A reset alone is not enough for the stricter checks, which describe what a read leaves behind.
  CheckDefinition(group, reset && read, loader.Definitions()[0].Octets, name);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* iData, std::size_t iSize) {
  Host& host = TheHost();
  FuzzedDataProvider input(iData, iSize);
  // Elements of one input share the plug-in's record. An empty input loads nothing; once the bytes
  // run out within an element, the provider gives zeros and empty texts, so a single byte 0
  // resets, reads and defines "VPGlobal" without attributes.
  for (int i = 0; i < kMostElements && input.remaining_bytes() > 0; ++i) LoadElement(host, input);
  return 0;
}
