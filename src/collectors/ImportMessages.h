/*
 * Holds every text the roster import shows: inline constants and small functions that build
 * messages, grouped as reading a paste or file, per-row verdicts, and the end of the import. The
 * functions fill numbered placeholders with chained QString::arg calls, so each argument goes into
 * the next %n in order. Defined inline in a header, each constant is one object shared by every
 * file that includes it.
 */
#pragma once

#include <QString>

// The texts of the roster import: why a paste or a file cannot be read, each
// row's verdict, and how the import ended.
namespace ImportMessages {

inline const QString dialogTitle = QStringLiteral("导入收费员");

// Reading
inline const QString notCsvOrXlsx = QStringLiteral("只能导入 CSV 文件（.csv）或 Excel 工作簿（.xlsx）。");
inline const QString notAWorkbook = QStringLiteral("文件不是有效的 Excel 工作簿（.xlsx），无法读取。");
inline const QString notText = QStringLiteral("文件不是文本格式的 CSV 文件，无法读取。");
inline const QString emptyFile = QStringLiteral("文件中没有可导入的内容。");
inline const QString emptyPaste = QStringLiteral("剪贴板中没有可导入的内容。");
inline const QString noNameColumn = QStringLiteral("名单中没有“姓名”列，无法导入。");
inline const QString unknownEncoding = QStringLiteral("无法识别文件的编码（应为 UTF-8 或 GBK），无法读取。");
inline const QString hiddenSheet = QStringLiteral("第一个工作表是隐藏的，请取消隐藏后再导入。");
inline const QString hiddenCells = QStringLiteral("工作表中有隐藏的行或列，请取消隐藏后再导入。");
// Puts the reason, such as a QFile error string, after a fixed prefix, unchanged.
inline QString unreadable(const QString &reason)
{
    return QStringLiteral("无法读取文件：") + reason;
}
inline QString fileTooLarge(int megabytes)
{
    return QStringLiteral("文件超过%1MB，无法导入。").arg(megabytes);
}
inline QString tooManyRows(int limit, qsizetype rows)
{
    return QStringLiteral("一次最多导入%1名收费员，名单中有%2行。").arg(limit).arg(rows);
}
// Line and column are shown exactly as passed; the reader adds one to its zero-based column before
// calling.
inline QString cellTooLong(qsizetype line, qsizetype column, int limit)
{
    return QStringLiteral("第%1行第%2列的内容超过%3个字符，无法导入。").arg(line).arg(column).arg(limit);
}
inline QString strayQuote(qsizetype line)
{
    return QStringLiteral("第%1行的引号不成对，无法读取。请检查该行后再导入。").arg(line);
}
inline QString mergedCells(const QString &range)
{
    return QStringLiteral("工作表中有合并的单元格（%1），请取消合并后再导入。").arg(range);
}
inline QString formulaWithoutValue(const QString &cell)
{
    return QStringLiteral("单元格%1是公式，文件中没有它的计算结果。请在 Excel 中打开并保存后再导入。").arg(cell);
}

inline const QString askReplace = QStringLiteral("用新的名单替换列表中的收费员吗？列表中的修改将不再保留。");

// Row verdicts
inline const QString canImport = QStringLiteral("可以导入");
inline const QString badSex = QStringLiteral("性别只能填写男、女、M或F");
inline QString passwordTooLong(int limit)
{
    return QStringLiteral("口令不能超过%1个字符").arg(limit);
}
// The flag picks the wording: true counts the limit in characters, false in bytes, with a note
// that a Chinese character takes two bytes.
inline QString tooLong(const QString &caption, int limit, bool characters)
{
    return characters
               ? QStringLiteral("%1超过数据库能保存的长度（最多%2个字）").arg(caption).arg(limit)
               : QStringLiteral("%1超过数据库能保存的长度（最多%2个字节，一个汉字占2个字节）").arg(caption).arg(limit);
}
// firstRow is printed as given; the roster passes a zero-based index plus one.
inline QString duplicateInList(int firstRow)
{
    return QStringLiteral("与第 %1 行身份证号码重复").arg(firstRow);
}
// Built by concatenation instead of arg, so an office or collector name is inserted verbatim and
// any %n inside it is never read as a placeholder.
inline QString registered(const QString &office, const QString &name)
{
    return QStringLiteral("已登记为【") + office + QStringLiteral("】收费员【") + name + QStringLiteral("】");
}
inline QString sexDisagrees(const QString &proposed)
{
    return QStringLiteral("性别与身份证号码不符，应为") + proposed;
}

// After the import
inline const QString added = QStringLiteral("已导入");
inline const QString notAdded = QStringLiteral("未导入");
inline const QString uncertain = QStringLiteral("可能已导入，请刷新后核对");
// Caption of the button that starts the import, showing how many rows would be added.
inline QString importButton(int count)
{
    return QStringLiteral("导入 %1 名").arg(count);
}
inline QString office(const QString &name)
{
    return QStringLiteral("导入到管理处：") + name;
}
inline QString done(int count)
{
    return QStringLiteral("已导入%1名收费员。").arg(count);
}
inline QString exhausted(int free, int wanted)
{
    return QStringLiteral("登录账号只剩%1个可用，无法导入%2名收费员！").arg(free).arg(wanted);
}
inline QString partly(int added, int notAdded)
{
    return QStringLiteral("已导入%1名，未导入%2名，详见列表。").arg(added).arg(notAdded);
}
inline const QString nothingAdded = QStringLiteral("没有导入任何收费员。");

} // namespace ImportMessages
