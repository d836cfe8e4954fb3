/*
 * Hands out the table of libxlsxwriter functions the export uses. With PARQUELL_XLSXWRITER_LIBRARY
 * defined, the library is opened through QLibrary on the first call and each function is looked up
 * by name, the outcome kept in a function-local static. Otherwise the table is filled from the
 * linked-in functions. Callers get a pointer to that static table, or null with a message.
 */
#include "collectors/platform/XlsxWriterCalls.h"

#ifdef PARQUELL_XLSXWRITER_LIBRARY
#include <QLibrary>
#endif

using namespace Qt::StringLiterals;

namespace {

#ifdef PARQUELL_XLSXWRITER_LIBRARY

struct Loaded
{
    XlsxWriterCalls calls;
    QString problem; // empty when every function was found
};

// Looks up one symbol. Only the first failure's error text is kept, so the message names the
// earliest missing function; the later lookups still run.
template <class Function> bool resolve(QLibrary &library, const char *name, Function *function, QString *problem)
{
    *function = reinterpret_cast<Function>(library.resolve(name));
    if (!*function && problem->isEmpty())
        *problem = library.errorString();
    return *function != nullptr;
}

Loaded load()
{
    Loaded loaded;
    // Kept loaded for the rest of the run: the export may come again.
    QLibrary library(QStringLiteral(PARQUELL_XLSXWRITER_LIBRARY));
    // When the library itself cannot be opened, every call stays null and only the problem is set.
    if (!library.load()) {
        loaded.problem = library.errorString();
        return loaded;
    }
    XlsxWriterCalls &c = loaded.calls;
    QString &p = loaded.problem;
    resolve(library, "workbook_new_opt", &c.workbookNewOpt, &p);
    resolve(library, "workbook_add_worksheet", &c.workbookAddWorksheet, &p);
    resolve(library, "workbook_add_format", &c.workbookAddFormat, &p);
    resolve(library, "workbook_close", &c.workbookClose, &p);
    resolve(library, "format_set_bold", &c.formatSetBold, &p);
    resolve(library, "format_set_num_format", &c.formatSetNumFormat, &p);
    resolve(library, "worksheet_set_column", &c.worksheetSetColumn, &p);
    resolve(library, "worksheet_freeze_panes", &c.worksheetFreezePanes, &p);
    resolve(library, "worksheet_write_string", &c.worksheetWriteString, &p);
    resolve(library, "worksheet_write_datetime", &c.worksheetWriteDatetime, &p);
    resolve(library, "lxw_strerror", &c.strerror, &p);
    return loaded;
}

#endif

} // namespace

const XlsxWriterCalls *xlsxWriterCalls(QString *problem)
{
#ifdef PARQUELL_XLSXWRITER_LIBRARY
    // Initialised once, on the first call, so a failed load is not retried; later calls only check
    // the stored problem.
    static const Loaded loaded = load();
    if (!loaded.problem.isEmpty()) {
        if (problem)
            *problem = u"找不到 Excel 组件 %1：%2"_s.arg(QStringLiteral(PARQUELL_XLSXWRITER_LIBRARY), loaded.problem);
        return nullptr;
    }
    return &loaded.calls;
#else
    (void)problem;
    static const XlsxWriterCalls linked{
        workbook_new_opt,       workbook_add_worksheet,   workbook_add_format,  workbook_close,
        format_set_bold,        format_set_num_format,    worksheet_set_column, worksheet_freeze_panes,
        worksheet_write_string, worksheet_write_datetime, lxw_strerror};
    return &linked;
#endif
}
