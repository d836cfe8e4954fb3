#pragma once

#include <QStatusBar>

class QLabel;
class QTimer;

// The collector form's status bar: the operator, department and post of the
// session, a free message panel, and the date and time kept current.
class FormStatusBar : public QStatusBar
{
    Q_OBJECT
public:
    explicit FormStatusBar(QWidget *parent);

    void setSession(const QString &employeeName, const QString &deptName, const QString &postName);
    // The free panel between the session and the clock.
    void setMessage(const QString &text);
    QString message() const;
    // The listed office's totals, empty when no office is listed.
    void setTotals(const QString &text);
    QString totals() const;

private:
    void updateClock();

    enum Panel { OperatorCaption, Operator, DeptCaption, Dept, PostCaption, Post, Message, Date, Time, PanelCount };
    QLabel *m_panels[PanelCount] = {};
    QLabel *m_totals = nullptr;
    QTimer *m_clock = nullptr;
};
