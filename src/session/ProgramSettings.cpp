#include "session/ProgramSettings.h"

#include <QSettings>

using namespace Qt::StringLiterals;

namespace {
QSettings &store()
{
    static QSettings settings(QSettings::NativeFormat, QSettings::UserScope, u"Parquell"_s, u"Parquell"_s);
    settings.setFallbacksEnabled(false);
    return settings;
}
} // namespace

namespace ProgramSettings {

Place lastPlace()
{
    return {store().value(u"Roster/Department"_s).toString(), store().value(u"Roster/Office"_s).toString()};
}

void setLastPlace(const Place &place)
{
    store().setValue(u"Roster/Department"_s, place.deptCode);
    store().setValue(u"Roster/Office"_s, place.officeCode);
}

QByteArray mainWindowGeometry()
{
    return store().value(u"MainWindow/Geometry"_s).toByteArray();
}

void setMainWindowGeometry(const QByteArray &geometry)
{
    store().setValue(u"MainWindow/Geometry"_s, geometry);
    store().sync();
}

} // namespace ProgramSettings
