#pragma once

#include <QObject>
#include <QString>

// The windows' side of a database wait: the wait cursor for the whole
// program, and a line in whichever window listens ("正在连接数据库，请稍候…"),
// painted at once because the thread is about to block.
class BusyFeedback : public QObject
{
    Q_OBJECT
public:
    static BusyFeedback &instance();
    static const QString waitText;

    // Installs the handler that the database calls.
    static void install();
    bool isBusy() const { return m_busy; }

signals:
    void busyChanged(bool busy);

private:
    void setBusy(bool busy);
    bool m_busy = false;
};
