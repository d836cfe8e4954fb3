#pragma once

#include "db/DbError.h"
#include "session/MessageText.h"

#include <QString>

// The collector form's own message texts, in one place (the editor's are in
// EditorRules.h). Values from the database are cut to a sensible length.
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

inline QString exported(const QString &path)
{
    return QStringLiteral("已导出到：") + elideForMessage(path);
}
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
inline QString error(const DbError &e)
{
    // The program's own advice (a time-out, a lost link) needs no number.
    if (e.advice)
        return elideForMessage(e.description);
    return QStringLiteral("错误号: ") + QString::number(e.number) + QStringLiteral(" 错误描述: ")
           + elideForMessage(e.description);
}

} // namespace FormMessages
