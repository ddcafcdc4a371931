#pragma once

// What every mouse class shares about threads: one operation at a time per mouse, operations that read the
// user interface from a copy instead of the models, and model changes that reach the GUI thread only after
// the device write they report has succeeded.
//
//   MouseSession m_session{this};               // a member of the mouse; `this` lives on the GUI thread
//
//   bool Mouse::setDpiList(const QVector<int>& values)
//   {
//       MouseOperation op(m_session);           // waits on a pool thread, only tries on the GUI thread
//       if (!op.isHeld())
//           return false;                        // the GUI thread found the mouse busy
//       const QVector<bool> enable = op.ui().dpiEnable;
//       ... write ...
//       MouseModelChange shown;
//       ... shown.dpiStages ...                  // what the window's models are to show once written
//       op.onSuccess(shown);
//       return op.finish(written);               // the changes go to the GUI thread only when written
//   }
//
// Ownership and threads:
// - The session belongs to its mouse and lives as long as it. The owner QObject must live on the GUI thread:
//   changes are posted to it and dropped when it has been deleted in the meantime.
// - The operation lock is recursive, so a whole-profile apply takes it once and calls the mouse's own
//   setters inside it. A pool thread waits for it; the GUI thread never does (tryLock), so a GUI-thread call
//   on a busy mouse fails at once instead of freezing the interface. Opening takes it the same way.
// - The UI state is copied from the window's models on the GUI thread (refreshUiState, and whenever a followed
//   model announces a change); an operation copies it once when it starts. No pool thread touches a model. The
//   keys are copied again at once when the key list or one of its items announces a change, and after an
//   operation's changes have run, since those set the items' codes without announcing them.
// - The mice never name the window's models: the window installs a MouseWindow, which copies what its models
//   show into a MouseUiState, tells the session when they change, and applies the MouseModelChange values the
//   mice hand back after a write. Without one (tests of the devices alone) the state stays as set and the
//   changes go nowhere.
// - The shared transaction mutex is a different lock: it is held per exchange by each family's transport and
//   may be taken inside an operation, never the other way round.

#include <QList>
#include <QMap>
#include <QPair>
#include <QStringList>
#include <QMetaObject>
#include <QMutex>
#include <QObject>
#include <QPointer>
#include <QRecursiveMutex>
#include <QString>
#include <QTimer>
#include <QVariantMap>
#include <QVector>

#include <atomic>
#include <functional>

class HWork;

// One key of the key editor as mouse operations read it: the key, its function and its four code bytes.
struct MouseKeyState {
    int key = 0;
    int type = 0;
    int value1 = 0;
    int value2 = 0;
    int value3 = 0;
    int value4 = 0;
};

// The user interface as mouse operations read it. Values only: a pool thread never reads a model's object, which
// the GUI thread may change or delete meanwhile.
struct MouseUiState {
    QVector<MouseKeyState> keys;   // the key model's items (KKeyModel::keyList), in its order
    QVector<bool> dpiEnable;       // the DPI model's stage switches (KDpiModel::enable)
    QVector<QVariantMap> lightZones; // properties of the light items: [0] the main zone, [1] the wheel
    QString deviceName;            // "deviceName" of the mouse's layout document
    QString profileName;           // file name of the current profile; empty when none is chosen
};

// What a key editor's item becomes after a write: its function (set and announced when setType) and the four
// code bytes the mouse now holds.
struct MouseKeyChange {
    int key = 0;
    int type = 0;
    bool setType = false;
    quint8 code[4] = {0, 0, 0, 0};
};

// What the window's models are to show after a mouse's write succeeded, handed back as values; the window applies
// the parts in the order they are listed here.
struct MouseModelChange {
    // One light zone's item: [0] the main zone, [1] the wheel. Only the effect, or the effect with its speed,
    // brightness and colour.
    struct Zone {
        int zone = 0;
        bool effectOnly = false;
        int effect = 0;
        int speed = 0;
        int brightness = 0;
        QString colour;

        static Zone full(int zone, int effect, int speed, int brightness, const QString& colour)
        {
            return {zone, false, effect, speed, brightness, colour};
        }
        static Zone effectOf(int zone, int effect) { return {zone, true, effect, 0, 0, QString()}; }
    };

    QList<MouseKeyChange> keys;          // the key editor's items
    QMap<int, int> dpiStages;            // stage -> value, shown without a write of its own
    bool setReport = false;              // the report rate shown becomes report
    int report = 0;
    bool setDpiList = false;             // the stages' switches and values shown become these
    QVector<bool> dpiEnable;
    QVector<int> dpiValues;
    QList<Zone> zones;
    QStringList macroNames;              // macros the key editor lists from now on
    int oledMode = -1;                   // the picture mode shown; -1 leaves it
    QList<QPair<int, int>> savedSections; // (section, key) of the device's state that go into the current profile

    void showReport(int value)
    {
        setReport = true;
        report = value;
    }
    void showDpiList(const QVector<bool>& enable, const QVector<int>& values)
    {
        setDpiList = true;
        dpiEnable = enable;
        dpiValues = values;
    }
};

class MouseSession;

// The window's side of the mice: what its models show and how they take what a mouse hands back. Installed by the
// window (and by test services that hand out models) for its lifetime.
//
// Threads: GUI thread only.
class MouseWindow
{
public:
    // What reached a session's copy is out of date: the keys (KeyItems), the key list with its items (KeyList),
    // everything at once (All) or everything, once a burst of changes is over (Later).
    enum class Stale { KeyItems, KeyList, All, Later };
    struct Follows {
        QList<QMetaObject::Connection> connections;
        bool keys = false;  // the key list is followed
    };

    virtual ~MouseWindow() = default;
    // state with what the models show: the keys, the DPI switches, the light zones and the profile's name; what
    // no model shows stays as it is.
    virtual void read(MouseUiState* state) const = 0;
    // The keys only.
    virtual QVector<MouseKeyState> readKeys() const = 0;
    // Calls stale on context's thread whenever a model announces a change of what read() copies; the key items
    // are followed apart (followKeyItems), since the list replaces them.
    virtual Follows followModels(QObject* context, std::function<void(Stale)> stale) const = 0;
    virtual QList<QMetaObject::Connection> followKeyItems(QObject* context, std::function<void()> stale) const = 0;
    // Shows change in the models.
    virtual void apply(const MouseModelChange& change) const = 0;

    // The installed window; null when none is.
    static MouseWindow* installed();
    // Installs window (null takes it away) and returns the one installed before; the caller keeps ownership.
    static MouseWindow* install(MouseWindow* window);
};

class MouseSession
{
public:
    explicit MouseSession(QObject* owner);
    ~MouseSession();
    MouseSession(const MouseSession&) = delete;
    MouseSession& operator=(const MouseSession&) = delete;

    // Any thread: the last copy of the user interface.
    MouseUiState uiState() const;
    // GUI thread: replaces the copy (tests, and callers that hold better data).
    void setUiState(const MouseUiState& state);
    // GUI thread: copies the window's models (MouseWindow) into the state; the device name stays as set.
    void refreshUiState();
    void setDeviceName(const QString& name);
    // GUI thread: refreshes the copy whenever the key, DPI or light model announces a change. Once is enough;
    // later calls follow models created since.
    void followModels();
    // Any thread: once the changes posted before have run on the GUI thread, copies the key model's items again
    // (only while the models are followed).
    void refreshKeysAfterChanges();

    QRecursiveMutex* operationLock() { return &m_operationLock; }
    QObject* owner() const { return m_owner; }

    // Runs change on the owner's (GUI) thread: at once when called there, else queued; dropped when the owner
    // is gone by then, or is a device that has been retired (no longer the one the models show).
    void post(std::function<void()> change) const;

    // GUI thread: runs task on the pool through work and keeps the GUI thread's events flowing until it is done,
    // at most timeoutMs; the owner may be deleted meanwhile. False when the task failed, timed out or the owner
    // is gone.
    bool runAndWait(HWork& work, std::function<bool()> task, int timeoutMs);

    // The change of the key editor's items after a write, for the GUI thread.
    static std::function<void()> keyItemsTask(const QList<MouseKeyChange>& changes);
    // change shown by the installed window, for the GUI thread.
    static std::function<void()> showTask(const MouseModelChange& change);

private:
    void refreshKeys();
    void followKeyItems();

    QPointer<QObject> m_owner;
    QRecursiveMutex m_operationLock;
    mutable QMutex m_stateLock;
    MouseUiState m_state;
    QList<QMetaObject::Connection> m_follows;
    QList<QMetaObject::Connection> m_keyItemFollows;
    std::atomic<bool> m_followsKeys{false};  // set on the GUI thread, read by operations ending on the pool
    QTimer m_refreshTimer;  // on the GUI thread, like the models it follows
};

// One operation of a mouse: holds the session's operation lock from construction to destruction, carries the
// UI state copied at its start, and collects the model changes to hand over when it succeeds.
class MouseOperation
{
public:
    explicit MouseOperation(MouseSession& session);
    ~MouseOperation();
    MouseOperation(const MouseOperation&) = delete;
    MouseOperation& operator=(const MouseOperation&) = delete;

    // False only on the GUI thread when another operation holds the mouse.
    bool isHeld() const { return m_held; }
    const MouseUiState& ui() const { return m_ui; }

    // A model change to make on the GUI thread once the operation has succeeded.
    void onSuccess(std::function<void()> change);
    // What the window is to show once the operation has succeeded.
    void onSuccess(const MouseModelChange& change) { onSuccess(MouseSession::showTask(change)); }
    // Ends the operation's device work: with ok the collected changes go to the GUI thread, in order; without,
    // they are dropped. Returns ok.
    bool finish(bool ok);

private:
    MouseSession& m_session;
    bool m_held = false;
    MouseUiState m_ui;
    QList<std::function<void()>> m_changes;
};
