// Any bytes as a table in words: the reader must neither crash nor read out of bounds, say every
// mistake as one printable line with its place, and give only rows whose cells the load path reads;
// a table it takes, written again as load (or, for a table of changes, diff) writes tables, reads
// back to the same rows.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "io/ByteSource.h"
#include "listing/CsvWriter.h"
#include "listing/ListedObjects.h"
#include "listing/WordsTable.h"
#include "plugin/PluginHost.h"
#include "words/GroupEdits.h"
#include "words/GroupWords.h"

namespace {

// Ends the run by abort, which libFuzzer takes for a crash, so the input at hand is kept. The
// detail is a view that need not end in a null, hence its length goes to printf; a null octet
// inside it cuts the printed text short.
[[noreturn]] void Fail(const char* iWhat, std::string_view iDetail) {
  std::fprintf(stderr, "fuzz_words: %s: %.*s\n", iWhat, static_cast<int>(iDetail.size()), iDetail.data());
  std::abort();
}

// The plug-in is opened on the first call and the one host serves all later inputs. It is made
// with new and not deleted, so no destructor closes it while the process exits.
TavexGps::PluginHost& TheHost() {
  static TavexGps::PluginHost* host = [] {
    auto* made = new TavexGps::PluginHost;
    std::string error;
    if (!made->Open(TAVEX_PLUGIN_PATH, error)) Fail("cannot open the plug-in", error);
    return made;
  }();
  return *host;
}

// A table read, with its objects' ids by number.
struct ReadTable {
  // Table is built from Listed and Words, so both must stay declared before it: members are
  // constructed in the order of their declaration.
  ReadTable() : Listed(TheHost().Plugin()), Words(TheHost().Plugin()), Table(Listed, Words) {}

  // Call it once per object, since the ids are appended. They are filled in only after the whole
  // table was taken, so a refused one leaves Ids empty. An object's place in Ids is the number
  // that Edits takes.
  bool Read(std::string_view iText, char iSeparator) {
    TavexGps::MemorySource source(iText);
    if (!TavexGps::ReadCsvTable(source, iSeparator, Table)) return false;
    for (std::size_t number = 0; number < Listed.Count(); ++number) Ids.emplace_back(Listed.IdOf(number));
    return true;
  }
  std::vector<TavexGps::GroupEdit> Edits(std::size_t iNumber) const {
    std::vector<TavexGps::GroupEdit> edits;
    Table.Edits().Unpack(iNumber, edits);
    return edits;
  }

  TavexGps::ListedObjects Listed;
  TavexGps::GroupWords Words;
  TavexGps::WordsTable Table;
  std::vector<std::string> Ids;
};

// The table again, every cell as its edit says and every field escaped and quoted where it must be.
std::string Written(const ReadTable& iRead) {
  const bool changes = iRead.Table.OfChanges();
  std::string text =
      changes ? "change,id,group,attribute,old,new\r\n" : "id,group,Show,Pick,Color,LineType,Width,Symbol\r\n";
  for (std::size_t number = 0; number < iRead.Ids.size(); ++number) {
    for (const TavexGps::GroupEdit& edit : iRead.Edits(number)) {
      const std::string_view group = KELGroupNames[static_cast<std::size_t>(edit.Group)];
      if (!changes) {
        TavexGps::AppendCsvField(text, iRead.Ids[number]);
        text += ",";
        text += group;
      }
      for (std::size_t w = 0; w < TavexGps::kAttributeCount; ++w) {
        const TavexGps::AttributeEdit& word = edit.Attributes[w];
        if (changes) {
          // A table of changes has one row per attribute, not one per group, and an attribute with
          // nothing expected of its old value gets no row.
          if (word.Expected == TavexGps::AttributeEdit::Before::Any) continue;
          // The old state is asked first: what was absent is "added", and only then does a Drop
          // make the row "removed" instead of "changed".
          text += word.Expected == TavexGps::AttributeEdit::Before::Absent ? "added,"
                  : word.Type == TavexGps::AttributeEdit::Kind::Drop       ? "removed,"
                                                                           : "changed,";
          TavexGps::AppendCsvField(text, iRead.Ids[number]);
          text += "," + std::string(group) + "," + std::string(TavexGps::kAttributeNames[w]) + ",";
          TavexGps::AppendCsvField(text, word.Old);
          text += ",";
          TavexGps::AppendCsvField(text, word.Text);
          text += "\r\n";
          continue;
        }
        // The comma goes out even for an attribute left alone, which keeps later cells under their
        // headings: a Drop of Show and a Give of 5 for Width end the row as ",-,,,,5,".
        text += ",";
        if (word.Type == TavexGps::AttributeEdit::Kind::Drop) text += "-";
        if (word.Type == TavexGps::AttributeEdit::Kind::Give) TavexGps::AppendCsvField(text, word.Text);
      }
      if (!changes) text += "\r\n";
    }
  }
  return text;
}

// Objects are matched by id, not by number: one without edits gets no row when written, so the
// numbers after it can shift in the second reading. Within an object the groups must come in the
// same order.
bool SameEdits(const ReadTable& iOne, const ReadTable& iOther) {
  for (std::size_t number = 0; number < iOne.Ids.size(); ++number) {
    const std::vector<TavexGps::GroupEdit> edits = iOne.Edits(number);
    if (edits.empty()) continue;
    const auto found = std::find(iOther.Ids.begin(), iOther.Ids.end(), iOne.Ids[number]);
    if (found == iOther.Ids.end()) return false;
    const std::vector<TavexGps::GroupEdit> others = iOther.Edits(static_cast<std::size_t>(found - iOther.Ids.begin()));
    if (others.size() != edits.size()) return false;
    for (std::size_t n = 0; n < edits.size(); ++n) {
      if (others[n].Group != edits[n].Group) return false;
      for (std::size_t w = 0; w < TavexGps::kAttributeCount; ++w) {
        const TavexGps::AttributeEdit& one = edits[n].Attributes[w];
        const TavexGps::AttributeEdit& other = others[n].Attributes[w];
        if (one.Type != other.Type || one.Text != other.Text || one.Expected != other.Expected || one.Old != other.Old)
          return false;
      }
    }
  }
  return true;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* iData, std::size_t iSize) {
  const std::string_view text(reinterpret_cast<const char*>(iData), iSize);
  // The input chooses its own separator here; the table written again uses commas whatever this
  // was.
  const char separator = TavexGps::ReadListingStart(text).Separator;
  ReadTable table;
  if (!table.Read(text, separator)) {
    const std::string error = TavexGps::CsvErrorText("TABLE", table.Table.Error());
    if (error.find('\n') != std::string::npos || error.find('\r') != std::string::npos)
      Fail("a mistake not said on one line", error);
    // "TABLE" takes places 0 to 4 and one character follows, so the line number has to start at
    // place 6. A message without a digit gives npos and fails too.
    if (error.find_first_of("0123456789") != 6 || table.Table.Error().Text.empty())
      Fail("a mistake without its line", error);
    return 0;
  }
  std::vector<std::uint8_t> octets;
  for (std::size_t number = 0; number < table.Ids.size(); ++number) {
    for (const TavexGps::GroupEdit& edit : table.Edits(number)) {
      // The words are turned into octets only to see whether that fails; the octets themselves are
      // not looked at.
      if (const auto error = table.Words.LoadFault(edit.Group, TavexGps::GivenTexts(edit), octets))
        Fail("a row that does not load", error->Text);
    }
  }
  // A new ReadTable, so that no ids or edits of the first reading can hide a loss in the second.
  ReadTable again;
  if (!again.Read(Written(table), ',')) {
    Fail("the table written again is refused", TavexGps::CsvErrorText("TABLE", again.Table.Error()));
  }
  if (!SameEdits(table, again)) Fail("the table written again reads otherwise", text);
  return 0;
}
