#pragma once

#include "PanelFrame.h"

class QLineEdit;
class QPushButton;

// The panel in which a collector's POS password is reset.
class ResetPanel : public PanelFrame
{
    Q_OBJECT
public:
    explicit ResetPanel(QWidget *parent);

    QLineEdit *account = nullptr;     // Text2(0), locked
    QLineEdit *name = nullptr;        // Text2(1), locked
    QLineEdit *oldPassword = nullptr; // Text2(2), locked
    QLineEdit *newPassword = nullptr; // Text2(3)
    QPushButton *reset = nullptr;     // Command4
    QPushButton *closeButton = nullptr; // Command6
};
