#pragma once

#include "db/BusyScope.h"

#include <QObject>
#include <QString>

// The windows' side of a database wait: the wait cursor for the whole
// program, and a line in whichever window listens, saying what the program
// waits for ("正在连接数据库，请稍候…" or "正在等待数据库响应，请稍候…"),
// painted at once because the thread is about to block.
class BusyFeedback : public QObject
{
    Q_OBJECT
public:
    static BusyFeedback &instance();
    static const QString connectingText;
    static const QString waitingText;
    // The line for the wait under way; empty when there is none.
    QString text() const;

    // Installs the handler that the database calls.
    static void install();

signals:
    void busyChanged(bool busy);

private:
    void setBusy(bool busy, BusyReason reason);
    bool m_busy = false;
    BusyReason m_reason = BusyReason::Waiting;
};
