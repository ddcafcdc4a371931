/*
 * Builds a simulated bus, plugs a keyboard of the asked model into it, starts the main window with
 * the log captured, and waits until the key page is ready. stop undoes this with the keyboard
 * dropped before the bus, and returns the QML faults the log caught.
 */
#include "KeyboardWindowFixture.h"

#include "LogCapture.h"
#include "SimBusFixture.h"
#include "WindowTestSupport.h"

#include "devices/SimulatedModels.h"
#include "hid/HWork.h"
#include "sim/keyboard/SimQuenbyKeyboard.h"
#include "TestWait.h"

#include <QQuickItem>
#include <QQuickWindow>
#include <QTest>

using namespace WindowTestSupport;

KeyboardWindowFixture::KeyboardWindowFixture() = default;

KeyboardWindowFixture::~KeyboardWindowFixture()
{
    // The log exists only once the keyboard was plugged and the models were set, so a fixture
    // whose plugging failed, or that was already stopped, is not stopped again.
    if (m_log)
        stop();
}

QQuickWindow* KeyboardWindowFixture::start(quint16 productId, bool onlyWhatItShows)
{
    m_bus = std::make_unique<SimBusFixture>();
    m_keyboard = std::make_unique<SimQuenbyKeyboard>(productId);
    if (!m_keyboard->plug(m_bus->bus()))
        return nullptr;
    useSimulatedModels({productId});
    m_log = std::make_unique<LogCapture>();
    m_window = startMainWindow();
    if (!m_window)
        return nullptr;
    // The key page with its keys, and the device's first reading and its profile's first writing done (the
    // busy indicator closes by its timer on a slow machine while that work still runs).
    const bool ready = QTest::qWaitFor(
        [this, onlyWhatItShows] {
            QQuickItem* page = onlyWhatItShows
                ? qobject_cast<QQuickItem*>(madeObject(m_window, QStringLiteral("pageKbSetting")))
                : findItem(m_window, QStringLiteral("pageKbSetting"));
            // All four must hold at once: the page visible, the loading dialog gone, no pending
            // HWork, and key14 present inside kbDevicePanel.
            return page && page->isVisible() && !isShown(m_window, QStringLiteral("HLoadDialog_new"))
                && HWork::pendingCount() == 0
                && findItem(findItem(page, QStringLiteral("kbDevicePanel")), QStringLiteral("key14"));
        },
        TestWait::kBoundMs);
    return ready ? m_window : nullptr;
}

QStringList KeyboardWindowFixture::stop()
{
    m_window = nullptr;
    QStringList found;
    if (m_log) {
        found = stopProgram(*m_log);
        m_log.reset();
    }
    // The keyboard goes before the bus it was plugged into.
    m_keyboard.reset();
    m_bus.reset();
    return found;
}

QStringList KeyboardWindowFixture::faults() const
{
    return m_log ? qmlFaults(*m_log) : QStringList();
}
