/*
 * Builds the platform icon lazily in trayIcon(), which every setter, show, hide and flicker goes
 * through, so the menu made at construction is attached only once the icon exists. Menu entries
 * are tied to their callbacks by QAction pointer: a triggered entry runs its callback and then
 * puts back the icon last given to setIcon(). A flicker alternates that icon with the resource
 * logo on a timer, and show(), hide() and stopFlicker() end it with the normal icon showing.
 */
#include "app/KSystemTrayIcon.h"

#include <QAction>
#include <QApplication>
#include <QMenu>
#include <QTimer>

KSystemTrayIcon::KSystemTrayIcon(QObject* parent)
    : QObject(parent),
      // A menu is a widget: only a widget application has one (tests of the lower layers run without).
      m_menu(qobject_cast<QApplication*>(QCoreApplication::instance()) ? new QMenu : nullptr),
      m_flickerTimer(new QTimer(this))
{
    // Qt keeps a very coarse timer to whole-second accuracy, so the flicker's pace is only as fine
    // as that.
    m_flickerTimer->setTimerType(Qt::VeryCoarseTimer);
    connect(m_flickerTimer, &QTimer::timeout, this, &KSystemTrayIcon::flickerTimeout);
    if (m_menu)
        connect(m_menu, &QMenu::triggered, this, &KSystemTrayIcon::slotTriggered);
}

QSystemTrayIcon* KSystemTrayIcon::trayIcon()
{
    if (!m_trayIcon) {
        m_trayIcon = new QSystemTrayIcon(this);
        connect(m_trayIcon, &QSystemTrayIcon::activated, this, &KSystemTrayIcon::activated);
        if (m_menu)
            m_trayIcon->setContextMenu(m_menu);
    }
    return m_trayIcon;
}

KSystemTrayIcon::~KSystemTrayIcon()
{
    // Actions and the menu are made without a parent, so nothing else deletes them; deleteLater()
    // lets a destructor reached from inside a menu callback return before they go.
    for (QAction* action : qAsConst(m_actions))
        action->deleteLater();
    m_actions.clear();
    m_callbacks.clear();
    if (m_menu)
        m_menu->deleteLater();
}

bool KSystemTrayIcon::isAvailable()
{
    return QSystemTrayIcon::isSystemTrayAvailable();
}

void KSystemTrayIcon::activated(QSystemTrayIcon::ActivationReason reason)
{
    if (reason == QSystemTrayIcon::Trigger)
        emit sigTrayIconClicked();
}

void KSystemTrayIcon::setToolTip(const QString& text)
{
    trayIcon()->setToolTip(text);
}

QString KSystemTrayIcon::toolTip() const
{
    return m_trayIcon ? m_trayIcon->toolTip() : QString();
}

void KSystemTrayIcon::setIcon(const QIcon& icon)
{
    m_normalIcon = icon;
    trayIcon()->setIcon(icon);
}

void KSystemTrayIcon::addAction(const QString& text, std::function<void(QString)> callback, QIcon icon)
{
    // No parent: the action lives until the destructor, whether or not a menu exists to hold it.
    auto* action = new QAction(text, nullptr);
    action->setIcon(icon);
    if (m_menu)
        m_menu->addAction(action);
    m_actions.append(action);
    m_callbacks.insert(action, std::move(callback));
}

void KSystemTrayIcon::retranslate(const QStringList& texts)
{
    // With three entries and two texts only the first two are retitled; with more texts than
    // entries the extras are ignored.
    const int count = qMin(m_actions.size(), texts.size());
    for (int i = 0; i < count; ++i)
        m_actions.at(i)->setText(tr(texts.at(i).toUtf8().constData()));
}

void KSystemTrayIcon::slotTriggered(QAction* action)
{
    // An action not made by addAction() has no callback and does nothing.
    const auto it = m_callbacks.constFind(action);
    if (it == m_callbacks.cend())
        return;
    // The callback may end the program or change the menu: take a copy first.
    const std::function<void(QString)> callback = it.value();
    callback(action->text());
    // A running flicker is not stopped here, so its next tick changes the icon again.
    trayIcon()->setIcon(m_normalIcon);
}

void KSystemTrayIcon::show()
{
    if (m_flickering)
        stopFlicker();
    trayIcon()->show();
}

void KSystemTrayIcon::hide()
{
    if (m_flickering)
        stopFlicker();
    trayIcon()->hide();
}

bool KSystemTrayIcon::isVisible() const
{
    return m_trayIcon && m_trayIcon->isVisible();
}

void KSystemTrayIcon::startFlicker(int interval)
{
    // A second start keeps the interval of the first.
    if (m_flickering)
        return;
    trayIcon()->show();
    m_flickering = true;
    m_flickerTimer->start(interval);
}

void KSystemTrayIcon::flickerTimeout()
{
    // From the starting state the first tick shows the normal icon and the second the logo, one of
    // each per interval after that.
    trayIcon()->setIcon(m_alternateNext ? QIcon(QStringLiteral("://logo.png")) : m_normalIcon);
    m_alternateNext = !m_alternateNext;
}

void KSystemTrayIcon::stopFlicker()
{
    if (!m_flickering)
        return;
    m_flickering = false;
    m_flickerTimer->stop();
    // False here means the last tick put up the logo; afterwards the flag is true, so the next
    // flicker begins on the logo.
    if (!m_alternateNext) {
        trayIcon()->setIcon(m_normalIcon);
        m_alternateNext = true;
    }
}
