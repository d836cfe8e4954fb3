// Any bytes as a pasted list, a CSV file or an .xlsx workbook (the first byte
// picks which): the reader never fails, and either refuses the input with a
// message or gives rows whose cells are within the limit, no row empty, and
// at most 2,000 of them once the columns are taken.
#include "collectors/ImportColumns.h"
#include "collectors/ImportReader.h"
#include "collectors/XlsxSheet.h"

#include <QBuffer>

#include <cstddef>
#include <cstdint>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    if (size == 0)
        return 0;
    const QByteArray bytes(reinterpret_cast<const char *>(data) + 1, qsizetype(size - 1));
    ImportTable table;
    switch (data[0] % 3) {
    case 0:
        table = ImportReader::fromPaste(QString::fromUtf8(bytes));
        break;
    case 1:
        table = ImportReader::fromCsv(bytes);
        break;
    default: {
        QBuffer buffer;
        buffer.setData(bytes);
        buffer.open(QIODevice::ReadOnly);
        table = XlsxSheet::read(buffer);
        break;
    }
    }
    if (!table.problem.isEmpty() && !table.rows.isEmpty())
        std::abort();
    for (const QStringList &row : std::as_const(table.rows)) {
        bool any = false;
        for (const QString &cell : row) {
            if (cell.size() > ImportReader::maxCellLength)
                std::abort();
            any = any || !cell.trimmed().isEmpty();
        }
        if (!any)
            std::abort();
    }
    const ImportColumns::Result result = ImportColumns::take(table);
    if (result.problem.isEmpty() == result.rows.isEmpty() || result.rows.size() > ImportColumns::maxRows)
        std::abort();
    return 0;
}
