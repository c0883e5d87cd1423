// The Windows build: Debian has neither libxlsxwriter nor libzip for MinGW, so this build writes
// no workbooks, and says so before it reads anything.
#include "sheets/TableWorkbook.h"
#include "sheets/WorkbookTable.h"

namespace TavexGps {

struct TableWorkbook::State {
  std::string Said;
};

TableWorkbook::TableWorkbook(std::string, std::vector<std::string>) : Book(std::make_unique<State>()) {}

TableWorkbook::~TableWorkbook() = default;

void TableWorkbook::Take(std::string_view) {}

std::string TableWorkbook::Write(OutputBuffer&) { return WorkbookRefusal(); }

const std::string& TableWorkbook::Notice() const { return Book->Said; }

bool WorkbookTable::Read(std::string_view, WordsTable&) {
  Fault = TextFault(WorkbookReadingRefusal());
  return false;
}

std::string WorkbookTable::Place(std::size_t iRow, std::optional<std::size_t>) const {
  return "row " + std::to_string(iRow);
}

std::string WorkbookReadingRefusal() {
  return "this build of tavex-gps (for Windows) reads no workbooks (.xlsx, .ods): save the table as CSV UTF-8, or use "
         "the Linux build";
}

std::string WorkbookRefusal() {
  return "this build of tavex-gps (for Windows) writes no workbooks: use --format csv, or the Linux build";
}

}  // namespace TavexGps
