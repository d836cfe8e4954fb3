/*
 * Fixed session value lists, each in the order of Session's fields, the fixture rows that yield
 * one of them, and a helper that writes a clerk into the current session.
 */
#include "SessionValues.h"

#include "session/Session.h"

using namespace Qt::StringLiterals;

namespace SessionValues {

QStringList handOff()
{
    return {u"1001"_s,     u"张伟"_s, u"0102"_s,     u"物业一部"_s, u"0202"_s,
            u"收费主管"_s, u"02"_s,   u"物业部门"_s, u"02"_s,       u"操作岗"_s};
}

QString handOffText()
{
    // For example "1001{}张伟{}0102{}…", the form the hand-off's first part takes.
    return handOff().join(u"{}"_s);
}

QStringList earlier()
{
    QStringList values;
    for (int i = 0; i < Session::FieldCount; ++i)
        values << u"earlier%1"_s.arg(i);
    return values;
}

QStringList empty()
{
    return QStringList(Session::FieldCount, QString());
}

QStringList superUser()
{
    QStringList values = empty();
    values[0] = u"超级用户"_s;
    return values;
}

QStringList e01()
{
    return {u"E01"_s,    u"张一"_s, u"D01"_s,      u"一管理处"_s, u"P01"_s,
            u"收费员"_s, u"C1"_s,   u"管理处类"_s, u"K1"_s,       u"收费岗"_s};
}

QString e01Fixture()
{
    // One department category, department, post category and post, and employee E01 holding P01 as
    // main post with no leave date.
    return uR"(
INSERT INTO 职能部门类别 VALUES ('C1', '管理处类');
INSERT INTO 职能部门new VALUES ('D01', '一管理处', 'C1', NULL);
INSERT INTO 岗位类别 VALUES ('K1', '收费岗');
INSERT INTO 岗位信息new VALUES ('P01', '收费员', 'D01', 'K1');
INSERT INTO 员工档案 VALUES ('E01', '张一', 'pw1', NULL);
INSERT INTO 岗位员工new (员工代号, 岗位代号, 主要岗位, 离岗日期) VALUES ('E01', 'P01', 1, NULL);
)"_s;
}

void signInClerk(const QString &employeeNo)
{
    Session &s = currentSession();
    // Cleared first so nothing from an earlier test remains; only employee, department and post
    // are then set, the two category fields staying as clear() leaves them.
    s.clear();
    s.EmployeeNo = employeeNo;
    s.EmployeeName = u"周操作"_s;
    s.DeptCode = u"01"_s;
    s.DeptName = u"管理一部"_s;
    s.PostCode = u"P01"_s;
    s.PostName = u"收费主管"_s;
}

} // namespace SessionValues
