#include "session/ProgramSettings.h"

#include "session/platform/SettingsLocation.h"

#include <QSettings>

#include <memory>

using namespace Qt::StringLiterals;

namespace {
// Opened afresh for every use, so that a file that stops being a regular
// file (a FIFO, a folder) is never read: it would block or fail start-up.
// Nothing is kept where the settings cannot be read.
std::unique_ptr<QSettings> store()
{
    return openProgramSettings();
}
} // namespace

namespace ProgramSettings {

Place lastPlace()
{
    const auto settings = store();
    if (!settings)
        return {};
    return {settings->value(u"Roster/Department"_s).toString(), settings->value(u"Roster/Office"_s).toString()};
}

void setLastPlace(const Place &place)
{
    if (const auto settings = store()) {
        settings->setValue(u"Roster/Department"_s, place.deptCode);
        settings->setValue(u"Roster/Office"_s, place.officeCode);
    }
}

QByteArray mainWindowGeometry()
{
    const auto settings = store();
    return settings ? settings->value(u"MainWindow/Geometry"_s).toByteArray() : QByteArray();
}

void setMainWindowGeometry(const QByteArray &geometry)
{
    if (const auto settings = store())
        settings->setValue(u"MainWindow/Geometry"_s, geometry);
}

} // namespace ProgramSettings
