#pragma once

#include "PanelFrame.h"

class QLineEdit;
class QPushButton;
class QRadioButton;

// The panel in which a collector is added or edited.
class EditorPanel : public PanelFrame
{
    Q_OBJECT
public:
    explicit EditorPanel(QWidget *parent);

    QLabel *title = nullptr;           // Label2(0)
    QLineEdit *account = nullptr;      // Text1(0), locked
    QLineEdit *name = nullptr;         // Text1(1)
    QLineEdit *idNumber = nullptr;     // Text1(2)
    QLineEdit *password = nullptr;     // Text1(3)
    QRadioButton *male = nullptr;      // Option1
    QRadioButton *female = nullptr;    // Option2
    QPushButton *save = nullptr;       // Command2
    QPushButton *closeButton = nullptr; // Command3

    // Empties name, identity number and password; the sex stays as chosen.
    void clearFields();
    // Shows a collector's stored values for editing. Values longer than can
    // be typed (written by other programs) are shown whole, so that saving
    // does not cut them.
    void showStored(const QString &account, const QString &name, const QString &idNumber, const QString &password);

    static constexpr int idNumberLimit = 18;
    static constexpr int passwordLimit = 30;

    static const QString addTitle;
    static const QString editTitle;
    static const QString generatedAccount;
};
