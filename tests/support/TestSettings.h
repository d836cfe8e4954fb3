#pragma once

#include <QMap>
#include <QString>

// Writes the suite's settings (group DBConfig of Tarnvale2011) as other
// programs of the suite would, for the test's XDG_CONFIG_HOME. False, with a
// warning, when the file cannot be written.
bool writeSettings(const QMap<QString, QString> &values);
