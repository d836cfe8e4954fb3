#pragma once

#include <QString>

#include <xlsxwriter.h>

// The libxlsxwriter functions the Excel export calls. Where the library is a
// shared one of the system's (Linux), it is loaded at the first export, not
// at every start: it brings OpenSSL's libcrypto along, whose thousands of
// symbol relocations would otherwise cost each start-up several
// milliseconds. Where it is linked in (the Windows build), these are simply
// its functions.
struct XlsxWriterCalls
{
    decltype(&workbook_new_opt) workbookNewOpt = nullptr;
    decltype(&workbook_add_worksheet) workbookAddWorksheet = nullptr;
    decltype(&workbook_add_format) workbookAddFormat = nullptr;
    decltype(&workbook_close) workbookClose = nullptr;
    decltype(&format_set_bold) formatSetBold = nullptr;
    decltype(&format_set_num_format) formatSetNumFormat = nullptr;
    decltype(&worksheet_set_column) worksheetSetColumn = nullptr;
    decltype(&worksheet_freeze_panes) worksheetFreezePanes = nullptr;
    decltype(&worksheet_write_string) worksheetWriteString = nullptr;
    decltype(&worksheet_write_datetime) worksheetWriteDatetime = nullptr;
    decltype(&lxw_strerror) strerror = nullptr;
};

// The functions, or null with `problem` saying why when the library cannot
// be loaded. Loaded once; later calls cost nothing.
const XlsxWriterCalls *xlsxWriterCalls(QString *problem);
