/*
 * Routes the database's busy notices into one shared object. That object sets the program-wide
 * wait cursor and emits busyChanged for windows that show the wait line.
 */
#include "ui/BusyFeedback.h"

#include "db/BusyScope.h"

#include <QCursor>
#include <QGuiApplication>

using namespace Qt::StringLiterals;

const QString BusyFeedback::connectingText = u"正在连接数据库，请稍候…"_s;
const QString BusyFeedback::waitingText = u"正在等待数据库响应，请稍候…"_s;

BusyFeedback &BusyFeedback::instance()
{
    static BusyFeedback feedback;
    return feedback;
}

void BusyFeedback::install()
{
    setBusyHandler([](bool busy, BusyReason reason) { instance().setBusy(busy, reason); });
}

QString BusyFeedback::text() const
{
    if (!m_busy)
        return {};
    return m_reason == BusyReason::Connecting ? connectingText : waitingText;
}

void BusyFeedback::setBusy(bool busy, BusyReason reason)
{
    // If the reason changes while already busy, busyChanged(true) is emitted again so the text
    // updates, without pushing a second override cursor. The cursor is set and restored once per
    // wait, keeping them paired.
    if (busy == m_busy && reason == m_reason)
        return;
    m_reason = reason;
    if (busy != m_busy) {
        m_busy = busy;
        if (busy)
            QGuiApplication::setOverrideCursor(QCursor(Qt::WaitCursor));
        else
            QGuiApplication::restoreOverrideCursor();
    }
    emit busyChanged(busy);
}
