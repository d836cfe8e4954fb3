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

QString RosterExport::field(const QString &text)
{
    QString out = text;
    if (!out.isEmpty()) {
        const QChar first = out.front();
        if (first == u'=' || first == u'+' || first == u'-' || first == u'@' || first == u'\t' || first == u'\r')
            out.prepend(u'\'');
    }
    const bool quote = out.contains(u',') || out.contains(u'"') || out.contains(u'\r') || out.contains(u'\n');
    if (!quote)
        return out;
    out.replace(u"\""_s, u"\"\""_s);
    return u'"' + out + u'"';
}

namespace {

void appendRow(QString *out, const QStringList &fields)
{
    for (qsizetype i = 0; i < fields.size(); ++i) {
        if (i > 0)
            *out += u',';
        *out += RosterExport::field(fields.at(i));
    }
    *out += u"\r\n"_s;
}

} // namespace

QByteArray RosterExport::csv(const QList<RosterLine> &rows, bool includePassword)
{
    QString text;
    text.reserve((rows.size() + 1) * 80);
    appendRow(&text, headings(includePassword));
    QStringList fields;
    for (qsizetype i = 0; i < rows.size(); ++i) {
        const RosterLine &row = rows.at(i);
        fields.clear();
        fields << QString::number(i + 1) << row.account << row.name << row.idNumber << row.sexText;
        if (includePassword)
            fields << row.password;
        fields << (row.terminated ? u"已终止"_s : u"在岗"_s)
               << (row.terminatedAt.isValid() ? row.terminatedAt.toString(u"yyyy-MM-dd HH:mm:ss"_s) : QString())
               << row.terminatedBy;
        appendRow(&text, fields);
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
