// Walks Corvane's main window as a user does, from inside the program: loaded with bench/stallhook.so
// (LD_PRELOAD="stallhook.so benchwalk.so", see bench/walk.sh), it finds each thing to click where the window
// draws it and clicks there through the X server (the XTEST extension), so that every press, key and pointer
// move reaches the program as a user's does. After each step it waits until the window has been idle for a
// second: no turn of the GUI thread of BENCH_IDLE_TURN_US microseconds or more (2000) in the stall hook's log
// for BENCH_IDLE_MS (1000), and then notes the step.
//
// BENCH_STEPS names the file the steps are written to, one line each, as the step ends:
//   step <name> <begin, us since the epoch> <end, us since the epoch> <ok|timeout|missing> <resident KB>
// where the end is the moment the window fell idle; the start step begins when the main window is first exposed
// (its map: the turns before it make the window, there is no frame yet to hold back). "done" ends the file. Which walk (BENCH_WALK):
//   user    the start, every page of the navigation (the personal centre too, with a log-in in the settings),
//           the device's own page again, the memory 10 s later (BENCH_RETURN_MS), the key dialog opened and
//           closed, on the macro page a new macro, a macro chosen, recorded and saved, and on the profile page the
//           current profile applied;
//   switch  a start with two devices (the picker asks which: BENCH_PICK, a product id), then the other device
//           (BENCH_OTHER) chosen from the picker, and the first again.
// Its own work (finding what to click, the X requests) is left out of the turns it runs in (stallhook_exclude).
//
// Build: c++ -O2 -shared -fPIC -o benchwalk.so benchwalk.cpp $(pkg-config --cflags --libs Qt5Quick xcb xcb-xtest)

#include <QCoreApplication>
#include <QDateTime>
#include <QFile>
#include <QGuiApplication>
#include <QPointer>
#include <QQmlContext>
#include <QQmlEngine>
#include <QQuickItem>
#include <QQuickWindow>
#include <QTimer>

#include <xcb/xcb.h>
#include <xcb/xtest.h>

#include <dlfcn.h>
#include <malloc.h>
#include <time.h>
#include <unistd.h>

#include <cstdio>
#include <functional>

namespace {

long long microseconds(clockid_t clock)
{
    timespec now;
    clock_gettime(clock, &now);
    return (long long)now.tv_sec * 1000000LL + now.tv_nsec / 1000;
}

long long wallNow()
{
    return microseconds(CLOCK_REALTIME);
}

int envInt(const char* name, int fallback)
{
    bool ok = false;
    const int value = qEnvironmentVariableIntValue(name, &ok);
    return ok ? value : fallback;
}

// The resident memory in KB: the whole, and the anonymous and file-backed parts of it (the pages of code, fonts and
// resources a page first used stay resident until the system needs them; nothing of the program holds them).
struct Resident {
    long total = -1;
    long anonymous = -1;
    long files = -1;
};

Resident residentKb()
{
    Resident resident;
    QFile status(QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly))
        return resident;
    const auto value = [](const QByteArray& line) {
        return line.mid(line.indexOf(':') + 1).trimmed().split(' ').value(0).toLong();
    };
    for (const QByteArray& line : status.readAll().split('\n')) {
        if (line.startsWith("VmRSS:"))
            resident.total = value(line);
        else if (line.startsWith("RssAnon:"))
            resident.anonymous = value(line);
        else if (line.startsWith("RssFile:"))
            resident.files = value(line);
    }
    return resident;
}

// Everything below a QML object, through the object tree and the visual tree together (a repeater's items have a
// visual parent only), depth first.
void collect(QObject* object, QList<QObject*>& out, QSet<QObject*>& seen)
{
    if (!object || seen.contains(object))
        return;
    seen.insert(object);
    out.append(object);
    if (auto* item = qobject_cast<QQuickItem*>(object)) {
        for (QQuickItem* child : item->childItems())
            collect(child, out, seen);
    }
    // A popup's items lie in the window's overlay, below its content item.
    if (object->inherits("QQuickPopup"))
        collect(object->property("contentItem").value<QQuickItem*>(), out, seen);
    for (QObject* child : object->children())
        collect(child, out, seen);
}

bool shown(QQuickItem* item)
{
    return item && item->isVisible() && item->width() > 0 && item->height() > 0 && item->opacity() > 0;
}

// Clicks and keys through the X server.
class XInput
{
public:
    XInput()
    {
        m_connection = xcb_connect(nullptr, nullptr);
        if (xcb_connection_has_error(m_connection))
            return;
        const xcb_setup_t* setup = xcb_get_setup(m_connection);
        m_root = xcb_setup_roots_iterator(setup).data->root;
        m_minKeycode = setup->min_keycode;
        const int count = setup->max_keycode - setup->min_keycode + 1;
        xcb_get_keyboard_mapping_reply_t* mapping = xcb_get_keyboard_mapping_reply(
            m_connection, xcb_get_keyboard_mapping(m_connection, setup->min_keycode, uint8_t(count)), nullptr);
        if (mapping) {
            const xcb_keysym_t* symbols = xcb_get_keyboard_mapping_keysyms(mapping);
            for (int code = 0; code < count; ++code)
                m_keysyms.append(symbols[code * mapping->keysyms_per_keycode]);
            free(mapping);
        }
    }
    ~XInput()
    {
        if (m_connection)
            xcb_disconnect(m_connection);
    }
    bool ok() const { return m_connection && !xcb_connection_has_error(m_connection); }

    void move(QPoint at)
    {
        xcb_test_fake_input(m_connection, XCB_MOTION_NOTIFY, 0, XCB_CURRENT_TIME, m_root, int16_t(at.x()),
                            int16_t(at.y()), 0);
        xcb_flush(m_connection);
    }
    void button(int number, bool down)
    {
        xcb_test_fake_input(m_connection, down ? XCB_BUTTON_PRESS : XCB_BUTTON_RELEASE, uint8_t(number),
                            XCB_CURRENT_TIME, XCB_NONE, 0, 0, 0);
        xcb_flush(m_connection);
    }
    // The key that types the keysym (a lower-case letter is its ASCII code); false when the keymap has none.
    bool key(xcb_keysym_t keysym, bool down)
    {
        const int index = m_keysyms.indexOf(keysym);
        if (index < 0)
            return false;
        xcb_test_fake_input(m_connection, down ? XCB_KEY_PRESS : XCB_KEY_RELEASE, uint8_t(m_minKeycode + index),
                            XCB_CURRENT_TIME, XCB_NONE, 0, 0, 0);
        xcb_flush(m_connection);
        return true;
    }

private:
    xcb_connection_t* m_connection = nullptr;
    xcb_window_t m_root = 0;
    int m_minKeycode = 8;
    QVector<xcb_keysym_t> m_keysyms;
};

using ExcludeFunction = void (*)(long long, long long);

// One step: what it does (true once done; retried each tick while false), when it counts as reached (waited for
// before the idle second), and its name in the results.
struct Step
{
    QString name;
    std::function<bool()> act;
    std::function<bool()> reached;
    // Steps that set up the next one are not written.
    bool measured = true;
};

class Walker : public QObject
{
public:
    Walker()
    {
        m_exclude = reinterpret_cast<ExcludeFunction>(dlsym(RTLD_DEFAULT, "stallhook_exclude"));
        m_idleTurnUs = envInt("BENCH_IDLE_TURN_US", 2000);
        m_idleMs = envInt("BENCH_IDLE_MS", 1000);
        m_stepTimeoutMs = envInt("BENCH_STEP_TIMEOUT_MS", 30000);
        m_returnMs = envInt("BENCH_RETURN_MS", 10000);
        m_out.setFileName(qEnvironmentVariable("BENCH_STEPS"));
        m_out.open(QIODevice::WriteOnly | QIODevice::Append | QIODevice::Unbuffered);
        m_stalls.setFileName(qEnvironmentVariable("STALL_LOG"));
        m_walk = qEnvironmentVariable("BENCH_WALK", QStringLiteral("user"));
        m_pick = qEnvironmentVariable("BENCH_PICK");
        m_other = qEnvironmentVariable("BENCH_OTHER");
        // The window exists once the event loop runs (the program shows it as it is loaded): its first exposure
        // begins the start's step.
        for (QWindow* candidate : QGuiApplication::topLevelWindows()) {
            if (qobject_cast<QQuickWindow*>(candidate))
                candidate->installEventFilter(this);
        }
        m_tick.setInterval(50);
        QObject::connect(&m_tick, &QTimer::timeout, this, [this] { tick(); });
        m_tick.start();
        m_lastActivity = wallNow();
    }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (event->type() == QEvent::Expose && m_exposed == 0 && static_cast<QWindow*>(watched)->isExposed())
            m_exposed = wallNow();
        return false;
    }

private:
    // --- what the window shows --------------------------------------------------------------------------
    QQuickWindow* window()
    {
        if (m_window)
            return m_window;
        for (QWindow* candidate : QGuiApplication::topLevelWindows()) {
            auto* quick = qobject_cast<QQuickWindow*>(candidate);
            if (quick && quick->isVisible() && quick->isExposed()) {
                m_window = quick;
                return quick;
            }
        }
        return nullptr;
    }
    QObject* global(const char* name)
    {
        QQuickWindow* shownWindow = window();
        QQmlEngine* engine = shownWindow ? qmlEngine(shownWindow) : nullptr;
        return engine ? engine->rootContext()->contextProperty(QLatin1String(name)).value<QObject*>() : nullptr;
    }
    QVariant globalProperty(const char* object, const char* property)
    {
        QObject* found = global(object);
        return found ? found->property(property) : QVariant();
    }
    bool online() { return globalProperty("g_deviceCtl", "online").toBool(); }
    bool keyboard() { return globalProperty("g_image", "deviceType").toInt() == 2; }

    // The first object below root (the window's content) along the path of object names, each below the one
    // before; with shownOnly, only items drawn.
    QQuickItem* find(const QStringList& path, bool shownOnly = true, QObject* root = nullptr)
    {
        QQuickWindow* shownWindow = window();
        if (!shownWindow)
            return nullptr;
        QObject* at = root ? root : shownWindow;
        for (int i = 0; i < path.size(); ++i) {
            QList<QObject*> below;
            QSet<QObject*> seen;
            collect(at, below, seen);
            QObject* next = nullptr;
            for (QObject* object : qAsConst(below)) {
                if (object == at || object->objectName() != path.at(i))
                    continue;
                auto* item = qobject_cast<QQuickItem*>(object);
                if (i + 1 == path.size() && shownOnly && !shown(item))
                    continue;
                next = object;
                break;
            }
            if (!next)
                return nullptr;
            at = next;
        }
        return qobject_cast<QQuickItem*>(at);
    }
    bool isShown(const QStringList& path) { return find(path) != nullptr; }

    // Whether a modal popup's grey layer lies over the item (one of the popup's own items lies above it): a click
    // there reaches the popup, not the item. The busy dialog that shows while the device is read or a profile is
    // applied is such a popup, and the GUI thread is idle under it while the device works.
    bool coveredByPopup(QQuickItem* item)
    {
        const QPointF centre = item->mapToScene(QPointF(item->width() / 2, item->height() / 2));
        QList<QObject*> all;
        QSet<QObject*> seen;
        collect(m_window, all, seen);
        for (QObject* object : qAsConst(all)) {
            auto* dimmer = qobject_cast<QQuickItem*>(object);
            if (!dimmer || dimmer->objectName() != QLatin1String("popupDimmer") || !shown(dimmer))
                continue;
            if (!dimmer->mapRectToScene(QRectF(0, 0, dimmer->width(), dimmer->height())).contains(centre))
                continue;
            // The target itself lies in the popup layer the grey layer belongs to.
            bool inLayer = false;
            for (QQuickItem* up = item; up && !inLayer; up = up->parentItem())
                inLayer = up == dimmer->parentItem();
            if (!inLayer)
                return true;
        }
        return false;
    }
    QObject* page(const char* name) { return find({QLatin1String(name)}, false); }
    bool pageShown(const char* name) { return isShown({QLatin1String(name)}); }

    QPoint centreOf(QQuickItem* item, qreal xShare = 0.5, qreal yShare = 0.5)
    {
        const QPointF inScene = item->mapToScene(QPointF(item->width() * xShare, item->height() * yShare));
        return m_window->mapToGlobal(inScene.toPoint());
    }

    // --- acting -----------------------------------------------------------------------------------------
    // A click on the item at the path, once it can take one (enabled, no busy dialog or question over it, as a user
    // waits for them): the pointer moves there, and the button goes down and up a few ticks later (as a hand does;
    // what the move shows, a hover picture or a tip, belongs to the step).
    std::function<bool()> clickOn(const QStringList& path, qreal xShare = 0.5, qreal yShare = 0.5)
    {
        auto phase = std::make_shared<int>(0);
        return [this, path, xShare, yShare, phase] {
            if (*phase == 0) {
                QQuickItem* item = find(path);
                if (!item || !item->isEnabled() || coveredByPopup(item))
                    return false;
                m_input.move(centreOf(item, xShare, yShare));
                *phase = 1;
                return false;
            }
            if ((*phase)++ < 3)
                return false;
            m_input.button(1, true);
            m_input.button(1, false);
            return true;
        };
    }
    // Keys typed one after the other, a tick apart (each a press and a release).
    std::function<bool()> typeKeys(const QByteArray& letters)
    {
        auto at = std::make_shared<int>(0);
        return [this, letters, at] {
            if (*at >= letters.size() * 2)
                return true;
            const bool down = *at % 2 == 0;
            m_input.key(xcb_keysym_t(letters.at(*at / 2)), down);
            ++*at;
            return *at >= letters.size() * 2;
        };
    }

    // --- the walks --------------------------------------------------------------------------------------
    void plan()
    {
        const bool isKeyboard = keyboard();
        const QString ownPage = isKeyboard ? QStringLiteral("3") : QStringLiteral("2");
        const char* ownPageObject = isKeyboard ? "pageKbSetting" : "page2";
        auto navigate = [this](const QString& entry) { return clickOn({QStringLiteral("navigationBar"), entry}); };
        auto pageObject = [](int entry, bool isKeyboard) -> QString {
            switch (entry) {
            case 1: return QStringLiteral("page1");
            case 2: return QStringLiteral("page2");
            case 3: return isKeyboard ? QStringLiteral("pageKbSetting") : QStringLiteral("pageParameter");
            case 4: return QStringLiteral("page4");
            case 5: return isKeyboard ? QStringLiteral("pageKbLight") : QStringLiteral("pageLight");
            case 7: return QStringLiteral("page7");
            case 8: return QStringLiteral("page8");
            case 9: return QStringLiteral("page9");
            }
            return QString();
        };

        if (m_walk == QLatin1String("switch")) {
            planSwitch();
            return;
        }
        // Every page of the navigation, the device's own last; then the memory once the window has let go of them.
        for (int entry = 1; entry <= 9; ++entry) {
            const QString number = QString::number(entry);
            if (number == ownPage || !isShown({QStringLiteral("navigationBar"), number}))
                continue;
            // BENCH_PAGES: the navigation entries visited (their numbers), to see what one page leaves.
            if (qEnvironmentVariableIsSet("BENCH_PAGES") && !qEnvironmentVariable("BENCH_PAGES").contains(number))
                continue;
            const QString object = pageObject(entry, isKeyboard);
            m_steps.append({QStringLiteral("page-") + object, navigate(number),
                            [this, object] { return isShown({object}); }});
        }
        m_steps.append({QStringLiteral("page-own"), navigate(ownPage),
                        [this, ownPageObject] { return pageShown(ownPageObject); }});
        // The memory once the pages left are let go: no step of its own in the turns.
        const long long returnMs = m_returnMs;
        auto waitedSince = std::make_shared<long long>(0);
        m_steps.append({QStringLiteral("memory-after-pages"),
                        [waitedSince] {
                            *waitedSince = wallNow();
                            return true;
                        },
                        [waitedSince, returnMs] { return wallNow() - *waitedSince >= returnMs * 1000; }});

        // The key dialog: the first click on a key (a mouse's button) opens it; its close button closes it.
        if (isKeyboard) {
            m_steps.append({QStringLiteral("key-dialog-open"), clickOn({QStringLiteral("kbDevicePanel"), keyOnPicture()}),
                            [this] { return isShown({QStringLiteral("keySettingDialog"), QStringLiteral("title")}); }});
            m_steps.append({QStringLiteral("key-dialog-close"),
                            clickOn({QStringLiteral("keySettingDialog"), QStringLiteral("closeButton")}),
                            [this] { return !isShown({QStringLiteral("keySettingDialog"), QStringLiteral("title")}); }});
        } else {
            m_steps.append({QStringLiteral("key-dialog-open"),
                            clickOn({QStringLiteral("msDevicePanel"), firstMouseKey()}),
                            [this] { return isShown({QStringLiteral("mouseKeySettingDialog"), QStringLiteral("title")}); }});
            m_steps.append({QStringLiteral("key-dialog-close"),
                            clickOn({QStringLiteral("mouseKeySettingDialog"), QStringLiteral("closeButton")}),
                            [this] {
                                return !isShown({QStringLiteral("mouseKeySettingDialog"), QStringLiteral("title")});
                            }});
        }

        // Macros: the page, a new macro, a macro chosen, recorded (three keys) and saved.
        m_steps.append({QStringLiteral("macro-page"), navigate(QStringLiteral("7")),
                        [this] { return pageShown("page7"); }});
        auto macroCount = std::make_shared<int>(0);
        m_steps.append({QStringLiteral("macro-new"),
                        [this, macroCount, click = clickOn({QStringLiteral("page7"), QStringLiteral("addMacro")})] {
                            if (*macroCount == 0)
                                *macroCount = macroEntries().size() + 1;
                            return click();
                        },
                        [this, macroCount] { return macroEntries().size() >= *macroCount; }});
        auto chosen = std::make_shared<QString>();
        m_steps.append({QStringLiteral("macro-choose"),
                        [this, chosen] {
                            if (chosen->isEmpty()) {
                                const QStringList entries = macroEntries();
                                if (entries.isEmpty())
                                    return false;
                                *chosen = entries.last();
                                m_pendingClick = clickOn({QStringLiteral("page7"), *chosen, QStringLiteral("entryArea")});
                            }
                            return m_pendingClick();
                        },
                        [this] {
                            QQuickItem* record = find({QStringLiteral("page7"), QStringLiteral("recordButton")});
                            return record && record->isEnabled();
                        }});
        m_steps.append({QStringLiteral("record-start"),
                        clickOn({QStringLiteral("page7"), QStringLiteral("recordButton")}),
                        [this] { return recording(); }});
        m_steps.append({QStringLiteral("record-keys"), typeKeys("asd"),
                        [this] { return recordedEvents() >= 6; }});
        m_steps.append({QStringLiteral("record-stop"),
                        clickOn({QStringLiteral("page7"), QStringLiteral("recordButton")}),
                        [this] { return !recording(); }});
        m_steps.append({QStringLiteral("macro-save"), clickOn({QStringLiteral("page7"), QStringLiteral("save")}),
                        [] { return true; }});

        // The profile page, and the current profile applied from its card: watched until the window is idle.
        m_steps.append({QStringLiteral("profile-page"), navigate(QStringLiteral("1")),
                        [this] { return pageShown("page1"); }});
        m_steps.append({QStringLiteral("profile-apply"),
                        [this] {
                            if (!m_pendingClick || m_pendingName != QLatin1String("apply")) {
                                QQuickItem* card = currentCard();
                                if (!card)
                                    return false;
                                m_pendingName = QStringLiteral("apply");
                                m_pendingClick = clickOn({QStringLiteral("page1"), card->objectName(),
                                                          QStringLiteral("cardArea")});
                            }
                            return m_pendingClick();
                        },
                        [] { return true; }});
        m_steps.append({QStringLiteral("page-own-again"), navigate(ownPage),
                        [this, ownPageObject] { return pageShown(ownPageObject); }});
    }

    void planSwitch()
    {
        const QString first = QStringLiteral("equipment_") + m_pick;
        const QString other = QStringLiteral("equipment_") + m_other;
        auto ownPageShown = [this] {
            return online() && (pageShown(keyboard() ? "pageKbSetting" : "page2"));
        };
        m_steps.append({QStringLiteral("pick-first"), clickOn({QStringLiteral("selectEquipment"), first}),
                        ownPageShown});
        for (const QString& to : {other, first}) {
            const QString name = to == other ? QStringLiteral("switch-to-other") : QStringLiteral("switch-back");
            m_steps.append({name + QStringLiteral("-picker"), clickOn({QStringLiteral("changeEquipment")}),
                            [this, to] { return isShown({QStringLiteral("selectEquipment"), to}); }});
            m_steps.append({name, clickOn({QStringLiteral("selectEquipment"), to}),
                            [this, ownPageShown] {
                                return !isShown({QStringLiteral("selectEquipment")}) && ownPageShown();
                            }});
        }
    }

    QString keyOnPicture()
    {
        // A letter key of the keyboard's main block: the first key with a one-letter legend.
        QQuickItem* panel = find({QStringLiteral("kbDevicePanel")});
        QList<QObject*> below;
        QSet<QObject*> seen;
        collect(panel, below, seen);
        for (QObject* object : qAsConst(below)) {
            auto* item = qobject_cast<QQuickItem*>(object);
            if (!object->objectName().startsWith(QLatin1String("key")) || !shown(item))
                continue;
            QQuickItem* legend = find({QStringLiteral("legend")}, true, item);
            const QString name = legend ? legend->property("text").toString() : QString();
            if (name.size() == 1 && name.at(0).isLetter())
                return object->objectName();
        }
        return QStringLiteral("key4");
    }
    QString firstMouseKey()
    {
        // The labels of the buttons (a repeater's items lie beside it, below the panel).
        QQuickItem* buttons = find({QStringLiteral("msDevicePanel")});
        QList<QObject*> below;
        QSet<QObject*> seen;
        collect(buttons, below, seen);
        for (QObject* object : qAsConst(below)) {
            if (object->objectName().startsWith(QLatin1String("key")) && shown(qobject_cast<QQuickItem*>(object)))
                return object->objectName();
        }
        return QStringLiteral("key1");
    }
    QStringList macroEntries()
    {
        QQuickItem* list = find({QStringLiteral("page7"), QStringLiteral("macroList")});
        QStringList names;
        QList<QObject*> below;
        QSet<QObject*> seen;
        collect(list, below, seen);
        for (QObject* object : qAsConst(below)) {
            if (object->objectName().startsWith(QLatin1String("macro_"))
                && shown(qobject_cast<QQuickItem*>(object)) && !names.contains(object->objectName()))
                names.append(object->objectName());
        }
        return names;
    }
    bool recording()
    {
        QQuickItem* editor = find({QStringLiteral("page7"), QStringLiteral("macroEditor")}, false);
        return editor && editor->property("mRecoding").toBool();
    }
    int recordedEvents()
    {
        QQuickItem* list = find({QStringLiteral("page7"), QStringLiteral("eventList")}, false);
        return list ? list->property("count").toInt() : 0;
    }
    QQuickItem* currentCard()
    {
        QQuickItem* grid = find({QStringLiteral("page1"), QStringLiteral("configGrid")});
        QList<QObject*> below;
        QSet<QObject*> seen;
        collect(grid, below, seen);
        for (QObject* object : qAsConst(below)) {
            auto* item = qobject_cast<QQuickItem*>(object);
            if (object->objectName().startsWith(QLatin1String("card_")) && shown(item)
                && item->property("mIsCurrent").toBool())
                return item;
        }
        return nullptr;
    }

    // --- the turns --------------------------------------------------------------------------------------
    // Reads the turns the hook logged since the last look: any of at least the idle threshold is activity.
    void readStalls()
    {
        if (!m_stalls.isOpen() && !m_stalls.open(QIODevice::ReadOnly))
            return;
        m_stallText += m_stalls.readAll();
        int end;
        while ((end = m_stallText.indexOf('\n')) >= 0) {
            const QList<QByteArray> fields = m_stallText.left(end).split(' ');
            m_stallText.remove(0, end + 1);
            const long long begin = fields.value(0).toLongLong();
            const long long length = fields.value(1).toLongLong();
            if (length >= m_idleTurnUs)
                m_lastActivity = qMax(m_lastActivity, begin + length);
        }
    }

    // BENCH_DUMP names a file that gets, after each step, the window's named objects (indented by depth, with their
    // visibility, place and size): what a walk can click.
    void dump(const QString& after)
    {
        const QString path = qEnvironmentVariable("BENCH_DUMP");
        if (path.isEmpty() || !window())
            return;
        QFile file(path);
        if (!file.open(QIODevice::WriteOnly | QIODevice::Append))
            return;
        file.write(QStringLiteral("after %1:\n").arg(after).toUtf8());
        std::function<void(QObject*, int, QSet<QObject*>&)> walk = [&](QObject* object, int depth,
                                                                     QSet<QObject*>& seen) {
            if (!object || seen.contains(object))
                return;
            seen.insert(object);
            auto* item = qobject_cast<QQuickItem*>(object);
            if (!object->objectName().isEmpty()) {
                QString line = QString(depth, QLatin1Char(' ')) + object->objectName() + QLatin1Char(' ')
                    + QLatin1String(object->metaObject()->className());
                if (item) {
                    const QPointF at = item->mapToScene(QPointF(0, 0));
                    line += QStringLiteral(" %1 %2,%3 %4x%5").arg(shown(item) ? QStringLiteral("shown") : QStringLiteral("hidden"))
                                .arg(at.x()).arg(at.y()).arg(item->width()).arg(item->height());
                }
                file.write(line.toUtf8() + '\n');
                ++depth;
            }
            if (item) {
                for (QQuickItem* child : item->childItems())
                    walk(child, depth, seen);
            }
            if (object->inherits("QQuickPopup"))
                walk(object->property("contentItem").value<QQuickItem*>(), depth, seen);
            for (QObject* child : object->children())
                walk(child, depth, seen);
        };
        QSet<QObject*> seen;
        walk(m_window, 0, seen);
    }

    void write(const QString& name, long long begin, long long end, const char* status)
    {
        const Resident resident = residentKb();
        const QByteArray line = QStringLiteral("step %1 %2 %3 %4 %5 %6 %7\n")
                                    .arg(name)
                                    .arg(begin)
                                    .arg(end)
                                    .arg(QLatin1String(status))
                                    .arg(resident.total)
                                    .arg(resident.anonymous)
                                    .arg(resident.files)
                                    .toUtf8();
        m_out.write(line);
        dump(name);
        keepMaps(name);
    }

    // BENCH_MAPS names a folder that gets, after each step, the process's mappings with what each holds resident
    // ("<step>.smaps") and the allocator's account of its arenas ("<step>.malloc"): where memory a step left went.
    void keepMaps(const QString& step)
    {
        const QString folder = qEnvironmentVariable("BENCH_MAPS");
        if (folder.isEmpty())
            return;
        QFile maps(QStringLiteral("/proc/self/smaps"));
        QFile copy(folder + QLatin1Char('/') + step + QStringLiteral(".smaps"));
        if (maps.open(QIODevice::ReadOnly) && copy.open(QIODevice::WriteOnly))
            copy.write(maps.readAll());
        if (FILE* out = std::fopen(QFile::encodeName(folder + QLatin1Char('/') + step + QStringLiteral(".malloc")), "w")) {
            malloc_info(0, out);
            std::fclose(out);
        }
    }

    void finish()
    {
        m_out.write("done\n");
        m_out.close();
        m_tick.stop();
    }

    void tick()
    {
        const long long wallBefore = microseconds(CLOCK_MONOTONIC);
        const long long cpuBefore = microseconds(CLOCK_THREAD_CPUTIME_ID);
        step();
        if (m_exclude)
            m_exclude(microseconds(CLOCK_MONOTONIC) - wallBefore, microseconds(CLOCK_THREAD_CPUTIME_ID) - cpuBefore);
    }

    void step()
    {
        readStalls();
        const long long now = wallNow();
        // Idle since the last turn of work, and since the step began (its click may not have been handled yet).
        const bool idle = now - qMax(m_lastActivity, m_stepBegin) >= m_idleMs * 1000LL;
        switch (m_phase) {
        case Phase::Start: {
            // The start: the window shown with the device's own page (or the picker of a start with two devices).
            if (m_startBegin == 0)
                m_startBegin = m_exposed;
            const bool ready = window()
                && (m_walk == QLatin1String("switch") ? isShown({QStringLiteral("selectEquipment"),
                                                               QStringLiteral("equipment_") + m_pick})
                                                      : online() && pageShown(keyboard() ? "pageKbSetting" : "page2"));
            if (ready && idle) {
                write(m_walk == QLatin1String("switch") ? QStringLiteral("start-two-devices") : QStringLiteral("start"),
                      m_startBegin, m_lastActivity, "ok");
                plan();
                m_phase = Phase::Act;
                m_stepBegin = now;
            } else if (now - m_tickStarted > 60000000LL) {
                write(QStringLiteral("start"), m_startBegin ? m_startBegin : m_tickStarted, now, "timeout");
                finish();
                m_phase = Phase::Done;
            }
            return;
        }
        case Phase::Act: {
            if (m_current >= m_steps.size()) {
                finish();
                m_phase = Phase::Done;
                return;
            }
            Step& current = m_steps[m_current];
            if (m_actStarted == 0)
                m_actStarted = now;
            if (!current.act()) {
                if (now - m_actStarted > m_stepTimeoutMs * 1000LL) {
                    write(current.name, m_actStarted, now, "missing");
                    next();
                }
                return;
            }
            m_stepBegin = m_actStarted;
            m_phase = Phase::Settle;
            return;
        }
        case Phase::Settle: {
            Step& current = m_steps[m_current];
            const bool reached = current.reached();
            if (reached && idle) {
                if (current.measured)
                    write(current.name, m_stepBegin, qMax(m_stepBegin, m_lastActivity), "ok");
                next();
            } else if (now - m_stepBegin > m_stepTimeoutMs * 1000LL) {
                write(current.name, m_stepBegin, now, reached ? "busy" : "timeout");
                next();
            }
            return;
        }
        case Phase::Done:
            return;
        }
    }

    void next()
    {
        ++m_current;
        m_actStarted = 0;
        m_pendingClick = nullptr;
        m_pendingName.clear();
        m_phase = Phase::Act;
    }

    enum class Phase { Start, Act, Settle, Done };

    XInput m_input;
    QTimer m_tick;
    QFile m_out;
    QFile m_stalls;
    QByteArray m_stallText;
    QPointer<QQuickWindow> m_window;
    ExcludeFunction m_exclude = nullptr;
    QString m_walk;
    QString m_pick;
    QString m_other;
    int m_idleTurnUs = 2000;
    int m_idleMs = 1000;
    int m_stepTimeoutMs = 30000;
    int m_returnMs = 10000;
    QList<Step> m_steps;
    int m_current = 0;
    Phase m_phase = Phase::Start;
    long long m_startBegin = 0;
    long long m_exposed = 0;
    long long m_tickStarted = wallNow();
    long long m_stepBegin = 0;
    long long m_actStarted = 0;
    long long m_lastActivity = 0;
    std::function<bool()> m_pendingClick;
    QString m_pendingName;
};

void startWalker()
{
    if (qEnvironmentVariableIsEmpty("BENCH_STEPS"))
        return;
    // Made once the application's event loop runs (a timer of the GUI thread), its making left out of that turn.
    QTimer::singleShot(0, QCoreApplication::instance(), [] {
        const long long wallBefore = microseconds(CLOCK_MONOTONIC);
        const long long cpuBefore = microseconds(CLOCK_THREAD_CPUTIME_ID);
        new Walker;
        if (auto exclude = reinterpret_cast<ExcludeFunction>(dlsym(RTLD_DEFAULT, "stallhook_exclude")))
            exclude(microseconds(CLOCK_MONOTONIC) - wallBefore, microseconds(CLOCK_THREAD_CPUTIME_ID) - cpuBefore);
    });
}

} // namespace

Q_COREAPP_STARTUP_FUNCTION(startWalker)
