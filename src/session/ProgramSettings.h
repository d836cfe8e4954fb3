#pragma once

#include <QByteArray>
#include <QString>

// The program's own settings (where the user left off), kept apart from the
// suite's DBConfig, which the program only reads. On Linux an INI file
// under $XDG_CONFIG_HOME/Parquell; on Windows the user's registry area.
namespace ProgramSettings {

struct Place
{
    QString deptCode;
    QString officeCode;
};
// The department and office last listed, empty when none.
Place lastPlace();
void setLastPlace(const Place &place);

QByteArray mainWindowGeometry();
void setMainWindowGeometry(const QByteArray &geometry);

} // namespace ProgramSettings
