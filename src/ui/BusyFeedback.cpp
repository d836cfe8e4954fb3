#include "ui/BusyFeedback.h"

#include "db/BusyScope.h"

#include <QCursor>
#include <QGuiApplication>

using namespace Qt::StringLiterals;

const QString BusyFeedback::waitText = u"正在连接数据库，请稍候…"_s;

BusyFeedback &BusyFeedback::instance()
{
    static BusyFeedback feedback;
    return feedback;
}

void BusyFeedback::install()
{
    setBusyHandler([](bool busy) { instance().setBusy(busy); });
}

void BusyFeedback::setBusy(bool busy)
{
    if (busy == m_busy)
        return;
    m_busy = busy;
    if (busy)
        QGuiApplication::setOverrideCursor(QCursor(Qt::WaitCursor));
    else
        QGuiApplication::restoreOverrideCursor();
    emit busyChanged(busy);
}
