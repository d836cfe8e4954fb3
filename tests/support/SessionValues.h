#pragma once

#include <QString>
#include <QStringList>

// Session values that several suites start from or expect, in the order of
// Session's fields (employee number and name, department, post, department
// category and post category, each as code and name).
namespace SessionValues {

// Employee 1001 at post 0202, as the launcher hands over.
QStringList handOff();
// The same values joined as the hand-off's first part ("{}" between them).
QString handOffText();

// What the session holds before an attempt, so that clearing or keeping shows.
QStringList earlier();
QStringList empty();
// After the built-in super user signs in: its name alone.
QStringList superUser();
// Employee E01 (password pw1) at post P01 of department D01: the values,
// and the rows that give them (one department, post and category).
QStringList e01();
QString e01Fixture();

// Signs in a clerk of department 01 (管理一部) at post P01 (收费主管), the
// user the form's suites work as.
void signInClerk(const QString &employeeNo = QStringLiteral("E01"));

} // namespace SessionValues
