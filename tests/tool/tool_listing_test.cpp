// The property listing as tavex-gps reads it (decode and save) and prints it (decode).
#include <gtest/gtest.h>

#include <ostream>
#include <string>

#include "ToolProcess.h"

namespace {

using TavexToolTest::RunTool;
using TavexToolTest::ScratchDirectory;

using namespace std::string_literals;

struct ListingErrorCase {
  const char* Name;
  std::string Listing;
  std::string Message;  // after "tavex-gps: FILE:"
};

// The words for a line that is not UTF-8 text, after its number.
const std::string kNotText =
    ": the line is not UTF-8 text: a listing is read as UTF-8, or as UTF-16 when it starts with a byte order mark\n";

// iText (ASCII) as UTF-16, without a byte order mark.
std::string Utf16(std::string_view iText, bool iBigEndian = false) {
  std::string bytes;
  for (const char character : iText) bytes += iBigEndian ? std::string{'\0', character} : std::string{character, '\0'};
  return bytes;
}

// Names the case in test listings, in place of its bytes.
void PrintTo(const ListingErrorCase& iCase, std::ostream* oStream) { *oStream << iCase.Name; }

const ListingErrorCase kListingErrors[] = {
    {"GroupBeforeObject", "# nothing yet\nVPMesh 84 00\n", "2: VPMesh line before any object line\n"},
    {"OneHexDigit", "object a\nVPMesh 84 0\n", "2: octet \"0\" is not two hexadecimal digits\n"},
    {"ThreeHexDigits", "object a\nVPMesh 840\n", "2: octet \"840\" is not two hexadecimal digits\n"},
    {"NotHex", "object a\nVPMesh 84 0g\n", "2: octet \"0g\" is not two hexadecimal digits\n"},
    {"SignedOctet", "object a\nVPMesh 84 -1\n", "2: octet \"-1\" is not two hexadecimal digits\n"},
    {"UnknownGroup", "object a\nVPFace 84 00\n",
     "2: unknown group \"VPFace\": a line starts with object, VPGlobal, VPMesh, VPEdge, VPLine, VPPoint or VPAsm\n"},
    {"GroupNameCase", "object a\nvpmesh 84 00\n",
     "2: unknown group \"vpmesh\": a line starts with object, VPGlobal, VPMesh, VPEdge, VPLine, VPPoint or VPAsm\n"},
    {"GroupTwice", "object a\nVPMesh 84 00\n\nVPMesh 84 01 ff 00 00\n",
     "4: VPMesh given twice in one object (first on line 2)\n"},
    {"ObjectWithoutId", "object a\nobject   # no id\n", "2: object line without an id\n"},
    {"ObjectWithTwoIds", "object a b\n", "1: object line with more than one id: \"a\" and \"b\"\n"},
    {"IdNotUtf8", "object caf\xe9\n", "1" + kNotText},
    {"IdOverlongUtf8", "object \xc0\xaf\n", "1" + kNotText},
    {"CommentNotUtf8", "object a\n# caf\xe9\nVPMesh 84 00\n", "2" + kNotText},
    {"Nul", "object a\nVPMesh 84 00\0\n"s, "2" + kNotText},
    {"Utf16WithoutByteOrderMark", Utf16("object a\n"), "1" + kNotText},
    {"Utf16LoneSurrogate", "\xff\xfe" + Utf16("object a\nVPMesh 84 00\nobject b") + "\x00\xdc"s, "3" + kNotText},
    {"Utf16OddByteAtTheEnd", "\xff\xfe" + Utf16("object a\nobject b") + "c", "2" + kNotText},
    // What follows a byte order mark is on line 1 still.
    {"ByteOrderMarkThenMistake", "\xef\xbb\xbfVPMesh 84 00\n", "1: VPMesh line before any object line\n"},
    {"Utf16ThenMistake", "\xfe\xff" + Utf16("object\n", true), "1: object line without an id\n"},
    {"IdControlCharacter", "object a\x01z\n", "1: object id \"a\\x01z\" holds a control character\n"},
    {"IdC1ControlCharacter", "object a\xc2\x85\n", "1: object id \"a\\xc2\\x85\" holds a control character\n"},
    {"IdCarriageReturnInside", "object a\rb\n", "1: object id \"a\\x0db\" holds a control character\n"},
};

class ListingErrors : public testing::TestWithParam<ListingErrorCase> {};

// Each mistake stops the run with status 1 and one message naming the file and the line; decode,
// save and apply read the listing alike, and standard input is named <stdin> whether it is given
// as - or not at all. apply reads the whole listing before it writes anything of the document.
TEST_P(ListingErrors, NameTheFileAndLine) {
  const ListingErrorCase& error = GetParam();
  const ScratchDirectory directory;
  const std::string path = directory.Write("objects.txt", error.Listing);
  const std::string document = directory.Write("model.xml", "<m><o id='a'/></m>\n");
  for (const std::vector<std::string>& command : {std::vector<std::string>{"decode"}, {"save"}, {"apply", document}}) {
    SCOPED_TRACE(command.front());
    std::vector<std::string> arguments = command;
    arguments.push_back(path);
    const auto fromFile = RunTool(arguments);
    EXPECT_EQ(fromFile.Status, 1);
    EXPECT_EQ(fromFile.Errors, "tavex-gps: " + path + ":" + error.Message);
    if (command.front() == "apply") {
      EXPECT_EQ(fromFile.Output, "");
    }
    arguments.back() = "-";
    for (const std::vector<std::string>& input : {arguments, command}) {
      const auto fromInput = RunTool(input, error.Listing);
      EXPECT_EQ(fromInput.Status, 1);
      EXPECT_EQ(fromInput.Errors, std::string("tavex-gps: <stdin>:") + error.Message);
    }
  }
}

INSTANTIATE_TEST_SUITE_P(Listing, ListingErrors, testing::ValuesIn(kListingErrors),
                         [](const auto& iCase) { return std::string(iCase.param.Name); });

// What was read before the mistake is printed, each line whole; a failed save leaves its document
// unfinished, so that it cannot pass for a whole one.
TEST(ListingErrorOutput, KeepsWhatCameBefore) {
  const std::string listing = "object a\nVPMesh 84 01 ff 00 00\nobject b\nVPMesh 84 zz\n";
  const auto decoded = RunTool({"decode"}, listing);
  EXPECT_EQ(decoded.Status, 1);
  EXPECT_EQ(decoded.Output.substr(0, 31), "object a\nVPMesh 84 01 ff 00 00\n");
  EXPECT_TRUE(decoded.Output.ends_with("object b\n")) << decoded.Output;

  const auto saved = RunTool({"save"}, listing);
  EXPECT_EQ(saved.Status, 1);
  EXPECT_NE(saved.Output.find("<Object id=\"a\">"), std::string::npos);
  EXPECT_EQ(saved.Output.find("id=\"b\""), std::string::npos);
  EXPECT_EQ(saved.Output.find("</Objects>"), std::string::npos);
}

// A listing as Windows editors and shells write it, with a UTF-8 byte order mark or in UTF-16 with
// its own, reads as the same listing in UTF-8, from a file and from a pipe, on one job and on
// several.
TEST(ListingText, ByteOrderMarksAndUtf16ReadAsUtf8) {
  const std::u16string text =
      u"object porte-\u00e9\u20ac\r\nVPMesh 84 01 ff 00 00\r\nobject b # \U0001F600\r\n"
      u"VPEdge 84 19 00 80 ff 02 05\r\n";
  const auto utf16 = [&text](bool iBigEndian) {
    std::string bytes = iBigEndian ? "\xfe\xff" : "\xff\xfe";
    for (const char16_t unit : text) {
      const char high = static_cast<char>(unit >> 8);
      const char low = static_cast<char>(unit & 0xFF);
      bytes += iBigEndian ? std::string{high, low} : std::string{low, high};
    }
    return bytes;
  };
  const std::string utf8 =
      "object porte-\xc3\xa9\xe2\x82\xac\r\nVPMesh 84 01 ff 00 00\r\nobject b # \xf0\x9f\x98\x80\r\n"
      "VPEdge 84 19 00 80 ff 02 05\r\n";
  const ScratchDirectory directory;
  const std::string document =
      directory.Write("model.xml", "<m><Object id='porte-\xc3\xa9\xe2\x82\xac'/><Object id='b'/></m>\n");
  const std::string plain = directory.Write("plain.txt", utf8);
  for (const auto& [name, bytes] :
       {std::pair{"bom", "\xef\xbb\xbf" + utf8}, {"le", utf16(false)}, {"be", utf16(true)}}) {
    const std::string path = directory.Write(std::string(name) + ".txt", bytes);
    for (const std::vector<std::string>& command : {std::vector<std::string>{"decode"},
                                                    {"save"},
                                                    {"decode", "--jobs", "3", "--chunk-size", "5"},
                                                    {"save", "--jobs", "3", "--chunk-size", "5"},
                                                    {"apply", document}}) {
      SCOPED_TRACE(std::string(name) + " " + command.front() + " " + std::to_string(command.size()));
      std::vector<std::string> arguments = command;
      arguments.push_back(plain);
      const auto expected = RunTool(arguments);
      ASSERT_EQ(expected.Status, 0) << expected.Errors;
      arguments.back() = path;
      const auto fromFile = RunTool(arguments);
      EXPECT_EQ(fromFile.Status, 0) << fromFile.Errors;
      EXPECT_EQ(fromFile.Output, expected.Output);
      arguments.back() = "-";
      const auto fromPipe = RunTool(arguments, bytes);
      EXPECT_EQ(fromPipe.Status, 0) << fromPipe.Errors;
      EXPECT_EQ(fromPipe.Output, expected.Output);
    }
  }
}

// Blanks and tabs of any number between tokens, at either end and on empty lines, comments,
// upper-case hex and line ends with a carriage return all read as the plain form, which is what
// the tool prints: lower-case hex, one blank between tokens, ids as given.
TEST(ListingInput, IsPrintedNormalised) {
  const std::string listing =
      "# a model\n"
      "\n"
      "  \t\n"
      "\tobject   Kugel-\xc3\xa9\xe2\x82\xac   # a sphere\n"
      "  VPMesh\t84  01 FF\t0a 0B   \r\n"
      "VPEdge\n"
      "object x#y\n";
  const auto result = RunTool({"decode"}, listing);
  ASSERT_EQ(result.Status, 0) << result.Errors;
  EXPECT_EQ(result.Errors, "");
  std::string heads;
  for (std::size_t start = 0; start < result.Output.size();) {
    const std::size_t end = result.Output.find('\n', start);
    const std::string line = result.Output.substr(start, end - start);
    if (!line.starts_with("  ")) heads += line + "\n";
    start = end + 1;
  }
  EXPECT_EQ(heads, "object Kugel-\xc3\xa9\xe2\x82\xac\nVPMesh 84 01 ff 0a 0b\nVPEdge\nobject x\n");
}

// Group lines of every length come out whole, the longest well past what one line usually holds.
TEST(ListingInput, GroupLinesOfAnyLengthArePrintedWhole) {
  for (const std::size_t octets : {std::size_t{2}, std::size_t{40}, std::size_t{41}, std::size_t{300}}) {
    std::string line = "VPMesh 84 00";
    for (std::size_t i = 2; i < octets; ++i) line += " 5a";
    const auto result = RunTool({"decode"}, "object a\n" + line + "\n");
    ASSERT_EQ(result.Status, 0) << result.Errors;
    EXPECT_TRUE(result.Output.starts_with("object a\n" + line + "\n")) << octets;
  }
}

struct DecodeCase {
  const char* Name;
  const char* Group;
  const char* Decoded;  // what follows the group line
};

void PrintTo(const DecodeCase& iCase, std::ostream* oStream) { *oStream << iCase.Name; }

// A failed decode leaves the cleared record as it was.
constexpr const char* kFailedDecode =
    "  status E_FAIL\n  GlobalFlags 0x00\n  GlobalOptional 0x00\n  GlobalTrailing 0x00\n  Mask 0x00\n  Red 0x00\n"
    "  Green 0x00\n  Blue 0x00\n  Alpha 0x00\n  Symbol 0x00 NOTUSED\n  LineType 0x00\n  Thickness 0x00\n"
    "  AsmMask 0x00\n";

// Each group goes into a cleared record (VPGlobal through the global decoder, the others through
// the element decoder), printed field by field in record order, with names for people after the
// value.
const DecodeCase kDecodeCases[] = {
    {"Colour", "VPMesh 84 03 12 34 56 80",
     "  status S_OK\n  GlobalFlags 0x00\n  GlobalOptional 0x00\n  GlobalTrailing 0x00\n  Mask 0x03 HasColor HasAlpha\n"
     "  Red 0x12\n  Green 0x34\n  Blue 0x56\n  Alpha 0x80\n  Symbol 0x00 NOTUSED\n  LineType 0x00\n  Thickness 0x00\n"
     "  AsmMask 0x00\n"},
    {"LineTypeAndThickness", "VPEdge 84 19 00 80 ff 02 05",
     "  status S_OK\n  GlobalFlags 0x00\n  GlobalOptional 0x00\n  GlobalTrailing 0x00\n"
     "  Mask 0x19 HasColor HasLineType HasThickness\n  Red 0x00\n  Green 0x80\n  Blue 0xff\n  Alpha 0x00\n"
     "  Symbol 0x00 NOTUSED\n  LineType 0x02 DOTTED\n  Thickness 0x05\n  AsmMask 0x00\n"},
    {"Symbol", "VPPoint 84 05 ff 00 00 07",
     "  status S_OK\n  GlobalFlags 0x00\n  GlobalOptional 0x00\n  GlobalTrailing 0x00\n  Mask 0x05 HasColor HasSymbol\n"
     "  Red 0xff\n  Green 0x00\n  Blue 0x00\n  Alpha 0x00\n  Symbol 0x07 STAR\n  LineType 0x00\n  Thickness 0x00\n"
     "  AsmMask 0x00\n"},
    {"AsmMaskAndUnnamedBits", "VPAsm 84 e9 ff ff 00 03 09",
     "  status S_OK\n  GlobalFlags 0x00\n  GlobalOptional 0x00\n  GlobalTrailing 0x00\n"
     "  Mask 0xe9 HasColor HasLineType HasAsmMask 0x40 0x80\n  Red 0xff\n  Green 0xff\n  Blue 0x00\n  Alpha 0x00\n"
     "  Symbol 0x00 NOTUSED\n  LineType 0x03 DASHED\n  Thickness 0x00\n  AsmMask 0x09 HasColor HasLineType\n"},
    {"Global", "VPGlobal 84 2d 5a 01",
     "  status S_OK\n  GlobalFlags 0x2d ShowSet OptionalSet NoShow NoPick\n  GlobalOptional 0x5a\n"
     "  GlobalTrailing 0x01\n  Mask 0x00\n  Red 0x00\n  Green 0x00\n  Blue 0x00\n  Alpha 0x00\n  Symbol 0x00 NOTUSED\n"
     "  LineType 0x00\n  Thickness 0x00\n  AsmMask 0x00\n"},
    {"LegacyGlobal", "VPGlobal 80 00 91",
     "  status S_OK\n  GlobalFlags 0xff ShowSet PickSet OptionalSet NoShow NoShowAlt NoPick 0x40 0x80\n"
     "  GlobalOptional 0xff\n  GlobalTrailing 0x00\n  Mask 0x00\n  Red 0x00\n  Green 0x00\n  Blue 0x00\n  Alpha 0x00\n"
     "  Symbol 0x00 NOTUSED\n  LineType 0x00\n  Thickness 0x00\n  AsmMask 0x00\n"},
    {"LegacyElementAddsAlpha", "VPAsm 82 20 01",
     "  status S_OK\n  GlobalFlags 0x00\n  GlobalOptional 0x00\n  GlobalTrailing 0x00\n  Mask 0x20 HasAsmMask\n"
     "  Red 0x00\n  Green 0x00\n  Blue 0x00\n  Alpha 0x00\n  Symbol 0x00 NOTUSED\n  LineType 0x00\n  Thickness 0x00\n"
     "  AsmMask 0x03 HasColor HasAlpha\n"},
    {"UnnamedNumbers", "VPLine 84 0c 0a 08",
     "  status S_OK\n  GlobalFlags 0x00\n  GlobalOptional 0x00\n  GlobalTrailing 0x00\n  Mask 0x0c HasSymbol "
     "HasLineType\n"
     "  Red 0x00\n  Green 0x00\n  Blue 0x00\n  Alpha 0x00\n  Symbol 0x0a\n  LineType 0x08\n  Thickness 0x00\n"
     "  AsmMask 0x00\n"},
    {"Empty", "VPMesh", kFailedDecode},
    {"GlobalWithoutSingleRecordBit", "VPGlobal 04 09 00", kFailedDecode},
    {"TwoRecordsForOne", "VPMesh 04 02 01 ff 00 00 01 00 00 00", kFailedDecode},
    {"Version5", "VPMesh 85 01 ff 00 00", kFailedDecode},
};

class Decode : public testing::TestWithParam<DecodeCase> {};

TEST_P(Decode, PrintsTheRecord) {
  const DecodeCase& decode = GetParam();
  const auto result = RunTool({"decode"}, std::string("object a\n") + decode.Group + "\n");
  EXPECT_EQ(result.Status, 0);
  EXPECT_EQ(result.Errors, "");
  EXPECT_EQ(result.Output, std::string("object a\n") + decode.Group + "\n" + decode.Decoded);
}

INSTANTIATE_TEST_SUITE_P(Groups, Decode, testing::ValuesIn(kDecodeCases),
                         [](const auto& iCase) { return std::string(iCase.param.Name); });

// Every object is decoded on its own: groups of one object do not reach the next one's records.
TEST(Decode, StartsEachGroupFromACleanRecord) {
  const auto result = RunTool({"decode"}, "object a\nVPMesh 84 03 12 34 56 80\nobject b\nVPMesh 84 00\n");
  ASSERT_EQ(result.Status, 0);
  const std::size_t second = result.Output.find("object b\n");
  ASSERT_NE(second, std::string::npos);
  EXPECT_NE(result.Output.find("  Red 0x00\n", second), std::string::npos);
  EXPECT_NE(result.Output.find("  Alpha 0x00\n", second), std::string::npos);
}

}  // namespace
