#include "listing/TablePrinter.h"

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string_view>
#include <vector>

#include "KELTavexNames.h"
#include "listing/CsvWriter.h"
#include "listing/PrinterTarget.h"

namespace TavexGps {

namespace {

// Enough blocks that the save path's code, once fetched, serves many objects; few and small
// enough that what waits stays in the processor's cache.
constexpr std::size_t kHeldBlocks = 128;
constexpr std::size_t kHeldBytes = std::size_t{64} << 10;
// How many blocks ahead of the one being written the words' places are fetched.
constexpr std::size_t kFetchedAhead = 4;

const GroupTextViews kNoTexts;

// The rows as the CSV table has them.
class CsvRowWriter final : public TableRowWriter {
 public:
  void WriteBlock(std::string& oText, std::string_view iId, std::span<const TableRow> iRows) override {
    IdField.clear();
    AppendCsvField(IdField, iId);
    for (const TableRow& row : iRows) AppendTableRow(oText, IdField, row.Name, *row.Texts);
  }

 private:
  std::string IdField;
};

class TablePrinter final : public BlockReceiver, private PrinterTarget {
 public:
  TablePrinter(std::string& oText, OutputBuffer* ioOutput, GroupWords& ioWords, std::unique_ptr<TableRowWriter> iRows)
      : PrinterTarget(oText, ioOutput), Words(ioWords), Rows(std::move(iRows)) {}

  bool StartBlock(std::string_view iId, bool) override {
    Blocks.push_back({Ids.size(), Properties.size()});
    Ids.append(iId);
    BlockOpen = true;
    return true;
  }
  void DefineProperty(std::string_view iName, std::span<const std::uint8_t> iOctets) override {
    // The plug-in defines properties under the names of its groups alone; another name is kept
    // as it is, and its row has no texts.
    Property& property = Properties.emplace_back();
    property.Group = KELFindGroup(iName);
    if (!property.Group) property.Name.assign(iName);
    property.Begin = Octets.size();
    Octets.insert(Octets.end(), iOctets.begin(), iOctets.end());
  }
  void EndBlock() override {
    BlockOpen = false;
    if (Blocks.size() >= kHeldBlocks || Ids.size() + Octets.size() >= kHeldBytes) WriteBatch();
  }
  void BreakOffBlock() override {
    if (!BlockOpen) return;
    BlockOpen = false;
    const Block open = Blocks.back();
    Blocks.pop_back();
    Ids.resize(open.IdBegin);
    Octets.resize(OctetsBegin(open));
    Properties.resize(open.PropertyBegin);
  }
  void EndElement() override { FlushIfFull(); }
  // A block still open is kept: its rows come once it ends, when all its groups are known.
  void WriteBatch() override {
    const std::size_t ended = Blocks.size() - (BlockOpen ? 1 : 0);
    for (std::size_t block = 0; block < std::min(ended, kFetchedAhead); ++block) FetchPlaces(block);
    for (std::size_t block = 0; block < ended; ++block) {
      if (block + kFetchedAhead < ended) FetchPlaces(block + kFetchedAhead);
      WriteBlock(block);
    }
    if (ended == 0) return;
    if (!BlockOpen) {
      Blocks.clear();
      Ids.clear();
      Properties.clear();
      Octets.clear();
      return;
    }
    const Block open = Blocks.back();
    const std::size_t octetsBegin = OctetsBegin(open);
    Blocks.assign(1, Block{});
    Ids.erase(0, open.IdBegin);
    Properties.erase(Properties.begin(), Properties.begin() + static_cast<std::ptrdiff_t>(open.PropertyBegin));
    for (Property& property : Properties) property.Begin -= octetsBegin;
    Octets.erase(Octets.begin(), Octets.begin() + static_cast<std::ptrdiff_t>(octetsBegin));
  }

 private:
  // A held block: where its id starts in Ids and its first property in Properties.
  struct Block {
    std::size_t IdBegin = 0;
    std::size_t PropertyBegin = 0;
  };
  // A property of a held block: its group, or its name when it is none, and where its octets
  // start in Octets.
  struct Property {
    std::optional<KELGroup> Group;
    std::string Name;
    std::size_t Begin = 0;
  };

  void WriteBlock(std::size_t iBlock) {
    const std::size_t idEnd = iBlock + 1 < Blocks.size() ? Blocks[iBlock + 1].IdBegin : Ids.size();
    const std::string_view id = std::string_view(Ids).substr(Blocks[iBlock].IdBegin, idEnd - Blocks[iBlock].IdBegin);
    const std::size_t propertyBegin = Blocks[iBlock].PropertyBegin;
    const std::size_t propertyEnd = PropertiesEnd(iBlock);
    BlockRows.clear();
    if (propertyBegin == propertyEnd) {
      BlockRows.push_back({std::nullopt, {}, {}, &kNoTexts});
      Rows->WriteBlock(Text, id, BlockRows);
      return;
    }
    // The words of all the block's groups come from one save.
    Groups.clear();
    for (std::size_t n = propertyBegin; n < propertyEnd; ++n) {
      if (Properties[n].Group) Groups.push_back({*Properties[n].Group, OctetsOf(n)});
    }
    const std::span<const GroupTextViews> texts = Words.SavedEach(Groups);
    std::size_t saved = 0;
    for (std::size_t n = propertyBegin; n < propertyEnd; ++n) {
      const Property& property = Properties[n];
      if (property.Group) {
        BlockRows.push_back({property.Group, KELGroupNameViews[static_cast<std::size_t>(*property.Group)], OctetsOf(n),
                             &texts[saved++]});
      } else {
        BlockRows.push_back({std::nullopt, property.Name, OctetsOf(n), &kNoTexts});
      }
    }
    Rows->WriteBlock(Text, id, BlockRows);
  }

  // The processor follows a few such fetches at once: a block's places are asked for while the
  // blocks just before it are written.
  void FetchPlaces(std::size_t iBlock) {
    const std::size_t end = PropertiesEnd(iBlock);
    for (std::size_t n = Blocks[iBlock].PropertyBegin; n < end; ++n) {
      if (Properties[n].Group) Words.FetchPlace({*Properties[n].Group, OctetsOf(n)});
    }
  }

  // Where the octets of held block iBlock's properties begin in Octets.
  std::size_t OctetsBegin(const Block& iBlock) const {
    return iBlock.PropertyBegin < Properties.size() ? Properties[iBlock.PropertyBegin].Begin : Octets.size();
  }

  // Where the properties of held block iBlock end in Properties.
  std::size_t PropertiesEnd(std::size_t iBlock) const {
    return iBlock + 1 < Blocks.size() ? Blocks[iBlock + 1].PropertyBegin : Properties.size();
  }

  std::span<const std::uint8_t> OctetsOf(std::size_t iProperty) const {
    const std::size_t begin = Properties[iProperty].Begin;
    const std::size_t end = iProperty + 1 < Properties.size() ? Properties[iProperty + 1].Begin : Octets.size();
    return std::span<const std::uint8_t>(Octets).subspan(begin, end - begin);
  }

  GroupWords& Words;
  std::unique_ptr<TableRowWriter> Rows;
  std::vector<Block> Blocks;
  std::string Ids;
  std::vector<Property> Properties;
  std::vector<std::uint8_t> Octets;
  std::vector<GroupOctets> Groups;
  std::vector<TableRow> BlockRows;
  bool BlockOpen = false;
};

}  // namespace

std::unique_ptr<BlockReceiver> MakeTablePrinter(std::string& oText, OutputBuffer* ioOutput, GroupWords& ioWords,
                                                std::unique_ptr<TableRowWriter> iRows) {
  if (iRows == nullptr) iRows = std::make_unique<CsvRowWriter>();
  return std::make_unique<TablePrinter>(oText, ioOutput, ioWords, std::move(iRows));
}

std::unique_ptr<BlockReceiver> MakeTablePrinter(std::string& oText, GroupWords& ioWords,
                                                std::unique_ptr<TableRowWriter> iRows) {
  return std::make_unique<TablePrinter>(oText, nullptr, ioWords, std::move(iRows));
}

}  // namespace TavexGps
