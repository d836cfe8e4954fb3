#include "collectors/RosterExport.h"

#include <QSaveFile>

using namespace Qt::StringLiterals;

QStringList RosterExport::headings(bool includePassword)
{
    QStringList out{u"序"_s, u"账号"_s, u"姓名"_s, u"身份证"_s, u"性别"_s};
    if (includePassword)
        out << u"口令"_s;
    out << u"状态"_s << u"终止日期"_s << u"终止人"_s;
    return out;
}

namespace {

bool startsFormula(QStringView text)
{
    if (text.isEmpty())
        return false;
    const QChar first = text.front();
    return first == u'=' || first == u'+' || first == u'-' || first == u'@' || first == u'\t' || first == u'\r';
}

// Appends one field; most fields need neither quotes nor the apostrophe and
// are appended as they are.
void appendField(QString *out, QStringView text)
{
    bool quote = false;
    for (const QChar c : text) {
        if (c == u',' || c == u'"' || c == u'\r' || c == u'\n') {
            quote = true;
            break;
        }
    }
    if (quote)
        *out += u'"';
    if (startsFormula(text))
        *out += u'\'';
    if (!quote) {
        *out += text;
        return;
    }
    for (const QChar c : text) {
        if (c == u'"')
            *out += u'"';
        *out += c;
    }
    *out += u'"';
}

void appendRow(QString *out, std::initializer_list<QStringView> fields)
{
    bool first = true;
    for (const QStringView field : fields) {
        if (!first)
            *out += u',';
        first = false;
        appendField(out, field);
    }
    *out += u"\r\n"_s;
}

} // namespace

QString RosterExport::field(const QString &text)
{
    QString out;
    appendField(&out, text);
    return out;
}

QByteArray RosterExport::csv(const QList<RosterLine> &rows, bool includePassword)
{
    QString text;
    text.reserve((rows.size() + 1) * 64);
    const QStringList header = headings(includePassword);
    bool first = true;
    for (const QString &heading : header) {
        if (!first)
            text += u',';
        first = false;
        appendField(&text, heading);
    }
    text += u"\r\n"_s;

    const QString active = u"在岗"_s;
    const QString stopped = u"已终止"_s;
    for (qsizetype i = 0; i < rows.size(); ++i) {
        const RosterLine &row = rows.at(i);
        const QString number = QString::number(i + 1);
        const QString status = row.terminated ? stopped : active;
        const QString when =
            row.terminatedAt.isValid() ? row.terminatedAt.toString(u"yyyy-MM-dd HH:mm:ss"_s) : QString();
        if (includePassword)
            appendRow(&text, {number, row.account, row.name, row.idNumber, row.sexText, row.password, status, when,
                              row.terminatedBy});
        else
            appendRow(&text, {number, row.account, row.name, row.idNumber, row.sexText, status, when,
                              row.terminatedBy});
    }
    // The byte-order mark tells spreadsheet programs the file is UTF-8.
    return QByteArray("\xEF\xBB\xBF") + text.toUtf8();
}

bool RosterExport::write(const QString &path, const QList<RosterLine> &rows, bool includePassword, QString *error)
{
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly)) {
        if (error)
            *error = u"无法写入文件 %1：%2"_s.arg(path, file.errorString());
        return false;
    }
    const QByteArray bytes = csv(rows, includePassword);
    if (file.write(bytes) != bytes.size() || !file.commit()) {
        if (error)
            *error = u"无法写入文件 %1：%2"_s.arg(path, file.errorString());
        file.cancelWriting();
        return false;
    }
    return true;
}
