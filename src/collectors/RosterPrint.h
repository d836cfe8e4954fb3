#pragma once

#include "collectors/Collector.h"

#include <QDate>
#include <QList>
#include <QString>

class QPagedPaintDevice;
class QPrintPreviewDialog;
class QWidget;

// The printed roster of an office: a header with the office name and the
// date on every page, the collectors (序, 账号, 姓名, 身份证, 性别, 状态,
// 终止日期, 终止人; never the password), the office manager's signature line
// at the end and "第 n 页 / 共 m 页" under every page.
namespace RosterPrint {

struct Roster
{
    QString officeName;
    QDate date;
    QList<Collector> rows;
};

// Lays the roster out on the device's pages and paints it, each page its
// own rows only (time grows with the rows, not with their square); returns
// the number of pages, 0 when the device cannot be painted on.
int render(QPagedPaintDevice *device, const Roster &roster);

// A4 PDF file of the roster (what the tests read back).
bool renderPdf(const QString &path, const Roster &roster, QString *error);

// A print preview of the roster, not yet shown; the caller owns it.
QPrintPreviewDialog *createPreview(const Roster &roster, QWidget *parent);
// Shows the preview modally and maximised, from which the user prints.
// Returns the PDF file printed to, empty when nothing went to a PDF file.
QString showPreview(const Roster &roster, QWidget *parent);

} // namespace RosterPrint
