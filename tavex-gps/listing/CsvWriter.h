#pragma once

#include <string>
#include <string_view>

#include "words/GroupWords.h"

namespace TavexGps {

// The properties in words as a table that a spreadsheet opens (RFC 4180): UTF-8, fields between
// commas, a field quoted when it holds a comma, a quote, CR or LF, a quote doubled inside it,
// each row ended by CR LF.
inline constexpr std::string_view kCsvRowEnd = "\r\n";

// A spreadsheet opening the table reads a cell that begins with =, +, -, @, a tab, a CR or ' as
// a formula (or takes the ' for its own mark of text): such a field is written with one ' in
// front, so that no cell of ours becomes a formula, and one leading ' is taken off such a field
// when a table is read, so that every text comes back as it was.
bool NeedsFormulaEscape(std::string_view iField);
// Takes the escape off ioField if it has one; returns whether it did.
bool TakeFormulaEscape(std::string& ioField);

// One field, escaped and quoted where it must be.
void AppendCsvField(std::string& oText, std::string_view iField);

// The table's header, id,group and the six attributes, after a byte-order mark when iMark.
void AppendTableHeader(std::string& oText, bool iMark);

// One row of the table: the id as a field (AppendCsvField), the group (empty for an object
// without groups) and the texts.
void AppendTableRow(std::string& oText, std::string_view iIdField, std::string_view iGroup,
                    const GroupTextViews& iTexts);

}  // namespace TavexGps
