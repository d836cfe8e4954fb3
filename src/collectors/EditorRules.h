#pragma once

#include "db/DbError.h"

#include <QString>

#include <optional>

// The checks the editor panel's save makes before it writes anything, in
// their order: the office, the name, the identity number.
struct EditorCheck
{
    enum class Field { None, Name, IdNumber };

    bool ok = false;
    QString officeCode;   // when ok
    QString message;      // a validation message to show ...
    Field focus = Field::None; // ... and the field that gets the focus
    DbError error;        // or a run-time error (office entry unusable)

    // `officeCode` is the chosen office's code, none when no office is chosen.
    static EditorCheck run(const std::optional<QString> &officeCode, const QString &name, const QString &idNumber);
};

namespace EditorMessages {
inline const QString nameRequired = QStringLiteral("收费员姓名是必填项！");
inline const QString idLength = QStringLiteral("二代身份证号码长度必须是18位！");
inline const QString saved = QStringLiteral("POS机收费员已保存！");
inline const QString accountsExhausted = QStringLiteral("登录账号0001至9999已全部使用，无法新增POS机收费员！");
// A typed text holds a character that the database's code page has no place
// for: saving it would store "?" in its place.
inline QString unstorable(const QString &fieldCaption, const QString &character)
{
    return fieldCaption + QStringLiteral("中有数据库无法保存的字符“") + character + QStringLiteral("”，请修改后再保存！");
}
inline const QString notApplied = QStringLiteral("操作未生效：该收费员已被其他用户修改或删除，请刷新后重试！");
} // namespace EditorMessages
