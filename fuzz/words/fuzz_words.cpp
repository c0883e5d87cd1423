// Any bytes as a table in words: the reader must neither crash nor read out of bounds, say every
// mistake as one printable line with its place, and give only rows whose cells the load path reads;
// a table it takes, written again as load writes tables, reads back to the same rows.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <string_view>

#include "listing/CsvFields.h"
#include "listing/WordsTable.h"
#include "plugin/PluginHost.h"
#include "words/GroupEdits.h"
#include "words/GroupWords.h"

namespace {

[[noreturn]] void Fail(const char* iWhat, std::string_view iDetail) {
  std::fprintf(stderr, "fuzz_words: %s: %.*s\n", iWhat, static_cast<int>(iDetail.size()), iDetail.data());
  std::abort();
}

TavexGps::PluginHost& TheHost() {
  static TavexGps::PluginHost* host = [] {
    auto* made = new TavexGps::PluginHost;
    std::string error;
    if (!made->Open(TAVEX_PLUGIN_PATH, error)) Fail("cannot open the plug-in", error);
    return made;
  }();
  return *host;
}

// The table again, every cell as its edit says and every field quoted where it must be.
std::string Written(const TavexGps::WordsTable& iTable) {
  std::string text = "id,group,Show,Pick,Color,LineType,Width,Symbol\r\n";
  for (const TavexGps::WordsTable::Object& object : iTable.Objects()) {
    for (const TavexGps::GroupEdit& edit : object.Edits) {
      TavexGps::AppendCsvField(text, object.Id);
      text += ",";
      text += KELGroupNames[static_cast<std::size_t>(edit.Group)];
      for (const TavexGps::WordEdit& word : edit.Words) {
        text += ",";
        if (word.Type == TavexGps::WordEdit::Kind::Drop) text += "-";
        if (word.Type == TavexGps::WordEdit::Kind::Give) TavexGps::AppendCsvField(text, word.Text);
      }
      text += "\r\n";
    }
  }
  return text;
}

bool SameEdits(const TavexGps::WordsTable& iOne, const TavexGps::WordsTable& iOther) {
  std::size_t other = 0;
  for (const TavexGps::WordsTable::Object& object : iOne.Objects()) {
    if (object.Edits.empty()) continue;
    while (other < iOther.Objects().size() && iOther.Objects()[other].Edits.empty()) ++other;
    if (other == iOther.Objects().size() || iOther.Objects()[other].Id != object.Id) return false;
    const auto& edits = iOther.Objects()[other++].Edits;
    if (edits.size() != object.Edits.size()) return false;
    for (std::size_t n = 0; n < edits.size(); ++n) {
      if (edits[n].Group != object.Edits[n].Group) return false;
      for (std::size_t w = 0; w < TavexGps::kWordCount; ++w) {
        if (edits[n].Words[w].Type != object.Edits[n].Words[w].Type ||
            edits[n].Words[w].Text != object.Edits[n].Words[w].Text)
          return false;
      }
    }
  }
  return true;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* iData, std::size_t iSize) {
  const std::string_view text(reinterpret_cast<const char*>(iData), iSize);
  TavexGps::GroupWords words(TheHost().Plugin());
  TavexGps::WordsTable table;
  if (!table.Read(text, words)) {
    const std::string& error = table.Error();
    if (error.empty() || error.find('\n') != std::string::npos || error.find('\r') != std::string::npos)
      Fail("a mistake not said on one line", error);
    if (error.find_first_not_of("0123456789") == 0 || error.find(": ") == std::string::npos)
      Fail("a mistake without its line", error);
    return 0;
  }
  std::vector<std::uint8_t> octets;
  for (const TavexGps::WordsTable::Object& object : table.Objects()) {
    for (const TavexGps::GroupEdit& edit : object.Edits) {
      if (const auto error = words.Loaded(edit.Group, TavexGps::GivenTexts(edit), octets))
        Fail("a row that does not load", error->What);
    }
  }
  TavexGps::WordsTable again;
  if (!again.Read(Written(table), words)) Fail("the table written again is refused", again.Error());
  if (!SameEdits(table, again)) Fail("the table written again reads otherwise", text);
  return 0;
}
