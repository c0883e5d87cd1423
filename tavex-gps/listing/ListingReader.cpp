/*
 * Turns a listing's lines into items, one for each call, and stops at the first fault. Each line
 * is cut into tokens, lines left without any are passed over, and the first token decides whether
 * an object or a group is read. An object line empties the record of groups given, and the group
 * lines after it fill that record, so the state runs from call to call. Once a failure is set,
 * later calls return false without reading on.
 */
#include "listing/ListingReader.h"

#include "KELTavexNames.h"
#include "io/HexDigits.h"
#include "io/Messages.h"
#include "io/Utf8.h"
#include "io/WrittenNumber.h"

namespace TavexGps {

namespace {

// GroupLines has six places and is indexed by group, so a seventh name would reach past its end.
static_assert(std::tuple_size_v<decltype(KELGroupNames)> == 6);

bool IsBlank(char iCharacter) { return iCharacter == ' ' || iCharacter == '\t'; }

// Splits the line, up to any comment, into its blank-separated tokens.
void Tokenize(std::string_view iLine, std::vector<std::string_view>& oTokens) {
  oTokens.clear();
  // A '#' cuts the line even inside a token: "object a#b" gives the id "a". Without one, find
  // returns npos and the whole line stays.
  iLine = iLine.substr(0, iLine.find('#'));
  std::size_t i = 0;
  while (i < iLine.size()) {
    while (i < iLine.size() && IsBlank(iLine[i])) ++i;
    const std::size_t start = i;
    while (i < iLine.size() && !IsBlank(iLine[i])) ++i;
    // Blanks at the line's end leave start at i, which must not become an empty token.
    if (i > start) oTokens.push_back(iLine.substr(start, i - start));
  }
}

// What is wrong with an object's id, or nothing; the line it is on is UTF-8 text.
std::string IdProblem(std::string_view iId) {
  for (std::size_t i = 0; i < iId.size();) {
    // Printable ASCII, which most ids are wholly, holds no control character.
    if (iId[i] >= ' ' && iId[i] < '\x7f') {
      ++i;
      continue;
    }
    const std::size_t length = Utf8SequenceLength(iId.substr(i));
    if (IsControlCharacter(iId.substr(i, length))) return "object id " + QuotedId(iId) + " holds a control character";
    // This moves on only because the line is UTF-8 text; a length of 0 would keep the loop in
    // place.
    i += length;
  }
  return {};
}

}  // namespace

ListingReader::ListingReader(ByteSource& iSource, std::size_t iChunkSize) : Lines(iSource, iChunkSize) {}

bool ListingReader::Next(ListingItem& oItem) {
  if (Failed()) return false;
  std::string_view line;
  while (Lines.Next(line)) {
    Tokenize(line, Tokens);
    if (Tokens.empty()) continue;
    const std::span<const std::string_view> tokens(Tokens);
    return tokens[0] == "object" ? ReadObject(tokens, oItem) : ReadGroup(tokens, oItem);
  }
  // Lines.Next also returns false for a line it refuses, so the listing's end is told apart here.
  if (Lines.TooLong()) return Fail("line longer than " + NumberString(LineReader::kMaxLineLength) + " bytes");
  if (Lines.NotText()) {
    return Fail(
        "the line is not UTF-8 text: a listing is read as UTF-8, or as UTF-16 when it starts with a byte "
        "order mark");
  }
  return false;
}

bool ListingReader::ReadObject(std::span<const std::string_view> iTokens, ListingItem& oItem) {
  if (iTokens.size() == 1) return Fail("object line without an id");
  if (iTokens.size() > 2)
    return Fail("object line with more than one id: " + QuotedId(iTokens[1]) + " and " + QuotedId(iTokens[2]));
  if (std::string problem = IdProblem(iTokens[1]); !problem.empty()) return Fail(std::move(problem));
  InObject = true;
  // A new object may give the same groups again.
  GroupLines.fill(0);
  oItem.Type = ListingItem::Kind::Object;
  oItem.Id = iTokens[1];
  return true;
}

bool ListingReader::ReadGroup(std::span<const std::string_view> iTokens, ListingItem& oItem) {
  const std::string_view name = iTokens[0];
  const std::optional<KELGroup> found = KELFindGroup(name);
  if (!found) {
    return Fail("unknown group " + Quoted(name) + ": a line starts with object, " + NameList(KELGroupNames, " or "));
  }
  // Tested after the name, so an unknown word is reported as unknown even before the first object.
  if (!InObject) return Fail(std::string(name) + " line before any object line");
  const auto group = static_cast<std::size_t>(*found);
  if (GroupLines[group] != 0) return Fail(std::string(name) + " given twice in one object", GroupLines[group]);
  Octets.clear();
  for (const std::string_view token : iTokens.subspan(1)) {
    // A token of another length, such as "1" or "084", gets -1 and is refused below.
    const int high = token.size() == 2 ? HexDigitValue(token[0]) : -1;
    const int low = token.size() == 2 ? HexDigitValue(token[1]) : -1;
    if (high < 0 || low < 0) return Fail("octet " + Quoted(token) + " is not two hexadecimal digits");
    // For "84", 8 * 16 + 4 gives 132.
    Octets.push_back(static_cast<std::uint8_t>(high * 16 + low));
  }
  GroupLines[group] = Lines.LineNumber();
  oItem.Type = ListingItem::Kind::Group;
  oItem.Group = group;
  // The item only points into Octets, which the next group line clears and refills.
  oItem.Octets = Octets;
  return true;
}

bool ListingReader::Fail(std::string iText, std::size_t iEarlier) {
  Failure = {.Line = Lines.LineNumber(), .Earlier = iEarlier, .Text = std::move(iText)};
  return false;
}

}  // namespace TavexGps
