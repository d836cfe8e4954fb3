#pragma once

#include "collectors/Collector.h"
#include "collectors/EditorCheck.h"
#include "collectors/PanelFrame.h"

#include <optional>

class QButtonGroup;
class QLineEdit;
class QPushButton;
class QRadioButton;

// The panel in which a collector is added or edited.
class EditorPanel : public PanelFrame
{
    Q_OBJECT
public:
    enum class Field { Name, IdNumber, Password };

    explicit EditorPanel(QWidget *parent);

    // Ready for a new collector: the add title, the account to be generated,
    // empty name, identity number and password; the sex stays as chosen.
    void startAdding();
    // A collector's stored values for editing. Values longer than can be
    // typed (written by other programs) are shown whole, so that saving does
    // not cut them.
    void showCollector(const Collector &collector);
    // Male, as the form starts.
    void chooseMale();
    // The office a new collector goes to, shown under the add title.
    void setOffice(const QString &officeName);
    // Whether the user has typed anything into the add panel's fields.
    bool hasTypedInput() const;
    // Neither 男 nor 女 is chosen (a collector stored without a sex).
    bool sexChosen() const;

    // What the panel holds; the office is the form's to fill.
    CollectorInput input() const;
    void focusField(Field field);

    static constexpr int idNumberLimit = EditorLimits::idNumber;
    static constexpr int passwordLimit = EditorLimits::password;

    static const QString addTitle;
    static const QString editTitle;
    static const QString generatedAccount;

signals:
    void saveRequested();

private:
    void clearFields();
    void chooseSex(std::optional<bool> male);
    void followIdNumber(const QString &text);

    QLabel *m_title = nullptr;  // Label2(0)
    QLabel *m_office = nullptr; // the office a new collector goes to
    QButtonGroup *m_sex = nullptr;
    bool m_lastMale = true;           // the sex last used, kept for the next add
    QLineEdit *m_account = nullptr;   // Text1(0), locked
    QLineEdit *m_name = nullptr;      // Text1(1)
    QLineEdit *m_idNumber = nullptr;  // Text1(2)
    QLineEdit *m_password = nullptr;  // Text1(3)
    QRadioButton *m_male = nullptr;   // Option1
    QRadioButton *m_female = nullptr; // Option2
    QPushButton *m_save = nullptr;    // Command2
    QPushButton *m_close = nullptr;   // Command3
};
