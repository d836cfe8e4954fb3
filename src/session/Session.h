#pragma once

#include <QString>
#include <QStringList>
#include <array>

// Who is working and in which post. One record for the whole process; filled
// by the launcher hand-off or by signing in, read by the collector form.
struct Session
{
    QString EmployeeNo;
    QString EmployeeName;
    QString DeptCode;
    QString DeptName;
    QString PostCode;
    QString PostName;
    QString DeptCategoryCode;
    QString DeptCategoryName;
    QString PostCategoryCode;
    QString PostCategoryName;

    static constexpr int FieldCount = 10;

    // Fields in their binding order (hand-off values, post columns).
    std::array<QString *, FieldCount> fields();
    std::array<const QString *, FieldCount> fields() const;

    void clear();
    // Copies values in binding order; missing values leave fields empty.
    void assign(const QStringList &values);
    QStringList values() const;
};

// The process-wide session record.
Session &currentSession();
