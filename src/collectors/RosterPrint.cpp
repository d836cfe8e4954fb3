/*
 * Lays the office roster out and paints it on any paged device, and wraps that in a PDF writer and
 * a print preview. render first measures every row with TableGeometry and fixes the page breaks,
 * so the total page count is known before anything is painted. It then draws each page's header,
 * heading row, rows and footer, and the signature line on the last page. renderPdf and
 * createPreview both set up A4 with 15 mm margins and call render, the preview each time its
 * dialog asks for a repaint.
 */
#include "collectors/RosterPrint.h"

#include <QFile>
#include <QFontDatabase>
#include <QPageLayout>
#include <QPainter>
#include <QPdfWriter>
#include <QPrintPreviewDialog>
#include <QPrinter>

#include <algorithm>
#include <cmath>
#include <iterator>
#include <memory>
#include <vector>

using namespace Qt::StringLiterals;

namespace {

const QString signatureLine = u"管理处负责人签字：________    日期：________"_s;

// A font that holds Chinese characters: 微软雅黑 where it exists, else the
// CJK font installed with the program, else whatever the system falls back to.
QFont printFont()
{
    const QStringList families = QFontDatabase::families();
    QFont font;
    // The first family present wins; when none of them is installed, the default QFont family
    // stays.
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

namespace {

// The printed columns and their shares of the page width (in hundredths).
struct PrintColumn
{
    QString heading;
    int share;
};
// The shares add up to 100, so the columns fill the width exactly.
const PrintColumn printColumns[] = {{u"序"_s, 6},   {u"账号"_s, 8}, {u"姓名"_s, 16},     {u"身份证"_s, 21},
                                    {u"性别"_s, 6}, {u"状态"_s, 8}, {u"终止日期"_s, 18}, {u"终止人"_s, 17}};
constexpr int printColumnCount = int(std::size(printColumns));

QStringList rowTexts(const Collector &row, qsizetype index)
{
    return {QString::number(index + 1),
            row.account,
            row.name,
            row.idNumber,
            row.sexText(),
            row.terminated ? u"已终止"_s : u"在岗"_s,
            row.terminatedAt.isValid() ? row.terminatedAt.toString(u"yyyy-MM-dd HH:mm"_s) : QString(),
            row.terminatedBy};
}

// Where the table's cells go on a page, in device pixels.
class TableGeometry
{
public:
    TableGeometry(const QFontMetricsF &metrics, qreal width)
        : m_metrics(metrics)
        , m_padding(metrics.height() * 0.25)
        , m_lineHeight(metrics.height())
    {
        qreal x = 0;
        for (const PrintColumn &column : printColumns) {
            // On a 2400 px wide page, 身份证 at 21 gets 504 px and starts at 720 px, after the 6 + 8
            // + 16 shares of the first three columns.
            const qreal w = width * column.share / 100.0;
            m_lefts.push_back(x);
            m_widths.push_back(w);
            x += w;
        }
    }

    // A row is as high as its tallest cell; a text wider than its cell wraps.
    qreal rowHeight(const QStringList &texts, qreal limit) const
    {
        qreal lines = 1;
        for (int c = 0; c < printColumnCount; ++c) {
            const QString &text = texts.at(c);
            const qreal inner = m_widths[c] - 2 * m_padding;
            // A text that fits on one line needs no measuring and keeps the row at one line.
            if (text.isEmpty() || m_metrics.horizontalAdvance(text) <= inner)
                continue;
            // Measured with the flags drawRow uses, in a box of the cell's inner width and
            // unbounded height, so the line count matches the drawing.
            const QRectF needed = m_metrics.boundingRect(QRectF(0, 0, inner, 1e9), textFlags, text);
            lines = std::max(lines, std::ceil(needed.height() / m_lineHeight));
        }
        // With a 40 px line the padding is 10 px, so a text needing three lines gives 3 × 40 + 20
        // = 140 px, unless limit is smaller.
        return std::min(lines * m_lineHeight + 2 * m_padding, limit);
    }

    void drawRow(QPainter &painter, qreal top, qreal height, const QStringList &texts, bool heading) const
    {
        for (int c = 0; c < printColumnCount; ++c) {
            const QRectF cell(m_lefts[c], top, m_widths[c], height);
            if (heading)
                painter.fillRect(cell, QColor(230, 230, 230));
            painter.drawRect(cell);
            // The padding is taken off all four sides; the heading is centred, and body text is
            // left-aligned and wraps anywhere.
            painter.drawText(cell.adjusted(m_padding, m_padding, -m_padding, -m_padding),
                             heading ? int(Qt::AlignCenter) : textFlags, texts.at(c));
        }
    }

    static constexpr int textFlags = Qt::AlignLeft | Qt::AlignVCenter | Qt::TextWrapAnywhere;

private:
    QFontMetricsF m_metrics;
    qreal m_padding;
    qreal m_lineHeight;
    std::vector<qreal> m_lefts;
    std::vector<qreal> m_widths;
};

} // namespace

int RosterPrint::render(QPagedPaintDevice *device, const Roster &roster)
{
    QPainter painter;
    // Nothing is painted and no page is counted when the device refuses the painter.
    if (!painter.begin(device))
        return 0;

    const QFont base = printFont();
    QFont titleFont = base;
    titleFont.setPointSizeF(12);
    titleFont.setBold(true);
    QFont headingFont = base;
    headingFont.setBold(true);

    // Device pixels of the printable area; header and footer take a band each.
    const qreal width = device->width();
    const qreal height = device->height();
    // This is the line height of the title font in device pixels; the header takes two such lines
    // and the footer one and a half.
    const qreal line = QFontMetricsF(titleFont, device).height();
    const qreal headerHeight = line * 2;
    const qreal footerHeight = line * 1.5;
    const qreal bodyHeight = height - headerHeight - footerHeight;
    const QFontMetricsF metrics(base, device);
    const TableGeometry table(metrics, width);

    QStringList headings;
    for (const PrintColumn &column : printColumns)
        headings << column.heading;
    // The heading row may take at most a quarter of the body height.
    const qreal headingHeight = table.rowHeight(headings, bodyHeight / 4);
    // Capping each row at this height lets any single row fit on one page together with the
    // heading.
    const qreal rowLimit = bodyHeight - headingHeight;

    // First the page breaks, so that every page can say how many there are;
    // then each page draws its own rows only.
    std::vector<qreal> heights(size_t(roster.rows.size()));
    std::vector<qsizetype> pageStarts{0};
    qreal used = headingHeight;
    for (qsizetype i = 0; i < roster.rows.size(); ++i) {
        heights[size_t(i)] = table.rowHeight(rowTexts(roster.rows.at(i), i), rowLimit);
        // A break comes only when the row would overflow and is not already the first row on its
        // page, so every page holds at least one row. With a body of 1000, a heading of 100 and
        // rows of 300, rows 0 to 2 fill exactly 1000, and row 3 starts page 2 with 400 used.
        if (used + heights[size_t(i)] > bodyHeight && i > pageStarts.back()) {
            pageStarts.push_back(i);
            used = headingHeight;
        }
        used += heights[size_t(i)];
    }
    const qreal signatureHeight = metrics.height() * 3;
    // The signature needs three text lines after the last row; when they do not fit, it gets a
    // page of its own with header and footer but no table. An empty roster still gives one page
    // with the heading row.
    const bool signatureOnNewPage = used + signatureHeight > bodyHeight;
    const int pages = int(pageStarts.size()) + (signatureOnNewPage ? 1 : 0);

    const QString title = roster.officeName + u"  临停收费员名册"_s;
    const QString dateText = u"打印日期："_s + roster.date.toString(u"yyyy-MM-dd"_s);
    // The pen is at least one pixel wide; at 300 dpi it is 2 pixels.
    painter.setPen(QPen(Qt::black, std::max<qreal>(1.0, device->logicalDpiX() / 150.0)));
    for (int page = 0; page < pages; ++page) {
        if (page > 0)
            device->newPage();
        painter.setFont(titleFont);
        painter.drawText(QRectF(0, 0, width, line), Qt::AlignLeft | Qt::AlignVCenter, title);
        painter.setFont(base);
        painter.drawText(QRectF(0, 0, width, line), Qt::AlignRight | Qt::AlignVCenter, dateText);

        qreal top = headerHeight;
        // A page past the last entry in pageStarts is the signature-only page.
        if (page < int(pageStarts.size())) {
            painter.setFont(headingFont);
            table.drawRow(painter, top, headingHeight, headings, true);
            top += headingHeight;
            painter.setFont(base);
            const qsizetype first = pageStarts[size_t(page)];
            // A page's rows run up to the next page's start, and the last page's rows run to the
            // end of the roster.
            const qsizetype last
                = page + 1 < int(pageStarts.size()) ? pageStarts[size_t(page) + 1] : roster.rows.size();
            for (qsizetype i = first; i < last; ++i) {
                table.drawRow(painter, top, heights[size_t(i)], rowTexts(roster.rows.at(i), i), false);
                top += heights[size_t(i)];
            }
        }
        if (page == pages - 1) {
            painter.setFont(base);
            // Placed one text line below the bottom of the table, or below the header on a
            // signature-only page.
            painter.drawText(QRectF(0, top + metrics.height(), width, metrics.height() * 2),
                             Qt::AlignLeft | Qt::AlignVCenter, signatureLine);
        }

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
        // The writer sits in its own scope so that it is destroyed, and lets go of the file,
        // before QFile::remove below; returning true also destroys it on the way out.
        QPdfWriter writer(path);
        writer.setResolution(300);
        writer.setPageLayout(QPageLayout(QPageSize(QPageSize::A4), QPageLayout::Portrait, QMarginsF(15, 15, 15, 15),
                                         QPageLayout::Millimeter));
        writer.setTitle(roster.officeName + u" 临停收费员名册"_s);
        if (render(&writer, roster) > 0)
            return true;
    }
    // A failed render leaves no partial file behind.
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
    // This lambda holds the last shared reference to the printer; Qt drops the connection and its
    // lambda once the dialog is destroyed, which frees the printer only after the dialog is gone.
    QObject::connect(dialog, &QObject::destroyed, [printer] {});
    return dialog;
}

QString RosterPrint::showPreview(const Roster &roster, QWidget *parent)
{
    // Deleting the dialog on return also releases the printer through the destroyed connection, so
    // the printer is read below while the dialog still exists.
    std::unique_ptr<QPrintPreviewDialog> dialog(createPreview(roster, parent));
    // The pages are read best at the full size of the screen.
    dialog->setWindowState(dialog->windowState() | Qt::WindowMaximized);
    if (dialog->exec() != QDialog::Accepted)
        return {};
    const QPrinter *printer = dialog->printer();
    // Only printing to a PDF file leaves a file to report; a real printer gives an empty string.
    if (printer->outputFormat() == QPrinter::PdfFormat)
        return printer->outputFileName();
    return {};
}
