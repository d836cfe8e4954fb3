/*
 * Builds the frameless sign-in dialog, laid out in twips, and drives a sign-in. The OK button runs
 * checkCredentials and shows a message for each failed outcome. Otherwise it fills the post list
 * from the returned entries; once a post is chosen, its trimmed values go into the session and
 * signedIn is emitted before accept(). A single post is chosen without asking, and several posts
 * show the list. Giving focus to the user name box hides that list again. Cancel, Esc and a failed
 * connection all call endProgram() before the dialog closes.
 */
#include "signin/LoginDialog.h"

#include "session/MessageBoxes.h"
#include "session/MessageText.h"
#include "session/ProgramEnd.h"
#include "session/Session.h"
#include "session/StartUp.h"
#include "session/TrimBlanks.h"
#include "signin/LoginMessages.h"
#include "ui/BusyFeedback.h"
#include "ui/Resources.h"
#include "ui/Twips.h"
#include "ui/UiFont.h"

#include <QCoreApplication>
#include <QFileInfo>

#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMouseEvent>
#include <QPainter>
#include <QPushButton>
#include <QTimer>

using namespace Qt::StringLiterals;

namespace {
QPushButton *pictureButton(const QString &name, const QString &image, const QString &accessible, QWidget *parent)
{
    auto *button = new QPushButton(parent);
    button->setObjectName(name);
    button->setAccessibleName(accessible);
    button->setToolTip(accessible);
    const QPixmap picture = embeddedPicture(image);
    button->setIcon(picture);
    button->setIconSize(picture.size());
    button->setFlat(true);
    button->setAutoDefault(false);
    button->setCursor(Qt::PointingHandCursor);
    button->setStyleSheet(u"QPushButton { border: none; padding: 0; background: transparent; }"
                          u"QPushButton:focus { border: 1px dotted #1f4e79; }"_s);
    return button;
}
} // namespace

LoginDialog::LoginDialog(Mode mode, QWidget *parent)
    : QDialog(parent)
    , m_mode(mode)
{
    initResources();
    setObjectName(u"frmLogin"_s);
    setWindowTitle(u"财务处理"_s);
    setWindowFlags(Qt::Dialog | Qt::FramelessWindowHint);
    // At 96 dpi this is 341 by 228 pixels, which is 5115 and 3420 twips divided by 15.
    setFixedSize(twipsToPixels(5115), twipsToPixels(3420));
    m_background = embeddedPicture(u":/images/login_background.png"_s);
    if (mode == Mode::SwitchUser)
        setModal(true);

    m_user = new QLineEdit(this);
    m_user->setObjectName(u"TxtUser"_s);
    m_user->setAccessibleName(u"用户名称"_s);
    m_user->setGeometry(twipsRect(2070, 1050, 1755, 254));

    m_password = new QLineEdit(this);
    m_password->setObjectName(u"txtPassword"_s);
    m_password->setAccessibleName(u"用户密码"_s);
    m_password->setEchoMode(QLineEdit::Password);
    m_password->setStyleSheet(u"QLineEdit { lineedit-password-character: 42; }"_s);
    m_password->setGeometry(twipsRect(2070, 1440, 1755, 254));

    for (QLineEdit *box : {m_user, m_password}) {
        // The style is appended rather than replaced, so the password box keeps the echo-character
        // rule set above.
        box->setStyleSheet(box->styleSheet()
                           + u"QLineEdit { background: white; border: 1px solid #7f9db9; padding: 0 2px; }"_s);
        box->installEventFilter(this);
    }

    m_ok = pictureButton(u"cmdOK"_s, u":/images/button_login.png"_s, u"登录"_s, this);
    m_ok->setGeometry(twipsRect(2130, 1860, 746, 300));
    m_cancel = pictureButton(u"cmdCancel"_s, u":/images/button_cancel.png"_s, u"取消"_s, this);
    m_cancel->setGeometry(twipsRect(3060, 1860, 746, 300));

    m_version = new QLabel(this);
    m_version->setObjectName(u"Label1"_s);
    m_version->setStyleSheet(u"color: rgb(0, 0, 255);"_s);
    m_version->setGeometry(twipsRect(4260, 600, 750, 300));
    m_version->setText(programVersionCaption());

    // While the database is being reached the dialog says so, painted before
    // the wait begins.
    m_busy = new QLabel(this);
    m_busy->setObjectName(u"LabelBusy"_s);
    m_busy->setStyleSheet(u"color: #1f4e79; background: rgba(255, 255, 255, 200);"_s);
    m_busy->setGeometry(twipsRect(60, 3000, 4995, 300));
    m_busy->hide();
    // The line is updated only while the dialog is visible. repaint() paints it at once rather
    // than on a later event-loop turn, which would come only after the blocking database call.
    // raise() keeps it above its sibling widgets.
    connect(&BusyFeedback::instance(), &BusyFeedback::busyChanged, this, [this](bool busy) {
        if (!isVisible())
            return;
        m_busy->setText(busy ? BusyFeedback::instance().text() : QString());
        m_busy->setVisible(busy);
        m_busy->raise();
        repaint();
    });

    m_posts = new QListWidget(this);
    m_posts->setObjectName(u"List1"_s);
    m_posts->setAccessibleName(u"岗位列表"_s);
    m_posts->setGeometry(twipsRect(2070, 1800, 2895, 930));
    m_posts->installEventFilter(this);
    m_posts->hide();

    m_choosePrompt = new QLabel(LoginMessages::choosePost, this);
    m_choosePrompt->setObjectName(u"Label2"_s);
    m_choosePrompt->setWordWrap(true);
    m_choosePrompt->setFont(uiFont(9));
    m_choosePrompt->setStyleSheet(u"color: rgb(128, 0, 0);"_s);
    m_choosePrompt->setGeometry(twipsRect(975, 1785, 1035, 570));
    m_choosePrompt->hide();

    setTabOrder(m_user, m_password);
    setTabOrder(m_password, m_ok);
    setTabOrder(m_ok, m_cancel);
    setTabOrder(m_cancel, m_posts);

    m_ok->installEventFilter(this);
    m_cancel->installEventFilter(this);
    // OK is wired only to its click; Enter in the text boxes never reaches it, as eventFilter
    // moves the focus instead.
    connect(m_ok, &QPushButton::clicked, this, &LoginDialog::runCredentialCheck);
    connect(m_cancel, &QPushButton::clicked, this, &LoginDialog::cancel);
    connect(m_posts, &QListWidget::itemDoubleClicked, this,
            [this](QListWidgetItem *item) { choosePost(m_posts->row(item)); });
    m_user->setFocus();
}

void LoginDialog::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.drawPixmap(rect(), m_background);
}

void LoginDialog::mousePressEvent(QMouseEvent *event)
{
    // The offset from the window's corner to the press point is kept, so dragging moves the window
    // without a jump.
    if (event->button() == Qt::LeftButton)
        m_dragOffset = event->globalPosition().toPoint() - frameGeometry().topLeft();
    QDialog::mousePressEvent(event);
}

void LoginDialog::mouseMoveEvent(QMouseEvent *event)
{
    if (event->buttons() & Qt::LeftButton)
        move(event->globalPosition().toPoint() - m_dragOffset);
    QDialog::mouseMoveEvent(event);
}

bool LoginDialog::eventFilter(QObject *watched, QEvent *event)
{
    if (event->type() == QEvent::KeyPress) {
        const auto *key = static_cast<QKeyEvent *>(event);
        const bool enter = key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter;
        if (enter && (watched == m_ok || watched == m_cancel)) {
            static_cast<QPushButton *>(watched)->click(); // Enter presses the focused button
            return true;
        }
        if (enter && (watched == m_user || watched == m_password)) {
            focusNextChild(); // Enter moves on like Tab and never signs in
            return true;
        }
        if (enter && watched == m_posts) {
            // Enter chooses only when the current row's item is also selected; otherwise the key
            // is swallowed with no effect.
            if (m_posts->currentRow() >= 0 && m_posts->currentItem() && m_posts->currentItem()->isSelected())
                choosePost(m_posts->currentRow());
            return true;
        }
    }
    if (event->type() == QEvent::FocusIn) {
        if (watched == m_user) {
            // Focus returning to the user name hides the post list, so a list from an earlier
            // check is not chosen after the name is changed.
            showPostList(false);
            // The selection is deferred to the event loop so that it is made after the line edit's
            // own handling of the focus change, or of the click that caused it.
            QTimer::singleShot(0, m_user, &QLineEdit::selectAll);
        } else if (watched == m_password) {
            QTimer::singleShot(0, m_password, &QLineEdit::selectAll);
        }
    }
    return QDialog::eventFilter(watched, event);
}

void LoginDialog::showPostList(bool visible)
{
    m_choosePrompt->setVisible(visible);
    m_posts->setVisible(visible);
}

void LoginDialog::runCredentialCheck()
{
    using Kind = CredentialOutcome::Kind;
    const CredentialOutcome outcome = checkCredentials(m_user->text(), m_password->text());
    switch (outcome.kind) {
    case Kind::EmptyUserName:
        messageBoxes().inform(MessageTitles::program, LoginMessages::noUserName);
        return;
    case Kind::EmptyPassword:
        messageBoxes().inform(MessageTitles::program, LoginMessages::noPassword);
        return;
    case Kind::ConnectionFailed:
        // The check has already shown the connection messages, so only ending the program is left
        // here.
        endProgram();
        QDialog::reject(); // not reject(): that is the cancel button, which ends the program again
        return;
    case Kind::SuperUser:
        finishSignIn();
        return;
    case Kind::WrongCredentials:
        messageBoxes().inform(MessageTitles::program, LoginMessages::wrongCredentials);
        return;
    case Kind::NoPost:
        messageBoxes().inform(MessageTitles::program, LoginMessages::noPost, MessageBoxes::Icon::None);
        return;
    case Kind::Posts:
    case Kind::Error:
        break;
    }

    // Only a lookup that returned at least one row replaces the list. An Error before any row
    // keeps the list and the choices of the previous check.
    if (outcome.listReset) {
        m_posts->clear();
        m_postChoices.clear();
        for (const PostEntry &entry : outcome.posts) {
            m_posts->addItem(entry.listText);
            m_postChoices.append(entry);
        }
    }
    if (outcome.kind == Kind::Error) {
        // Titled with the running program's file name, as a message box
        // without a title of its own is.
        messageBoxes().inform(QFileInfo(QCoreApplication::applicationFilePath()).completeBaseName(),
                              QString::number(outcome.error.number) + u' '
                                  + elideForMessage(outcome.error.description));
        return;
    }
    // Only Posts reaches this point, and its lookup always set listReset, so the count belongs to
    // this check. A single post is chosen without showing the list.
    if (m_posts->count() == 1) {
        m_posts->setCurrentRow(0);
        choosePost(0);
        return;
    }
    showPostList(true);
    // Keyboard users start on the main post (else the first): Enter chooses it.
    int start = 0;
    // For example, entries flagged [兼职, 主要, 主要] start on row 1, the first main post.
    for (int i = 0; i < m_postChoices.size(); ++i) {
        if (m_postChoices.at(i).isMain) {
            start = i;
            break;
        }
    }
    m_posts->setCurrentRow(start);
    m_posts->setFocus();
}

void LoginDialog::choosePost(int index)
{
    if (index < 0 || index >= m_postChoices.size())
        return; // a double click on no item
    QStringList values;
    // Every value is trimmed before it reaches the session, including the typed user name.
    for (const QString &value : m_postChoices.at(index).sessionValues)
        values << trimBlanks(value);
    currentSession().assign(values);
    finishSignIn();
}

void LoginDialog::finishSignIn()
{
    // The signal is emitted while the dialog is still open, before accept() ends its exec() loop.
    emit signedIn(m_mode);
    accept();
}

void LoginDialog::cancel()
{
    // endProgram() runs before the dialog is rejected, as it does on a failed connection.
    endProgram();
    QDialog::reject();
}

void LoginDialog::reject()
{
    // Esc and any other reject() go through cancel, so they also end the program.
    cancel();
}
