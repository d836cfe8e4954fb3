/*
 * Both fields() overloads list the ten members in one order. clear, assign and values all walk
 * that list, so reordering it changes which hand-off value lands in which field.
 */
#include "session/Session.h"

std::array<QString *, Session::FieldCount> Session::fields()
{
    return {&EmployeeNo, &EmployeeName,     &DeptCode,         &DeptName,         &PostCode,
            &PostName,   &DeptCategoryCode, &DeptCategoryName, &PostCategoryCode, &PostCategoryName};
}

std::array<const QString *, Session::FieldCount> Session::fields() const
{
    return {&EmployeeNo, &EmployeeName,     &DeptCode,         &DeptName,         &PostCode,
            &PostName,   &DeptCategoryCode, &DeptCategoryName, &PostCategoryCode, &PostCategoryName};
}

void Session::clear()
{
    for (QString *field : fields())
        field->clear();
}

void Session::assign(const QStringList &values)
{
    const auto all = fields();
    for (int i = 0; i < FieldCount; ++i)
        *all[i] = i < values.size() ? values.at(i) : QString();
}

QStringList Session::values() const
{
    QStringList out;
    for (const QString *field : fields())
        out << *field;
    return out;
}

Session &currentSession()
{
    static Session session;
    return session;
}
