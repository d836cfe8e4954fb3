#pragma once

#include "collectors/Collector.h"
#include "collectors/PanelFrame.h"

class QLineEdit;
class QPushButton;

// The panel in which a collector's POS password is reset.
class ResetPanel : public PanelFrame
{
    Q_OBJECT
public:
    explicit ResetPanel(QWidget *parent);

    // The collector whose password is reset; the new password starts empty.
    void showCollector(const Collector &collector);
    QString newPassword() const;
    void focusNewPassword();

signals:
    void resetRequested();

private:
    QLineEdit *m_account = nullptr;     // Text2(0), locked
    QLineEdit *m_name = nullptr;        // Text2(1), locked
    QLineEdit *m_oldPassword = nullptr; // Text2(2), locked
    QLineEdit *m_newPassword = nullptr; // Text2(3)
    QPushButton *m_reset = nullptr;     // Command4
    QPushButton *m_close = nullptr;     // Command6
};
