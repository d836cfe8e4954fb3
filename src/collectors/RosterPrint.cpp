#include "collectors/RosterPrint.h"

#include <QAbstractTextDocumentLayout>
#include <QFile>
#include <QFontDatabase>
#include <QPageLayout>
#include <QPainter>
#include <QPdfWriter>
#include <QPrintPreviewDialog>
#include <QPrinter>
#include <QTextDocument>

#include <memory>

using namespace Qt::StringLiterals;

namespace {

const QString signatureLine = u"管理处负责人签字：________    日期：________"_s;

QString cell(const QString &text, const char *tag = "td")
{
    const QString name = QString::fromLatin1(tag);
    return u'<' + name + u'>' + text.toHtmlEscaped() + u"</"_s + name + u'>';
}

// A font that holds Chinese characters: 微软雅黑 where it exists, else the
// CJK font installed with the program, else whatever the system falls back to.
QFont printFont()
{
    const QStringList families = QFontDatabase::families();
    QFont font;
    for (const QString &family : {u"Microsoft YaHei"_s, u"微软雅黑"_s, u"WenQuanYi Micro Hei"_s}) {
        if (families.contains(family)) {
            font.setFamily(family);
            break;
        }
    }
    font.setPointSizeF(9);
    return font;
}

} // namespace

QString RosterPrint::bodyHtml(const Roster &roster)
{
    QString html = u"<table border=\"1\" cellspacing=\"0\" cellpadding=\"3\" width=\"100%\""
                   u" style=\"border-collapse: collapse; border-color: #000000;\"><thead><tr>"_s;
    for (const QString &heading : {u"序"_s, u"账号"_s, u"姓名"_s, u"身份证"_s, u"性别"_s, u"状态"_s, u"终止日期"_s,
                                   u"终止人"_s})
        html += cell(heading, "th");
    html += u"</tr></thead><tbody>"_s;
    for (qsizetype i = 0; i < roster.rows.size(); ++i) {
        const RosterLine &row = roster.rows.at(i);
        html += u"<tr>"_s + cell(QString::number(i + 1)) + cell(row.account) + cell(row.name) + cell(row.idNumber)
            + cell(row.sexText) + cell(row.terminated ? u"已终止"_s : u"在岗"_s)
            + cell(row.terminatedAt.isValid() ? row.terminatedAt.toString(u"yyyy-MM-dd HH:mm"_s) : QString())
            + cell(row.terminatedBy) + u"</tr>"_s;
    }
    html += u"</tbody></table>"_s;
    html += u"<p style=\"white-space: pre;\"><br>"_s + signatureLine.toHtmlEscaped() + u"</p>"_s;
    return html;
}

int RosterPrint::render(QPagedPaintDevice *device, const Roster &roster)
{
    QPainter painter;
    if (!painter.begin(device))
        return 0;

    const QFont base = printFont();
    QFont titleFont = base;
    titleFont.setPointSizeF(12);
    titleFont.setBold(true);

    // Device pixels of the printable area; header and footer take a band each.
    const qreal width = device->width();
    const qreal height = device->height();
    const qreal line = QFontMetricsF(titleFont, device).height();
    const qreal headerHeight = line * 2;
    const qreal footerHeight = line * 1.5;
    const qreal bodyHeight = height - headerHeight - footerHeight;

    QTextDocument document;
    document.documentLayout()->setPaintDevice(device);
    document.setDefaultFont(base);
    document.setDocumentMargin(0);
    document.setHtml(bodyHtml(roster));
    document.setPageSize(QSizeF(width, bodyHeight));
    const int pages = qMax(1, document.pageCount());

    const QString title = roster.officeName + u"  临停收费员名册"_s;
    const QString dateText = u"打印日期："_s + roster.date.toString(u"yyyy-MM-dd"_s);
    for (int page = 0; page < pages; ++page) {
        if (page > 0)
            device->newPage();
        painter.setFont(titleFont);
        painter.drawText(QRectF(0, 0, width, line), Qt::AlignLeft | Qt::AlignVCenter, title);
        painter.setFont(base);
        painter.drawText(QRectF(0, 0, width, line), Qt::AlignRight | Qt::AlignVCenter, dateText);

        painter.save();
        painter.translate(0, headerHeight - page * bodyHeight);
        const QRectF visible(0, page * bodyHeight, width, bodyHeight);
        painter.setClipRect(visible);
        document.drawContents(&painter, visible);
        painter.restore();

        painter.setFont(base);
        painter.drawText(QRectF(0, height - footerHeight, width, footerHeight), Qt::AlignCenter,
                         u"第 %1 页 / 共 %2 页"_s.arg(page + 1).arg(pages));
    }
    painter.end();
    return pages;
}

bool RosterPrint::renderPdf(const QString &path, const Roster &roster, QString *error)
{
    {
        QPdfWriter writer(path);
        writer.setResolution(300);
        writer.setPageLayout(QPageLayout(QPageSize(QPageSize::A4), QPageLayout::Portrait, QMarginsF(15, 15, 15, 15),
                                         QPageLayout::Millimeter));
        writer.setTitle(roster.officeName + u" 临停收费员名册"_s);
        if (render(&writer, roster) > 0)
            return true;
    }
    QFile::remove(path);
    if (error)
        *error = u"无法写入文件 %1"_s.arg(path);
    return false;
}

QPrintPreviewDialog *RosterPrint::createPreview(const Roster &roster, QWidget *parent)
{
    // The printer lives as long as the dialog that paints on it.
    auto printer = std::make_shared<QPrinter>(QPrinter::HighResolution);
    printer->setPageLayout(QPageLayout(QPageSize(QPageSize::A4), QPageLayout::Portrait, QMarginsF(15, 15, 15, 15),
                                       QPageLayout::Millimeter));
    printer->setDocName(roster.officeName + u" 临停收费员名册"_s);
    auto *dialog = new QPrintPreviewDialog(printer.get(), parent);
    dialog->setWindowTitle(u"打印预览"_s);
    QObject::connect(dialog, &QPrintPreviewDialog::paintRequested, dialog,
                     [roster](QPrinter *target) { render(target, roster); });
    QObject::connect(dialog, &QObject::destroyed, [printer] { });
    return dialog;
}

void RosterPrint::showPreview(const Roster &roster, QWidget *parent)
{
    std::unique_ptr<QPrintPreviewDialog> dialog(createPreview(roster, parent));
    dialog->exec();
}
