#pragma once

#include "signin/CredentialCheck.h"

#include <QDialog>

class QLabel;
class QLineEdit;
class QListWidget;
class QPushButton;

// The borderless sign-in dialog. It reports a completed sign-in with
// signedIn(); the caller opens the main window at start-up. In switch-user
// mode ("切换") it is shown modally over the open main window.
class LoginDialog : public QDialog
{
    Q_OBJECT
public:
    enum class Mode { StartUp, SwitchUser };

    explicit LoginDialog(Mode mode, QWidget *parent = nullptr);

    Mode mode() const { return m_mode; }
    // The mode as the suite's other programs name it: "切换" when switching.
    QString tag() const { return m_mode == Mode::SwitchUser ? QStringLiteral("切换") : QString(); }

    // Button actions, also reachable by keyboard.
    void runCredentialCheck();
    void choosePost(int index);
    void cancel();

    // Entries of the last lookup, one per item of the post list.
    const QList<PostEntry> &postChoices() const { return m_postChoices; }

signals:
    // The session now holds the signed-in user (and post).
    void signedIn(LoginDialog::Mode mode);

public slots:
    void reject() override; // Esc: the cancel button

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;
    void paintEvent(QPaintEvent *event) override;
    // Without a title bar, the dialog is moved by dragging its picture.
    void mousePressEvent(QMouseEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;

private:
    void finishSignIn();
    void showPostList(bool visible);

    Mode m_mode;
    QPoint m_dragOffset;
    QPixmap m_background;
    QLineEdit *m_user = nullptr;
    QLineEdit *m_password = nullptr;
    QPushButton *m_ok = nullptr;
    QPushButton *m_cancel = nullptr;
    QLabel *m_version = nullptr;
    QLabel *m_busy = nullptr;
    QListWidget *m_posts = nullptr;
    QLabel *m_choosePrompt = nullptr;
    QList<PostEntry> m_postChoices;
};
