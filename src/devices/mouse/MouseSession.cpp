/*
 * Keeps a mutex-guarded copy of the mouse UI state, taken from the installed MouseWindow.
 * followModels keeps that copy current: each model change either copies the keys at once,
 * re-follows the key items, copies everything, or restarts a zero-interval single-shot timer.
 * MouseOperation holds the session's operation lock for its lifetime and snapshots the state. It
 * collects changes through onSuccess and, only on success, posts them to the owner's thread, where
 * they are dropped if the owner device was removed. runAndWait runs a task on HWork and spins a
 * local event loop until the task's callback or the deadline.
 */
#include "devices/mouse/MouseSession.h"

#include "hid/HWork.h"
#include "hid/KBaseDevice.h"

#include "common/LoopDeadline.h"

#include <QCoreApplication>
#include <QDebug>
#include <QEventLoop>
#include <QMutexLocker>
#include <QThread>
#include <QTimer>

#include <memory>

namespace {

// With no application object, every thread counts as the GUI thread.
bool onGuiThread()
{
    const QCoreApplication* app = QCoreApplication::instance();
    return !app || QThread::currentThread() == app->thread();
}

void disconnectAll(QList<QMetaObject::Connection>& connections)
{
    for (const QMetaObject::Connection& connection : qAsConst(connections))
        QObject::disconnect(connection);
    connections.clear();
}

// The one installed window lives in a function-local static. install returns the previous window
// so a caller can put it back.
MouseWindow*& installedWindow()
{
    static MouseWindow* window = nullptr;
    return window;
}

} // namespace

MouseWindow* MouseWindow::installed()
{
    return installedWindow();
}

MouseWindow* MouseWindow::install(MouseWindow* window)
{
    MouseWindow* before = installedWindow();
    installedWindow() = window;
    return before;
}

MouseSession::MouseSession(QObject* owner)
    : m_owner(owner)
{
    // Single-shot with a zero interval: several start calls before the event loop runs collapse
    // into one refreshUiState.
    m_refreshTimer.setSingleShot(true);
    m_refreshTimer.setInterval(0);
    QObject::connect(&m_refreshTimer, &QTimer::timeout, [this] { refreshUiState(); });
}

// Dropping the connections keeps the window's models from calling lambdas that capture this after
// the session is gone.
MouseSession::~MouseSession()
{
    disconnectAll(m_follows);
    disconnectAll(m_keyItemFollows);
}

MouseUiState MouseSession::uiState() const
{
    QMutexLocker lock(&m_stateLock);
    return m_state;
}

void MouseSession::setUiState(const MouseUiState& state)
{
    QMutexLocker lock(&m_stateLock);
    m_state = state;
}

void MouseSession::setDeviceName(const QString& name)
{
    QMutexLocker lock(&m_stateLock);
    m_state.deviceName = name;
}

// Copies the state, lets the window fill it without m_stateLock held, then stores it back. A
// setUiState call in between is overwritten.
void MouseSession::refreshUiState()
{
    const MouseWindow* window = MouseWindow::installed();
    if (!window)
        return;
    MouseUiState state = uiState();
    window->read(&state);
    setUiState(state);
}

void MouseSession::refreshKeys()
{
    const MouseWindow* window = MouseWindow::installed();
    if (!window)
        return;
    // The keys are read before the lock is taken, so the window is never read while m_stateLock is
    // held.
    const QVector<MouseKeyState> keys = window->readKeys();
    QMutexLocker lock(&m_stateLock);
    m_state.keys = keys;
}

void MouseSession::followKeyItems()
{
    // Earlier key-item connections go first, so a re-follow does not refresh twice for one change.
    disconnectAll(m_keyItemFollows);
    if (const MouseWindow* window = MouseWindow::installed())
        m_keyItemFollows = window->followKeyItems(&m_refreshTimer, [this] { refreshKeys(); });
}

void MouseSession::refreshKeysAfterChanges()
{
    if (!m_followsKeys)
        return;
    if (onGuiThread()) {
        refreshKeys();
        return;
    }
    // Queued behind the changes posted before it, on the same thread; dropped with the session.
    QMetaObject::invokeMethod(&m_refreshTimer, [this] { refreshKeys(); }, Qt::QueuedConnection);
}

void MouseSession::followModels()
{
    // Both sets are dropped, because the key-item connections belong to the models being
    // re-followed.
    disconnectAll(m_follows);
    disconnectAll(m_keyItemFollows);
    const MouseWindow* window = MouseWindow::installed();
    if (!m_owner || !window)
        return;
    // A pool thread reads the keys right after the GUI thread changed them (a key set, then the next one checked)
    // and a stage switch is written right after the switches change: those are copied at once. Any other change
    // restarts one zero-time timer, so that a burst of changes costs one copy.
    MouseWindow::Follows follows = window->followModels(&m_refreshTimer, [this](MouseWindow::Stale stale) {
        switch (stale) {
        case MouseWindow::Stale::KeyItems:
            refreshKeys();
            break;
        case MouseWindow::Stale::KeyList:
            followKeyItems();
            refreshKeys();
            break;
        case MouseWindow::Stale::All:
            refreshUiState();
            break;
        case MouseWindow::Stale::Later:
            m_refreshTimer.start();
            break;
        }
    });
    m_follows = follows.connections;
    if (follows.keys) {
        m_followsKeys = true;
        followKeyItems();
    }
    // One full copy after connecting, so the state matches the window from here on.
    refreshUiState();
}

void MouseSession::post(std::function<void()> change) const
{
    if (!m_owner)
        return;
    // The models show the current device: a mouse retired meanwhile (unplugged, or left for another device while
    // its write was under way) keeps what it took, and the page and profile of the device shown stay as they are.
    const QPointer<QObject> owner = m_owner;
    auto guarded = [owner, change = std::move(change)] {
        const auto* device = qobject_cast<const KBaseDevice*>(owner.data());
        if (device && device->isRemoved()) {
            qDebug() << "[Info] mouse: the changes of a device no longer shown are dropped";
            return;
        }
        change();
    };
    // On the owner's thread the change runs at once; otherwise it is queued to the owner.
    if (QThread::currentThread() == m_owner->thread()) {
        guarded();
        return;
    }
    QMetaObject::invokeMethod(m_owner.data(), std::move(guarded), Qt::QueuedConnection);
}

bool MouseSession::runAndWait(HWork& work, std::function<bool()> task, int timeoutMs)
{
    struct Outcome {
        bool done = false;
        bool ok = false;
    };
    // The outcome is shared because the callback may run after this function returned on timeout.
    // The QPointer turns null with the loop, so a late callback quits nothing.
    auto outcome = std::make_shared<Outcome>();
    QEventLoop loop;
    QPointer<QEventLoop> guard(&loop);
    const QPointer<QObject> owner = m_owner;
    work.run(std::move(task), [outcome, guard](bool ok) {
        outcome->done = true;
        outcome->ok = ok;
        if (guard)
            guard->quit();
    });
    // The callback may already have run inside run, and then no loop is needed.
    if (!outcome->done) {
        execWithDeadline(loop, timeoutMs);
    }
    // False on timeout, on task failure, or when the owner was deleted while waiting.
    return owner && outcome->done && outcome->ok;
}

std::function<void()> MouseSession::keyItemsTask(const QList<MouseKeyChange>& changes)
{
    MouseModelChange change;
    change.keys = changes;
    return showTask(change);
}

std::function<void()> MouseSession::showTask(const MouseModelChange& change)
{
    return [change] {
        if (const MouseWindow* window = MouseWindow::installed())
            window->apply(change);
    };
}

MouseOperation::MouseOperation(MouseSession& session)
    : m_session(session)
{
    // The GUI thread never blocks here: if another operation holds the lock, m_held stays false
    // and no state is copied.
    if (onGuiThread())
        m_held = session.operationLock()->try_lock();
    else {
        session.operationLock()->lock();
        m_held = true;
    }
    if (m_held)
        m_ui = session.uiState();
}

MouseOperation::~MouseOperation()
{
    if (m_held)
        m_session.operationLock()->unlock();
}

void MouseOperation::onSuccess(std::function<void()> change)
{
    m_changes.append(std::move(change));
}

bool MouseOperation::finish(bool ok)
{
    // The list is emptied whatever ok is, so the changes of a failed operation are discarded.
    const QList<std::function<void()>> changes = std::move(m_changes);
    m_changes.clear();
    if (ok && !changes.isEmpty()) {
        for (const std::function<void()>& change : changes)
            m_session.post(change);
        // Runs after the posts, so a refresh on the GUI thread reads the keys after the changes
        // applied inline.
        m_session.refreshKeysAfterChanges();
    }
    return ok;
}
