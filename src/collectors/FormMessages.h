#pragma once

#include "db/DbError.h"
#include "session/MessageText.h"

#include <QDate>
#include <QString>

// The collector form's own message texts, in one place (the editor's are in
// EditorCheck.h). Values from the database are cut to a sensible length.
namespace FormMessages {

inline const QString chooseOffice = QStringLiteral("请选择管理处！");
inline const QString terminated = QStringLiteral("终止收费人员成功！");
inline const QString restored = QStringLiteral("恢复收费人员成功！");
inline const QString resetDone = QStringLiteral("口令重置成功！");
inline const QString askReset = QStringLiteral("您确定要重置口令吗？");

// A write whose answer was lost, when reading back whether it happened
// failed too.
inline const QString maybeSaved = QStringLiteral("可能已保存，请刷新后核对");

inline const QString closePanelFirst = QStringLiteral("请先关闭正在编辑的面板！");
inline const QString notInLists = QStringLiteral("该收费员所在的部门或管理处不在您可选择的列表中！");

inline QString exportedCollectors(int count, const QString &path)
{
    return QStringLiteral("已导出 %1 名收费员：").arg(count) + elideForMessage(path);
}
inline const QString openFolder = QStringLiteral("打开文件夹");
inline const QString exportCaption = QStringLiteral("导出");
inline const QString xlsxFilter = QStringLiteral("Excel 工作簿 (*.xlsx)");
inline const QString csvFilter = QStringLiteral("CSV 文件 (*.csv)");
inline QString exportFileName(const QString &officeName, const QDate &date)
{
    return officeName + QStringLiteral("收费员名单-") + date.toString(QStringLiteral("yyyyMMdd"))
           + QStringLiteral(".xlsx");
}
inline QString printedToPdf(const QString &path)
{
    return QStringLiteral("已打印到 PDF 文件：") + elideForMessage(path);
}

// The grid's own tools.
inline QString totals(int all, int active)
{
    return QStringLiteral("共 %1 人，在岗 %2 人").arg(all).arg(active);
}
inline const QString onlyActive = QStringLiteral("只看在岗");
inline const QString filterName = QStringLiteral("筛选");
inline const QString filterHint = QStringLiteral("筛选：账号、姓名或身份证");

// Leaving the add panel with typed input (another office, a search result).
inline const QString askDropTypedInput = QStringLiteral("新增面板中输入的内容尚未保存，确定要放弃吗？");
inline QString exportFailed(const QString &problem)
{
    return QStringLiteral("导出失败：") + elideForMessage(problem);
}

inline QString askTerminate(const QString &name)
{
    return QStringLiteral("您确定要终止【") + elideForMessage(name) + QStringLiteral("】的POS机收费资格吗？");
}
inline QString askRestore(const QString &name)
{
    return QStringLiteral("您确定要恢复【") + elideForMessage(name) + QStringLiteral("】的POS机收费资格吗？");
}
inline QString alreadyTerminated(const QString &account, const QString &name)
{
    return QStringLiteral("账号【") + elideForMessage(account) + u' ' + elideForMessage(name)
           + QStringLiteral("】已被终止，无需重置口令！");
}
inline const QString databaseBusy = QStringLiteral("数据库正忙（其他用户正在修改），本次操作未完成，请稍后重试。");
inline QString error(const DbError &e)
{
    // The program's own advice (a time-out, a lost link) needs no number.
    if (e.advice)
        return elideForMessage(e.description);
    return QStringLiteral("错误号: ") + QString::number(e.number) + QStringLiteral(" 错误描述: ")
           + elideForMessage(e.description);
}

} // namespace FormMessages
