/*
 * Builds the status bar from nine plain-text labels indexed by the Panel enum, plus a totals label
 * added right after the message panel. A one-second timer keeps the date and time panels current.
 * The setters write straight into the labels, so message() and totals() read back whatever was
 * last set.
 */
#include "collectors/FormStatusBar.h"

#include <QDateTime>
#include <QLabel>
#include <QTimer>

using namespace Qt::StringLiterals;

FormStatusBar::FormStatusBar(QWidget *parent)
    : QStatusBar(parent)
{
    setObjectName(u"StatusBar1"_s);
    setSizeGripEnabled(false);
    // Caption panels get fixed text. Value panels start empty; the session setters fill the name
    // panels, and updateClock fills date and time.
    const QString fixedTexts[PanelCount] = {u"操作员"_s, {}, u"部门"_s, {}, u"岗位"_s, {}, {}, {}, {}};
    for (int i = 0; i < PanelCount; ++i) {
        m_panels[i] = new QLabel(fixedTexts[i], this);
        m_panels[i]->setObjectName(u"StatusBar1.Panel%1"_s.arg(i + 1));
        m_panels[i]->setTextFormat(Qt::PlainText); // names from the database, never markup
        m_panels[i]->setFrameShape(QFrame::Panel);
        m_panels[i]->setFrameShadow(QFrame::Sunken);
        m_panels[i]->setContentsMargins(4, 0, 4, 0);
        // Only the four text panels share the spare width; captions, date and time keep their
        // natural size.
        const bool stretches = i == Operator || i == Dept || i == Post || i == Message;
        addWidget(m_panels[i], stretches ? 1 : 0);
        if (i == Message) {
            // The office's totals sit beside the free message.
            m_totals = new QLabel(this);
            m_totals->setObjectName(u"StatusBar1.Totals"_s);
            m_totals->setAccessibleName(u"人数"_s);
            m_totals->setFrameShape(QFrame::Panel);
            m_totals->setFrameShadow(QFrame::Sunken);
            m_totals->setContentsMargins(4, 0, 4, 0);
            addWidget(m_totals);
        }
    }
    m_clock = new QTimer(this);
    m_clock->setInterval(1000);
    connect(m_clock, &QTimer::timeout, this, &FormStatusBar::updateClock);
    m_clock->start();
    // Called once here so the clock shows at once instead of after the first tick a second later.
    updateClock();
}

void FormStatusBar::setSession(const QString &employeeName, const QString &deptName, const QString &postName)
{
    m_panels[Operator]->setText(employeeName);
    m_panels[Dept]->setText(deptName);
    m_panels[Post]->setText(postName);
}

void FormStatusBar::setMessage(const QString &text)
{
    m_panels[Message]->setText(text);
}

QString FormStatusBar::message() const
{
    return m_panels[Message]->text();
}

void FormStatusBar::setTotals(const QString &text)
{
    m_totals->setText(text);
}

QString FormStatusBar::totals() const
{
    return m_totals->text();
}

void FormStatusBar::updateClock()
{
    const QDateTime now = QDateTime::currentDateTime();
    m_panels[Date]->setText(now.toString(u"yyyy-MM-dd"_s));
    m_panels[Time]->setText(now.toString(u"HH:mm:ss"_s));
}
