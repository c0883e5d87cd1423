/*
 * Turns the fault a workbook table kept into one line for the user, opening with nothing, the
 * sheet, or the row or cell, as the fault's place asks.
 */
#include "io/WrittenNumber.h"
#include "listing/WordsTable.h"
#include "sheets/WorkbookTable.h"

namespace TavexGps {

std::string WorkbookErrorText(const WorkbookTable& iWorkbook) {
  const InputFault& fault = iWorkbook.Error();
  switch (iWorkbook.ErrorIn()) {
    case WorkbookTable::FaultIn::Workbook: return fault.Text;
    case WorkbookTable::FaultIn::Sheet: return "sheet " + iWorkbook.Sheet() + ": " + fault.Text;
    case WorkbookTable::FaultIn::Row: break;
  }
  std::string text = iWorkbook.Place(fault.Line, FaultCell(fault)) + ": ";
  if (!fault.Attribute.empty()) text += "column " + fault.Attribute + ": ";
  text += fault.Text;
  // Zero means that no earlier row is involved.
  if (fault.Earlier != 0) text += ", on row " + NumberString(fault.Earlier);
  return text;
}

}  // namespace TavexGps
