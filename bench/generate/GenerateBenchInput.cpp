// Writes the inputs of the end-to-end benchmark to standard output, the same for the same
// arguments on every machine:
//   tavex-bench-generate listing N [SEED]    a property listing of N objects
//   tavex-bench-generate document N [SEED]   a Tavex document of N objects, each with a graphic-
//                                            property block among other blocks and foreign elements
// SEED (a number, 0 when left out) draws other objects, for tests that compare on many documents.
#include <array>
#include <charconv>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <string>
#include <string_view>

#include "KELTavexGPS.h"

namespace {

using Record = KELGraphicPropertyValues;

// xorshift64*: small, fast and identical everywhere, unlike the standard distributions.
class Random {
 public:
  // Seeds other than 0 move the state by a multiple of an odd constant, so that it is never zero.
  explicit Random(std::uint64_t iSeed) : state(0x9E3779B97F4A7C15ULL + iSeed * 0xD1B54A32D192ED03ULL) {
    // Multiplying by an odd constant is one-to-one modulo 2^64, so exactly one seed cancels the
    // starting constant. State 0 would stay 0 through every shift and XOR, and Next would return
    // nothing but 0.
    if (state == 0) state = 1;
  }
  // Each shift-and-XOR step can be undone, so a state other than 0 never becomes 0. The
  // multiplication scrambles only the returned value, not the stored state.
  std::uint64_t Next() {
    state ^= state >> 12;
    state ^= state << 25;
    state ^= state >> 27;
    return state * 0x2545F4914F6CDD1DULL;
  }
  std::uint8_t Octet() { return static_cast<std::uint8_t>(Next() >> 56); }
  // Takes the upper 32 bits and reduces them to 0..iLimit-1; iLimit must not be 0.
  unsigned Below(unsigned iLimit) { return static_cast<unsigned>((Next() >> 32) % iLimit); }
  // Percent(35) holds for the draws 0 to 34. Each call uses up one number even when it fails, so
  // adding, removing or reordering calls changes everything drawn afterwards.
  bool Percent(unsigned iChance) { return Below(100) < iChance; }

 private:
  std::uint64_t state;
};

// Gathers small pieces of text in memory and passes them to standard output in blocks of about 1
// MiB; the destructor writes what is left.
class Output {
 public:
  ~Output() { Flush(); }
  void Put(std::string_view iText) {
    // Flushing before the append keeps the buffer within kFlushAt, except for a single piece
    // longer than that, which is held whole.
    if (buffer.size() + iText.size() > kFlushAt) Flush();
    buffer.append(iText);
  }
  void PutNumber(unsigned iNumber) {
    // A 32-bit unsigned needs at most 10 digits. std::to_chars writes no terminator, so the length
    // comes from the end pointer it returns.
    char digits[16];
    const auto end = std::to_chars(digits, digits + sizeof digits, iNumber).ptr;
    Put(std::string_view(digits, static_cast<std::size_t>(end - digits)));
  }
  void PutHex(std::uint8_t iOctet) {
    constexpr char kDigits[] = "0123456789abcdef";
    // High half first, always two digits: 0x5a gives "5a" and 0x07 gives "07".
    const char text[2] = {kDigits[iOctet >> 4], kDigits[iOctet & 15]};
    Put(std::string_view(text, 2));
  }
  void Flush() {
    std::fwrite(buffer.data(), 1, buffer.size(), stdout);
    buffer.clear();
  }

 private:
  static constexpr std::size_t kFlushAt = 1 << 20;
  std::string buffer;
};

// The group mix of a typical model: most objects have a mesh colour, many have edges, fewer have
// lines, points or assembly overrides, and some are hidden or unpickable.
enum Group : std::size_t { kGlobal, kMesh, kEdge, kLine, kPoint, kAsm, kGroups };
// Indexed by Group, so the order must follow the enumerators.
constexpr std::array<std::string_view, kGroups> kGroupNames = {"VPGlobal", "VPMesh",  "VPEdge",
                                                               "VPLine",   "VPPoint", "VPAsm"};
// A record counts only where Present is true for the same index.
struct ObjectGroups {
  std::array<bool, kGroups> Present = {};
  std::array<Record, kGroups> Records = {};
};

void PickColor(Random& ioRandom, Record& ioRecord, bool iAlphaToo) {
  ioRecord.Mask |= Record::HasColor;
  ioRecord.Red = ioRandom.Octet();
  ioRecord.Green = ioRandom.Octet();
  ioRecord.Blue = ioRandom.Octet();
  if (iAlphaToo) {
    ioRecord.Mask |= Record::HasAlpha;
    ioRecord.Alpha = ioRandom.Octet();
  }
}

// Leaves at least a line type or a thickness in the record. Expects a record whose Mask is still
// empty, since the thickness test reads it.
void PickCurve(Random& ioRandom, Record& ioRecord) {
  if (ioRandom.Percent(80)) {
    ioRecord.Mask |= Record::HasLineType;
    // Gives 1 to 7, the numbered entries of kLineTypeTexts; the thickness below gives 1 to 12 for
    // kWidthTexts. Widening either range needs a longer table.
    ioRecord.LineType = static_cast<std::uint8_t>(1 + ioRandom.Below(7));
  }
  // The draw comes first and so always takes place; the Mask test then forces a thickness when no
  // line type was chosen.
  if (ioRandom.Percent(70) || ioRecord.Mask == 0) {
    ioRecord.Mask |= Record::HasThickness;
    ioRecord.Thickness = static_cast<std::uint8_t>(1 + ioRandom.Below(12));
  }
  if (ioRandom.Percent(40)) PickColor(ioRandom, ioRecord, ioRandom.Percent(20));
}

ObjectGroups PickGroups(Random& ioRandom) {
  ObjectGroups groups;
  auto& present = groups.Present;
  auto& records = groups.Records;
  // The assignment is intended: it stores whether the group is present and tests it at once. How
  // many numbers a group uses depends on its outcome, so the order of these groups is part of the
  // result for a seed.
  if ((present[kGlobal] = ioRandom.Percent(35))) {
    // The first and last states are equal, so hidden but with no pick state comes up in two draws
    // of four.
    constexpr std::array<std::uint8_t, 4> kStates = {
        Record::ShowSet | Record::NoShow, Record::PickSet | Record::NoPick,
        Record::ShowSet | Record::PickSet | Record::NoShow | Record::NoPick, Record::ShowSet | Record::NoShow};
    records[kGlobal].GlobalFlags = kStates[ioRandom.Below(kStates.size())];
  }
  if ((present[kMesh] = ioRandom.Percent(85))) PickColor(ioRandom, records[kMesh], ioRandom.Percent(25));
  if ((present[kEdge] = ioRandom.Percent(50))) PickCurve(ioRandom, records[kEdge]);
  if ((present[kLine] = ioRandom.Percent(25))) PickCurve(ioRandom, records[kLine]);
  if ((present[kPoint] = ioRandom.Percent(15))) {
    records[kPoint].Mask = Record::HasSymbol;
    records[kPoint].Symbol = static_cast<std::uint8_t>(1 + ioRandom.Below(9));
    if (ioRandom.Percent(50)) PickColor(ioRandom, records[kPoint], false);
  }
  if ((present[kAsm] = ioRandom.Percent(10))) {
    PickCurve(ioRandom, records[kAsm]);
    records[kAsm].Mask |= Record::HasAsmMask;
    // Repeats the bits PickCurve set, without HasAsmMask itself. With a line type and a colour,
    // Mask holds those two bits plus HasAsmMask, and AsmMask just the two. PickCurve must
    // therefore run first.
    records[kAsm].AsmMask = static_cast<std::uint8_t>(records[kAsm].Mask & ~Record::HasAsmMask);
  }
  return groups;
}

// Calls iWrite(number, groups) for each object, numbered from 1, with its groups; listing and
// document draw the same objects.
template <class TWrite>
void ForEachObject(unsigned iObjects, std::uint64_t iSeed, TWrite iWrite) {
  // One generator runs through all objects, so with the same seed a run of 10 objects begins with
  // the same objects as a run of 1000.
  Random random(iSeed);
  for (unsigned object = 1; object <= iObjects; ++object) iWrite(object, PickGroups(random));
}

void PutObjectId(Output& ioOut, unsigned iObject) {
  ioOut.Put("part-");
  ioOut.PutNumber(iObject);
}

// Writes the name, then a space and two hex digits for each octet of the encoded sequence. The
// encoder allocates the sequence and this function must release it with delete[].
void PutGroupLine(Output& ioOut, std::string_view iName, const Record& iRecord, bool iGlobal) {
  std::uint8_t* sequence = nullptr;
  std::int32_t length = 0;
  (iGlobal ? EncodeGlobal : EncodeValue)(&iRecord, &sequence, &length);
  ioOut.Put(iName);
  for (std::int32_t i = 0; i < length; ++i) {
    ioOut.Put(" ");
    ioOut.PutHex(sequence[i]);
  }
  ioOut.Put("\n");
  delete[] sequence;
}

void WriteListing(Output& ioOut, unsigned iObjects, std::uint64_t iSeed) {
  ioOut.Put("# generated benchmark listing\n");
  ForEachObject(iObjects, iSeed, [&](unsigned iObject, const ObjectGroups& iGroups) {
    ioOut.Put("object ");
    PutObjectId(ioOut, iObject);
    ioOut.Put("\n");
    // Groups come out in enumerator order; an object that drew none has just its "object" line.
    for (std::size_t group = kGlobal; group < kGroups; ++group) {
      if (iGroups.Present[group]) PutGroupLine(ioOut, kGroupNames[group], iGroups.Records[group], group == kGlobal);
    }
  });
}

constexpr std::array<std::string_view, 8> kLineTypeTexts = {"",           "SOLID",   "DOTTED",   "DASHED",
                                                            "DOT-DASHED", "PHANTOM", "SMALLDOT", "JIS-AXIS"};
constexpr std::array<std::string_view, 10> kSymbolTexts = {
    "", "CROSS", "PLUS", "CONCENTRIC", "COINCIDENT", "FULLCIRCLE", "FULLSQUARE", "STAR", "DOT", "SMALLDOT"};
// Indexed by Thickness: 5 gives "0.5" and 12, the largest drawn, gives "3.5".
constexpr std::array<std::string_view, 13> kWidthTexts = {"0", "0.13", "0.18", "0.25", "0.35", "0.5", "0.7",
                                                          "1", "1.4",  "2",    "2.5",  "3",    "3.5"};

// Six digits for a colour and eight with alpha: 12, 34, 56 and alpha 80 give "12345680". PickColor
// never sets alpha without a colour, so two digits alone do not arise here.
void PutColor(Output& ioOut, const Record& iRecord) {
  if ((iRecord.Mask & (Record::HasColor | Record::HasAlpha)) == 0) return;
  ioOut.Put(" Color=\"");
  if (iRecord.Mask & Record::HasColor) {
    ioOut.PutHex(iRecord.Red);
    ioOut.PutHex(iRecord.Green);
    ioOut.PutHex(iRecord.Blue);
  }
  if (iRecord.Mask & Record::HasAlpha) ioOut.PutHex(iRecord.Alpha);
  ioOut.Put("\"");
}

// Also serves VPAsm. AsmMask is not written as such, but the attributes present are the ones whose
// bits it holds.
void PutCurveElement(Output& ioOut, std::string_view iName, const Record& iRecord) {
  ioOut.Put("      <plugin:");
  ioOut.Put(iName);
  if (iRecord.Mask & Record::HasLineType) {
    ioOut.Put(" LineType=\"");
    ioOut.Put(kLineTypeTexts[iRecord.LineType]);
    ioOut.Put("\"");
  }
  if (iRecord.Mask & Record::HasThickness) {
    ioOut.Put(" Width=\"");
    ioOut.Put(kWidthTexts[iRecord.Thickness]);
    ioOut.Put("\"");
  }
  PutColor(ioOut, iRecord);
  ioOut.Put("/>\n");
}

void PutGlobalElement(Output& ioOut, const Record& iRecord) {
  ioOut.Put("      <plugin:VPGlobal");
  // Each attribute depends on its own "set" bit, so a state that sets only picking yields Pick and
  // no Show.
  if (iRecord.GlobalFlags & Record::ShowSet) ioOut.Put(iRecord.IsShown() ? " Show=\"true\"" : " Show=\"false\"");
  if (iRecord.GlobalFlags & Record::PickSet) ioOut.Put(iRecord.IsPickable() ? " Pick=\"true\"" : " Pick=\"false\"");
  ioOut.Put("/>\n");
}

void PutElement(Output& ioOut, std::size_t iGroup, const Record& iRecord) {
  switch (iGroup) {
    case kGlobal: PutGlobalElement(ioOut, iRecord); break;
    case kMesh:
      ioOut.Put("      <plugin:VPMesh");
      PutColor(ioOut, iRecord);
      ioOut.Put("/>\n");
      break;
    case kPoint:
      ioOut.Put("      <plugin:VPPoint Symbol=\"");
      // Needs no Mask test, because PickGroups gives every point a symbol from 1 to 9.
      ioOut.Put(kSymbolTexts[iRecord.Symbol]);
      ioOut.Put("\"");
      PutColor(ioOut, iRecord);
      ioOut.Put("/>\n");
      break;
    // Edge, line and assembly groups share one form and differ only in element name.
    default: PutCurveElement(ioOut, kGroupNames[iGroup], iRecord);
  }
}

void WriteDocument(Output& ioOut, unsigned iObjects, std::uint64_t iSeed) {
  ioOut.Put("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<Tavex version=\"1.0\">\n  <Objects>\n");
  ForEachObject(iObjects, iSeed, [&](unsigned iObject, const ObjectGroups& iGroups) {
    ioOut.Put("  <Object id=\"");
    PutObjectId(ioOut, iObject);
    ioOut.Put("\">\n    <Geometry ref=\"mesh-");
    ioOut.PutNumber(iObject);
    ioOut.Put("\" lod=\"2\"/>\n");
    // Objects 3, 6, 9 and so on carry another plug-in's block ahead of the graphic one, so a
    // reader has to tell them apart by the name attribute.
    if (iObject % 3 == 0) {
      ioOut.Put("    <Plugin name=\"MaterialSet\"><Material name=\"steel\" density=\"7.85\"/></Plugin>\n");
    }
    // The wrapper is written even for an object without groups. It declares the prefix that the
    // elements inside use, and its namespace repeats the text of KELTavexSchemaNamespace, so the
    // two must change together.
    ioOut.Put(
        "    <Plugin name=\"GraphicPropertySet\" xmlns:plugin=\"http://tavex.example.org/xsd/Tavex.xsd\" "
        "xmlns:xsi=\"http://www.w3.org/2001/XMLSchema-instance\">\n");
    for (std::size_t group = kGlobal; group < kGroups; ++group) {
      if (iGroups.Present[group]) PutElement(ioOut, group, iGroups.Records[group]);
    }
    ioOut.Put("    </Plugin>\n  </Object>\n");
  });
  ioOut.Put("  </Objects>\n</Tavex>\n");
}

}  // namespace

// Reads all of iText as a number; false when it is not one.
template <class Number>
bool ReadNumber(std::string_view iText, Number& oNumber) {
  // std::from_chars accepts no leading space or plus sign and reports empty or overflowing text as
  // an error. The pointer test also rejects trailing text, such as "12x".
  const auto parsed = std::from_chars(iText.data(), iText.data() + iText.size(), oNumber);
  return parsed.ec == std::errc() && parsed.ptr == iText.data() + iText.size();
}

int main(int argc, char** argv) {
  unsigned objects = 0;
  std::uint64_t seed = 0;
  // argv[1] is read only when the argument count fits, and the test below stops at an unknown kind
  // before it parses argv[2].
  const std::string_view kind = argc == 3 || argc == 4 ? argv[1] : "";
  if ((kind != "listing" && kind != "document") || !ReadNumber(argv[2], objects) ||
      (argc == 4 && !ReadNumber(argv[3], seed))) {
    std::fputs("usage: tavex-bench-generate listing|document OBJECTS [SEED]\n", stderr);
    return 2;
  }
  // Created after the arguments are checked, so a usage error leaves standard output empty. The
  // last block is written when main returns and destroys it; leaving through std::exit would lose
  // that block.
  Output out;
  if (kind == "listing") {
    WriteListing(out, objects, seed);
  } else {
    WriteDocument(out, objects, seed);
  }
  return 0;
}
