#pragma once

#include "collectors/Collector.h"
#include "db/DbError.h"

#include "session/MessageText.h"

#include <QString>

#include <optional>

// The checks the editor panel's save makes before it writes anything, in
// their order: the office, the name, the identity number.
struct EditorCheck
{
    enum class Field { None, Name, IdNumber };

    bool ok = false;
    QString officeCode;        // when ok
    QString message;           // a validation message to show ...
    Field focus = Field::None; // ... and the field that gets the focus
    DbError error;             // or a run-time error (office entry unusable)

    // `officeCode` is the chosen office's code, none when no office is chosen.
    static EditorCheck run(const std::optional<QString> &officeCode, const QString &name, const QString &idNumber);
};

// The sex an 18-character identity number gives by its 17th character: odd
// is male, even is female. None for a number of another length or without a
// digit there.
std::optional<bool> maleByIdNumber(const QString &idNumber);

// When the panel holds a number and a chosen sex that disagree: the question
// the save asks first. Empty when they agree or either is missing.
QString sexMismatchQuestion(const CollectorInput &input);

// How long the editor's and the reset panel's texts may be, in characters.
namespace EditorLimits {
constexpr int idNumber = 18;
constexpr int password = 30;
} // namespace EditorLimits

namespace EditorMessages {
inline const QString nameRequired = QStringLiteral("收费员姓名是必填项！");
inline const QString idLength = QStringLiteral("二代身份证号码长度必须是18位！");
inline const QString saved = QStringLiteral("POS机收费员已保存！");
inline const QString accountsExhausted = QStringLiteral("登录账号0001至9999已全部使用，无法新增POS机收费员！");
// A typed text holds a character that the database's code page has no place
// for: saving it would store "?" in its place.
inline QString unstorable(const QString &fieldCaption, const QString &character)
{
    return fieldCaption + QStringLiteral("中有数据库无法保存的字符“") + character
           + QStringLiteral("”，请修改后再保存！");
}
inline const QString duplicateCheckFailed = QStringLiteral("无法检查身份证号码是否重复，仍要保存吗？");
inline const QString male = QStringLiteral("男");
inline const QString female = QStringLiteral("女");
inline QString sexMismatch(const QString &idNumber, const QString &bySex, const QString &chosenSex)
{
    return QStringLiteral("身份证号码【") + elideForMessage(idNumber) + QStringLiteral("】对应的性别是【") + bySex
           + QStringLiteral("】，与选择的【") + chosenSex + QStringLiteral("】不一致，仍要保存吗？");
}
// The add panel names the office it adds to.
inline QString addingTo(const QString &officeName)
{
    return QStringLiteral("新增到：") + elideForMessage(officeName);
}
inline const QString notApplied = QStringLiteral("操作未生效：该收费员已被其他用户修改或删除，请刷新后重试！");
} // namespace EditorMessages
