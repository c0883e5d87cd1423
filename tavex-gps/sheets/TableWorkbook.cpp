#include "sheets/TableWorkbook.h"

#include <xlsxwriter.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <optional>
#include <unordered_map>

#include "KELTavexNames.h"
#include "io/WrittenNumber.h"
#include "listing/TableForm.h"
#include "sheets/ColourTally.h"

namespace TavexGps {

namespace {

// Enough counters that the colours filled are the most used ones unless the table has tens of
// thousands of colours; each takes a few dozen bytes.
constexpr std::size_t kColourCounters = 16 * kFilledColours;
// The most characters a spreadsheet's cell holds, and the rows a sheet holds.
constexpr std::size_t kLongestCell = 32767;
constexpr std::uint64_t kMostRows = LXW_ROW_MAX;
// Column widths, in characters: room for the filter's button, and no column wider than a screen's half.
constexpr std::size_t kWidthMargin = 3;
constexpr std::size_t kWidestColumn = 60;
// The time the workbook says it was made: a fixed one, 2000-01-01, so that its bytes do not
// depend on when it was written.
constexpr time_t kCreated = 946684800;

// The drop-down lists, by the column they go with: the names the load path reads, and "-",
// which drops an attribute.
struct ColumnList {
  std::string_view Column;
  std::vector<const char*> Names;
};

std::vector<ColumnList> DropDownLists() {
  std::vector<ColumnList> lists;
  lists.push_back({"group", {KELGroupNames.begin(), KELGroupNames.end()}});
  for (const std::string_view flag : {std::string_view(KELShowAttribute), std::string_view(KELPickAttribute)}) {
    lists.push_back({flag, {"true", "false"}});
  }
  ColumnList& lineTypes = lists.emplace_back(ColumnList{KELLineTypeAttribute, {}});
  for (std::size_t n = KELFirstLineType; n <= KELLastLineType; ++n) lineTypes.Names.push_back(KELLineTypeNames[n]);
  ColumnList& symbols = lists.emplace_back(ColumnList{KELSymbolAttribute, {}});
  for (std::size_t n = 0; n <= KELLastSymbol; ++n) symbols.Names.push_back(KELSymbolNames[n]);
  for (std::size_t n = 1; n < lists.size(); ++n) lists[n].Names.push_back("-");
  // libxlsxwriter's lists end with a null.
  for (ColumnList& list : lists) list.Names.push_back(nullptr);
  return lists;
}

// The units of a column, said by a comment on its header.
constexpr std::array<std::pair<std::string_view, const char*>, 1> kUnits = {{{KELWidthAttribute, "millimetres"}}};

std::size_t CharacterCount(std::string_view iText) {
  return static_cast<std::size_t>(
      std::count_if(iText.begin(), iText.end(), [](char c) { return (static_cast<unsigned char>(c) & 0xC0) != 0x80; }));
}

int HexValue(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

// The colour (0xRRGGBB) of a Color text of 6 or 8 hexadecimal digits; none for an alpha alone.
std::optional<std::uint32_t> CellColour(std::string_view iText) {
  if (iText.size() != 6 && iText.size() != 8) return std::nullopt;
  std::uint32_t colour = 0;
  for (const char c : iText) {
    if (HexValue(c) < 0) return std::nullopt;
  }
  for (const char c : iText.substr(0, 6)) colour = colour << 4 | static_cast<std::uint32_t>(HexValue(c));
  return colour;
}

// Black or white, whichever contrasts more with the colour (WCAG's relative luminance).
lxw_color_t TextColourOn(std::uint32_t iColour) {
  const auto linear = [](std::uint32_t iChannel) {
    const double value = iChannel / 255.0;
    return value <= 0.04045 ? value / 12.92 : std::pow((value + 0.055) / 1.055, 2.4);
  };
  const double luminance =
      0.2126 * linear(iColour >> 16 & 0xFF) + 0.7152 * linear(iColour >> 8 & 0xFF) + 0.0722 * linear(iColour & 0xFF);
  // Contrast with black (L + 0.05) / 0.05 against contrast with white 1.05 / (L + 0.05).
  return static_cast<lxw_color_t>((luminance + 0.05) * (luminance + 0.05) >= 0.05 * 1.05 ? LXW_COLOR_BLACK
                                                                                         : LXW_COLOR_WHITE);
}

// Hands each whole row of the bytes to iRow, its cells split; keeps in ioPartial a row that the
// bytes end inside, for the next bytes.
template <typename Row>
void ForEachRow(std::string& ioPartial, std::string_view iBytes, std::vector<std::string_view>& ioCells,
                const Row& iRow) {
  const auto split = [&](std::string_view iRowText) {
    ioCells.clear();
    for (std::size_t at = 0;;) {
      const std::size_t end = iRowText.find(kCellEnd, at);
      ioCells.push_back(iRowText.substr(at, end == std::string_view::npos ? end : end - at));
      if (end == std::string_view::npos) break;
      at = end + 1;
    }
    iRow(ioCells);
  };
  for (;;) {
    const std::size_t end = iBytes.find(kRowEnd);
    if (end == std::string_view::npos) break;
    if (ioPartial.empty()) {
      split(iBytes.substr(0, end));
    } else {
      ioPartial.append(iBytes.substr(0, end));
      split(ioPartial);
      ioPartial.clear();
    }
    iBytes.remove_prefix(end + 1);
  }
  ioPartial.append(iBytes);
}

// An unnamed temporary file that libxlsxwriter, which takes a file name, can write: the name of
// its descriptor under /proc.
struct TemporaryFile {
  TemporaryFile() : File(std::tmpfile()) {}
  TemporaryFile(const TemporaryFile&) = delete;
  TemporaryFile& operator=(const TemporaryFile&) = delete;
  ~TemporaryFile() {
    if (File != nullptr) std::fclose(File);
  }
  std::string Name() const { return "/proc/self/fd/" + NumberString(fileno(File)); }

  std::FILE* File;
};

constexpr std::string_view kSpoolFailure = "cannot keep the table in a temporary file";

}  // namespace

struct TableWorkbook::State {
  std::string SheetName;
  std::vector<std::string> Widths;
  TemporaryFile Spool;
  std::string Partial;
  std::vector<std::string_view> Cells;
  std::vector<std::string> Header;
  // The columns whose cells are colours: Color in load's table; in diff's, old and new where
  // attribute is Color.
  std::size_t ColourColumn = SIZE_MAX;
  std::size_t AttributeColumn = SIZE_MAX;
  std::array<std::size_t, 2> ChangeColumns = {SIZE_MAX, SIZE_MAX};
  std::vector<std::size_t> Widest;
  std::uint64_t Rows = 0;
  ColourTally Tally{kColourCounters};
  std::string Error;
  std::string Said;

  template <typename Each>
  void ForEachColour(const std::vector<std::string_view>& iCells, const Each& iEach) const {
    const auto at = [&](std::size_t iColumn) { return iColumn < iCells.size() ? iCells[iColumn] : std::string_view(); };
    if (ColourColumn != SIZE_MAX) iEach(ColourColumn, at(ColourColumn));
    if (AttributeColumn != SIZE_MAX && at(AttributeColumn) == KELColorAttribute) {
      for (const std::size_t column : ChangeColumns) {
        if (column != SIZE_MAX) iEach(column, at(column));
      }
    }
  }

  void TakeHeader(const std::vector<std::string_view>& iCells) {
    for (std::size_t n = 0; n < iCells.size(); ++n) {
      const std::string_view name = iCells[n];
      Header.emplace_back(name);
      if (name == KELColorAttribute) ColourColumn = n;
      if (name == "attribute") AttributeColumn = n;
      if (name == "old") ChangeColumns[0] = n;
      if (name == "new") ChangeColumns[1] = n;
    }
  }

  void TakeRow(const std::vector<std::string_view>& iCells) {
    if (Rows++ == 0) TakeHeader(iCells);
    if (Widest.size() < iCells.size()) Widest.resize(iCells.size());
    for (std::size_t n = 0; n < iCells.size(); ++n) {
      const std::size_t characters = CharacterCount(iCells[n]);
      Widest[n] = std::max(Widest[n], characters);
      if (characters > kLongestCell && Error.empty()) {
        Error = "row " + NumberString(Rows) + " has a text of " + NumberString(characters) +
                " characters, more than the " + NumberString(kLongestCell) +
                " a spreadsheet's cell holds: use --format csv";
      }
    }
    if (Rows > 1) {
      ForEachColour(iCells, [this](std::size_t, std::string_view iText) {
        if (const std::optional<std::uint32_t> colour = CellColour(iText)) Tally.Count(*colour);
      });
    }
  }
};

TableWorkbook::TableWorkbook(std::string iSheetName, std::vector<std::string> iWidths)
    : Book(std::make_unique<State>()) {
  Book->SheetName = std::move(iSheetName);
  Book->Widths = std::move(iWidths);
  if (Book->Spool.File == nullptr) Book->Error = kSpoolFailure;
}

TableWorkbook::~TableWorkbook() = default;

void TableWorkbook::Take(std::string_view iBytes) {
  State& state = *Book;
  if (state.Spool.File == nullptr) return;
  if (std::fwrite(iBytes.data(), 1, iBytes.size(), state.Spool.File) != iBytes.size() && state.Error.empty()) {
    state.Error = kSpoolFailure;
  }
  ForEachRow(state.Partial, iBytes, state.Cells,
             [&state](const std::vector<std::string_view>& iCells) { state.TakeRow(iCells); });
}

const std::string& TableWorkbook::Notice() const { return Book->Said; }

namespace {

// The workbook as libxlsxwriter makes it, closed (and so written) at the end whatever happens.
class Workbook {
 public:
  explicit Workbook(const std::string& iPath) {
    lxw_workbook_options options{};
    // Each row goes to a temporary file once the next begins: memory does not grow with the rows.
    options.constant_memory = LXW_TRUE;
    Book = workbook_new_opt(iPath.c_str(), &options);
    if (Book == nullptr) return;
    lxw_doc_properties properties{};
    properties.created = kCreated;
    workbook_set_properties(Book, &properties);
  }
  Workbook(const Workbook&) = delete;
  Workbook& operator=(const Workbook&) = delete;
  ~Workbook() {
    if (Book != nullptr) workbook_close(Book);
  }

  lxw_workbook* Get() const { return Book; }
  // Writes the file; its error, LXW_NO_ERROR when written.
  lxw_error Close() {
    const lxw_error error = workbook_close(Book);
    Book = nullptr;
    return error;
  }

 private:
  lxw_workbook* Book = nullptr;
};

lxw_format* TextFormat(lxw_workbook* ioBook) {
  lxw_format* format = workbook_add_format(ioBook);
  // Text, as Excel's "@": what is typed into such a cell stays text too.
  format_set_num_format(format, "@");
  return format;
}

struct Formats {
  lxw_format* Text;
  lxw_format* Header;
};

// A sheet's header: its names, frozen, the units as comments.
void WriteHeader(lxw_worksheet* ioSheet, const Formats& iFormats, const std::vector<std::string>& iNames) {
  for (std::size_t column = 0; column < iNames.size(); ++column) {
    const auto at = static_cast<lxw_col_t>(column);
    worksheet_write_string(ioSheet, 0, at, iNames[column].c_str(), iFormats.Header);
    for (const auto& [name, units] : kUnits) {
      if (iNames[column] == name) worksheet_write_comment(ioSheet, 0, at, units);
    }
  }
  worksheet_freeze_panes(ioSheet, 1, 0);
}

void SetColumnWidths(lxw_worksheet* ioSheet, const Formats& iFormats, const std::vector<std::size_t>& iWidest) {
  for (std::size_t column = 0; column < iWidest.size(); ++column) {
    const double width = static_cast<double>(std::min(iWidest[column] + kWidthMargin, kWidestColumn));
    const auto at = static_cast<lxw_col_t>(column);
    worksheet_set_column(ioSheet, at, at, width, iFormats.Text);
  }
}

void WriteWidthsSheet(lxw_worksheet* ioSheet, const Formats& iFormats, const std::vector<std::string>& iWidths) {
  const std::vector<std::string> header = {"Thickness", KELWidthAttribute};
  WriteHeader(ioSheet, iFormats, header);
  std::vector<std::size_t> widest = {header[0].size(), header[1].size()};
  for (std::size_t number = 0; number < iWidths.size(); ++number) {
    const auto row = static_cast<lxw_row_t>(number + 1);
    worksheet_write_string(ioSheet, row, 0, NumberString(number).c_str(), iFormats.Text);
    worksheet_write_string(ioSheet, row, 1, iWidths[number].c_str(), iFormats.Text);
    widest[1] = std::max(widest[1], iWidths[number].size());
  }
  SetColumnWidths(ioSheet, iFormats, widest);
}

void AddDropDownLists(lxw_worksheet* ioSheet, const std::vector<std::string>& iHeader) {
  for (ColumnList& list : DropDownLists()) {
    const auto column = std::find(iHeader.begin(), iHeader.end(), list.Column);
    if (column == iHeader.end()) continue;
    const auto at = static_cast<lxw_col_t>(column - iHeader.begin());
    lxw_data_validation validation{};
    validation.validate = LXW_VALIDATION_TYPE_LIST;
    validation.value_list = const_cast<char**>(list.Names.data());
    validation.error_type = LXW_VALIDATION_ERROR_TYPE_STOP;
    worksheet_data_validation_range(ioSheet, 1, at, LXW_ROW_MAX - 1, at, &validation);
  }
}

}  // namespace

std::string TableWorkbook::Write(OutputBuffer& ioOutput) {
  State& state = *Book;
  if (!state.Error.empty()) return state.Error;
  if (state.Rows > kMostRows) {
    return "the table has " + NumberString(state.Rows) + " rows, more than the " + NumberString(kMostRows) +
           " a sheet holds: use --format csv";
  }
  TemporaryFile file;
  if (file.File == nullptr) return "cannot make a temporary file for the workbook";
  Workbook book(file.Name());
  if (book.Get() == nullptr) return "cannot start the workbook";
  lxw_worksheet* table = workbook_add_worksheet(book.Get(), state.SheetName.c_str());
  lxw_worksheet* widths = workbook_add_worksheet(book.Get(), "widths");
  const Formats formats{TextFormat(book.Get()), TextFormat(book.Get())};
  format_set_bold(formats.Header);
  WriteWidthsSheet(widths, formats, state.Widths);

  std::unordered_map<std::uint32_t, lxw_format*> fills;
  for (const std::uint32_t colour : state.Tally.MostUsed(kFilledColours)) {
    lxw_format* fill = TextFormat(book.Get());
    // libxlsxwriter takes 0 for no colour: black has a value of its own.
    format_set_bg_color(fill, colour != 0 ? colour : static_cast<lxw_color_t>(LXW_COLOR_BLACK));
    format_set_pattern(fill, LXW_PATTERN_SOLID);
    format_set_font_color(fill, TextColourOn(colour));
    fills.emplace(colour, fill);
  }
  if (state.Tally.Distinct() > fills.size()) {
    state.Said = "the table has " + NumberString(state.Tally.Distinct()) + " colours: the " +
                 NumberString(fills.size()) + " most used are filled, the others left plain";
  }

  if (std::fflush(state.Spool.File) != 0 || std::fseek(state.Spool.File, 0, SEEK_SET) != 0)
    return std::string(kSpoolFailure);
  std::string partial;
  std::vector<std::string_view> cells;
  std::string cell;
  std::vector<lxw_format*> cellFormats;
  lxw_row_t row = 0;
  std::array<char, 1 << 16> block;
  const auto writeRow = [&](const std::vector<std::string_view>& iCells) {
    if (row == 0) {
      WriteHeader(table, formats, state.Header);
      ++row;
      return;
    }
    cellFormats.assign(iCells.size(), formats.Text);
    state.ForEachColour(iCells, [&](std::size_t iColumn, std::string_view iText) {
      const std::optional<std::uint32_t> colour = CellColour(iText);
      if (!colour || iColumn >= cellFormats.size()) return;
      if (const auto fill = fills.find(*colour); fill != fills.end()) cellFormats[iColumn] = fill->second;
    });
    for (std::size_t column = 0; column < iCells.size(); ++column) {
      if (iCells[column].empty()) continue;
      cell.assign(iCells[column]);
      worksheet_write_string(table, row, static_cast<lxw_col_t>(column), cell.c_str(), cellFormats[column]);
    }
    ++row;
  };
  for (std::size_t count; (count = std::fread(block.data(), 1, block.size(), state.Spool.File)) > 0;) {
    ForEachRow(partial, std::string_view(block.data(), count), cells, writeRow);
  }
  if (std::ferror(state.Spool.File) != 0) return std::string(kSpoolFailure);

  const auto lastColumn = static_cast<lxw_col_t>(state.Header.empty() ? 0 : state.Header.size() - 1);
  worksheet_autofilter(table, 0, 0, row > 0 ? row - 1 : 0, lastColumn);
  AddDropDownLists(table, state.Header);
  SetColumnWidths(table, formats, state.Widest);
  if (const lxw_error error = book.Close(); error != LXW_NO_ERROR) {
    return std::string("cannot write the workbook: ") + lxw_strerror(error);
  }
  if (std::fseek(file.File, 0, SEEK_SET) != 0) return "cannot read the workbook back from its temporary file";
  for (std::size_t count; (count = std::fread(block.data(), 1, block.size(), file.File)) > 0;) {
    ioOutput.Append(std::string_view(block.data(), count));
    ioOutput.FlushIfFull();
  }
  if (std::ferror(file.File) != 0) return "cannot read the workbook back from its temporary file";
  return {};
}

std::string WorkbookRefusal() { return {}; }

}  // namespace TavexGps
