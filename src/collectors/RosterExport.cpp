/*
 * Turns a list of collectors into CSV bytes and writes them to disk in one piece. Every field goes
 * through appendField, which quotes it when needed, doubles its quotes and guards formula starts.
 * csv adds the header, the numbering, the status words and the byte-order mark. writeFile hands
 * the bytes to QSaveFile and, on failure, builds a reason a clerk can act on from the file's
 * error, the recorded system failure and the state of the target folder.
 */
#include "collectors/RosterExport.h"

#include "collectors/platform/WriteFailure.h"

#include <QFileInfo>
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
    // Tab and CR count as formula starts as well as the four signs.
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
    // The apostrophe goes inside the quotes: =1,2 becomes "'=1,2", while a plain =1 becomes '=1.
    if (quote)
        *out += u'"';
    if (startsFormula(text))
        *out += u'\'';
    if (!quote) {
        *out += text;
        return;
    }
    // Each quote is doubled, so a"b becomes "a""b". An empty field appends nothing, leaving only
    // the separators around it.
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

QByteArray RosterExport::csv(const QList<Collector> &rows, bool includePassword)
{
    QString text;
    // Reserves a rough 64 characters per row, header included, so the string need not keep
    // regrowing.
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
        const Collector &row = rows.at(i);
        const QString number = QString::number(i + 1);
        const QString status = row.terminated ? stopped : active;
        const QString when
            = row.terminatedAt.isValid() ? row.terminatedAt.toString(u"yyyy-MM-dd HH:mm:ss"_s) : QString();
        if (includePassword)
            appendRow(&text, {number, row.account, row.name, row.idNumber, row.sexText(), row.password, status, when,
                              row.terminatedBy});
        else
            appendRow(&text,
                      {number, row.account, row.name, row.idNumber, row.sexText(), status, when, row.terminatedBy});
    }
    // The byte-order mark tells spreadsheet programs the file is UTF-8.
    return QByteArray("\xEF\xBB\xBF") + text.toUtf8();
}

bool RosterExport::write(const QString &path, const QList<Collector> &rows, bool includePassword, QString *error)
{
    return writeFile(path, csv(rows, includePassword), error);
}

namespace {
// Why a file could not be written, in words a clerk can act on: what the
// system said as the call failed, then what the folder shows.
QString writeProblem(const QFileDevice &file, WriteFailure failure, const QString &path)
{
    // The file's own error and the recorded system failure come first because they say why the
    // call failed; the folder checks only infer a cause from what is there afterwards.
    if (file.error() == QFileDevice::ResourceError || failure == WriteFailure::NoSpace)
        return u"磁盘空间不足"_s;
    if (file.error() == QFileDevice::PermissionsError || failure == WriteFailure::NoPermission)
        return u"没有写入该位置的权限"_s;
    const QFileInfo target(path);
    const QFileInfo folder(target.absolutePath());
    if (!folder.exists())
        return u"文件夹不存在"_s;
    if (!folder.isDir())
        return u"所选位置不是文件夹"_s;
    if (target.isDir())
        return u"已有同名的文件夹"_s;
    if (!folder.isWritable() || (target.exists() && !target.isWritable()))
        return u"没有写入该位置的权限"_s;
    const QString said = file.errorString();
    // Qt's placeholder text is never shown to the clerk.
    if (said.isEmpty() || said.compare(u"Unknown error"_s, Qt::CaseInsensitive) == 0)
        return u"无法写入文件"_s;
    return said;
}
} // namespace

bool RosterExport::writeFile(const QString &path, const QByteArray &bytes, QString *error)
{
    // A device or a pipe is never replaced by a file of the same name.
    const QFileInfo target(path);
    // A directory passes this check; QSaveFile then fails, and writeProblem reports a folder of
    // the same name.
    if (target.exists() && !target.isFile() && !target.isDir()) {
        if (error)
            *error = u"无法写入文件 %1：%2"_s.arg(path, u"所选位置不是普通文件"_s);
        return false;
    }
    QSaveFile file(path);
    // Each step runs only if the one before it succeeded. The file takes its place only at commit,
    // so a failure at any step leaves an existing file as it was.
    const bool written = file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size() && file.commit();
    if (written)
        return true;
    // Taken straight after the failed step, before cancelWriting and the checks in writeProblem
    // run.
    const WriteFailure failure = lastWriteFailure();
    if (error)
        *error = u"无法写入文件 %1：%2"_s.arg(path, writeProblem(file, failure, path));
    // Discards the temporary file so that nothing new is left at path.
    file.cancelWriting();
    return false;
}
