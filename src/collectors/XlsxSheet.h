#pragma once

#include "collectors/ImportReader.h"

class QIODevice;

// The first worksheet of an Excel workbook (.xlsx) as a table of texts: the
// cells' values, shared strings resolved, a formula's stored result taken as
// its value. A sheet with merged or hidden cells, or a formula without a
// stored result, is refused: what the clerk sees would not be what is read.
namespace XlsxSheet {

ImportTable read(QIODevice &file);

} // namespace XlsxSheet
