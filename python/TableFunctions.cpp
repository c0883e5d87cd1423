#include "TableFunctions.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "DocumentFunctions.h"
#include "DocumentOutput.h"
#include "ItemLines.h"
#include "ModuleErrors.h"
#include "ModuleHost.h"
#include "ModuleSource.h"
#include "PluginLines.h"
#include "WithoutGil.h"
#include "commands/ApplyEdits.h"
#include "commands/CommandSetup.h"
#include "io/ByteSource.h"
#include "io/Messages.h"
#include "io/WrittenNumber.h"
#include "listing/CsvReader.h"
#include "listing/CsvWriter.h"
#include "listing/ListedObjects.h"
#include "listing/WordsTable.h"

namespace py = pybind11;

namespace TavexGpsPython {

using namespace TavexGps;

namespace {

py::str TextOf(std::string_view iText) {
  PyObject* text = PyUnicode_DecodeUTF8(iText.data(), static_cast<Py_ssize_t>(iText.size()), "replace");
  if (text == nullptr) throw py::error_already_set();
  return py::reinterpret_steal<py::str>(text);
}

// The table load --format csv prints for the source, written by the tool's load into a scratch
// file and read back.
std::string LoadedTable(const ModuleSource& iSource, unsigned iJobs) {
  if (iSource.IsPath()) iSource.Open();
  CommandOptions options = ModuleRunOptions(iSource.Path(), iSource.ShownName(), iJobs);
  options.Format = OutputFormat::Csv;
  ScratchFile scratch;
  InputFault error;
  WithoutGil([&] {
    CommandRun run(options, {.Input = true, .Plugin = true});
    if (!run.Started()) {
      error = TextFault("cannot start the load");
    } else {
      run.Output().WriteTo(scratch.Descriptor());
      error = WriteLoaded(options, run);
      if (!run.Output().Flush() && error.Text.empty()) error = TextFault(run.Output().Failure());
    }
  });
  WarnPluginLines();
  if (!error.Text.empty()) throw iSource.Error(error);
  return scratch.ReadAll();
}

}  // namespace

py::object ReadTable(py::handle iSource, unsigned iJobs, bool iAsFrame) {
  // Before the document is read: a missing pandas is said at once.
  const py::object pandas = iAsFrame ? py::module_::import("pandas") : py::object();
  const ModuleSource source(iSource, kFileChunkSize);
  const std::string text = LoadedTable(source, iJobs);
  std::vector<py::object> names;
  std::vector<py::list> columns;  // for a DataFrame
  py::list rows;
  MemorySource table(text);
  CsvReader reader(table, ',');
  std::vector<std::string> iFields;
  while (reader.Next(iFields)) {
    // load's table escapes what a spreadsheet would take for a formula; a script gets the text.
    for (std::string& field : iFields) TakeFormulaEscape(field);
    if (names.empty()) {
      for (const std::string& name : iFields) {
        names.push_back(py::reinterpret_steal<py::object>(PyUnicode_InternFromString(name.c_str())));
      }
      columns.resize(iAsFrame ? names.size() : 0);
      continue;
    }
    if (iAsFrame) {
      for (std::size_t cell = 0; cell < columns.size(); ++cell) columns[cell].append(TextOf(iFields[cell]));
      continue;
    }
    py::dict row;
    for (std::size_t cell = 0; cell < names.size(); ++cell) row[names[cell]] = TextOf(iFields[cell]);
    rows.append(std::move(row));
  }
  if (!iAsFrame) return rows;
  py::dict frame;
  for (std::size_t cell = 0; cell < names.size(); ++cell) frame[names[cell]] = columns[cell];
  return pandas.attr("DataFrame")(frame, py::arg("dtype") = py::module_::import("builtins").attr("object"));
}

namespace {

// The rows a script gives apply_table, written as the table load --format csv writes, so that
// the tool's table reader checks them as it checks a table; each row remembered by its line.
class RowsTable {
 public:
  explicit RowsTable(py::handle iRows);

  const std::string& Text() const { return Table; }
  // The error of what the table reader found wrong, named by the row.
  ModuleError Error(const InputFault& iFault) const;
  std::string RowName(std::size_t iLine) const { return "rows[" + NumberString(Rows.ItemAt(iLine)) + "]"; }

 private:
  void AddRow(std::size_t iIndex, const std::vector<py::handle>& iCells);

  std::vector<std::string> Columns;
  // For rows of dicts, the first row that has each column.
  std::vector<std::size_t> FirstRows;
  std::string Table;
  std::size_t Lines = 1;
  ItemLines Rows;
};

RowsTable::RowsTable(py::handle iRows) {
  std::vector<py::object> items;
  const bool frame = py::hasattr(iRows, "columns") && py::hasattr(iRows, "itertuples");
  if (frame) {
    for (const py::handle column : iRows.attr("columns")) Columns.push_back(py::str(column));
    for (const py::handle row : iRows.attr("itertuples")(py::arg("index") = false, py::arg("name") = py::none())) {
      items.push_back(py::reinterpret_borrow<py::object>(row));
    }
  } else {
    // The header names every column a row has, in the order first met.
    for (const py::handle row : iRows) {
      if (!py::isinstance<py::dict>(row)) {
        throw py::type_error("rows[" + NumberString(items.size()) + "]: a row is a dict, not " +
                             std::string(py::str(row.get_type().attr("__name__"))));
      }
      for (const auto& [key, value] : py::reinterpret_borrow<py::dict>(row)) {
        if (!py::isinstance<py::str>(key)) {
          throw py::type_error("rows[" + NumberString(items.size()) + "]: a column's name is a str");
        }
        const std::string name = key.cast<std::string>();
        if (std::find(Columns.begin(), Columns.end(), name) == Columns.end()) {
          Columns.push_back(name);
          FirstRows.push_back(items.size());
        }
      }
      items.push_back(py::reinterpret_borrow<py::object>(row));
    }
  }
  for (std::size_t column = 0; column < Columns.size(); ++column) {
    if (column > 0) Table.push_back(',');
    AppendCsvField(Table, Columns[column]);
  }
  Table.append(kCsvRowEnd);
  std::vector<py::handle> cells(Columns.size());
  std::vector<py::str> keys(Columns.begin(), Columns.end());
  for (std::size_t index = 0; index < items.size(); ++index) {
    if (frame) {
      const py::tuple row = py::reinterpret_borrow<py::tuple>(items[index]);
      for (std::size_t column = 0; column < cells.size(); ++column) cells[column] = row[column];
    } else {
      const py::dict row = py::reinterpret_borrow<py::dict>(items[index]);
      for (std::size_t column = 0; column < cells.size(); ++column) {
        cells[column] = row.contains(keys[column]) ? py::handle(row[keys[column]]) : py::handle(Py_None);
      }
    }
    AddRow(index, cells);
  }
}

void RowsTable::AddRow(std::size_t iIndex, const std::vector<py::handle>& iCells) {
  Rows.Start(++Lines);
  const std::size_t start = Table.size();
  for (std::size_t column = 0; column < iCells.size(); ++column) {
    if (column > 0) Table.push_back(',');
    const py::handle cell = iCells[column];
    // A missing cell keeps the attribute, as an empty one does: None, or pandas' NaN.
    if (cell.is_none() || (PyFloat_Check(cell.ptr()) && std::isnan(PyFloat_AsDouble(cell.ptr())))) continue;
    if (!py::isinstance<py::str>(cell)) {
      throw py::type_error("rows[" + NumberString(iIndex) + "]: column " + Columns[column] + ": a cell is a str, not " +
                           std::string(py::str(cell.get_type().attr("__name__"))));
    }
    const std::string_view text = cell.cast<std::string_view>();
    // The drop marker stays one: escaped, "-" would be the text "-".
    if (text == "-") {
      Table.push_back('-');
    } else {
      AppendCsvField(Table, text);
    }
  }
  Table.append(kCsvRowEnd);
  Lines +=
      static_cast<std::size_t>(std::count(Table.begin() + static_cast<std::ptrdiff_t>(start), Table.end(), '\n')) - 1;
}

ModuleError RowsTable::Error(const InputFault& iFault) const {
  const std::string column = iFault.Attribute.empty() ? std::string() : "column " + iFault.Attribute + ": ";
  if (iFault.Line > 1) {
    const std::string repeated = iFault.Earlier != 0 ? ", in " + RowName(iFault.Earlier) : std::string();
    return ModuleError(RowName(iFault.Line) + ": " + column + iFault.Text + repeated);
  }
  // The header: the first row of dicts with the column at fault names it.
  for (std::size_t at = 0; at < FirstRows.size(); ++at) {
    if (!iFault.Attribute.empty() && (Columns[at] == iFault.Attribute || Quoted(Columns[at]) == iFault.Attribute)) {
      return ModuleError("rows[" + NumberString(FirstRows[at]) + "]: " + column + iFault.Text);
    }
  }
  return ModuleError("rows: " + column + iFault.Text);
}

}  // namespace

py::object ApplyTable(py::handle iDocument, py::handle iRows, py::handle iOutput, bool iInPlace, unsigned iJobs) {
  EditedDocument edited(iDocument, iOutput, iInPlace, iJobs);
  // The rows are read whole, and every cell checked, before a byte is written.
  const RowsTable rows(iRows);
  const std::unique_ptr<KELOsmTavex::Plugin> plugin = ModulePlugin().NewPlugin();
  ListedObjects listed(*plugin);
  GroupWords words(*plugin);
  WordsTable table(listed, words);
  MemorySource text(rows.Text());
  if (!ReadCsvTable(text, ',', table)) throw rows.Error(table.Error());
  std::uint64_t blocksChanged = 0;
  // Rows checked against the document's texts (a table of changes, colours that may be numbers)
  // are refused as the tool refuses them, once the document is read.
  std::vector<InputFault> refusals;
  const ApplyEdits edits{.Listed = listed,
                         .Rows = &table.Edits(),
                         .Refusals = table.MayBeRefused() ? &refusals : nullptr,
                         .Refused = [&](const InputFault& iRefusal) { return rows.Error(iRefusal).what(); }};
  return edited.Write(
      edits,
      [&](const ListedObjects::ObjectLine& iObject) {
        return ModuleError(rows.RowName(iObject.Line) + ": object " + IdInMessage(iObject.Id) + " is not in " +
                           edited.Source().ShownName());
      },
      blocksChanged);
}

}  // namespace TavexGpsPython
