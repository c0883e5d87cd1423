// The Windows build: Debian has neither libxlsxwriter nor libzip for MinGW, so this build writes
// no workbooks, and says so before it reads anything.
#include "sheets/TableWorkbook.h"

namespace TavexGps {

struct TableWorkbook::State {
  std::string Said;
};

TableWorkbook::TableWorkbook(std::string, std::vector<std::string>) : Held(std::make_unique<State>()) {}

TableWorkbook::~TableWorkbook() = default;

void TableWorkbook::Take(std::string_view) {}

std::string TableWorkbook::Write(OutputBuffer&) { return WorkbookRefusal(); }

const std::string& TableWorkbook::Notice() const { return Held->Said; }

std::string WorkbookRefusal() {
  return "this build of tavex-gps (for Windows) writes no workbooks: use --format csv, or the Linux build";
}

}  // namespace TavexGps
