#pragma once

// What the tests of the feature-report mice and the supplier image mouse share: their emulators, the models
// the mouse is handed, its making and opening on a fresh simulated bus, and the key editor's items. Sleeps are
// recorded, not slept; the emulators decode what they receive.

#include "MouseFamilyFixture.h"

#include "common/DeviceIds.h"
#include "devices/mouse/featurereport/DunmorKeyCodec.h"
#include "devices/mouse/featurereport/DunmorMacro.h"
#include "devices/mouse/featurereport/HDeviceKinloch.h"
#include "devices/mouse/featurereport/HDeviceKinloch_Hollis.h"
#include "devices/mouse/featurereport/KDeviceDunmor.h"
#include "hid/DeviceFactory.h"
#include "hid/HDeviceManager.h"
#include "models/device/KDpiModel.h"
#include "models/keys/KKeyModelItem.h"
#include "platform/sys/PlatformTime.h"
#include "sim/SimulationSetup.h"
#include "sim/mouse/featurereport/SimFeatureReportMouse.h"
#include "sim/mouse/featurereport/SimSupplierImageMouse.h"
#include "TestWait.h"

#include <QtTest>

#include <functional>
#include <memory>

namespace FeatureReportMouseTesting {

using Sim = SimFeatureReportMouse;
using Event = SimFeatureReportMouse::Event;

constexpr int kKeys[] = {0, 1, 2, 3, 4, 11, 12, 13};

inline KMacroItem key(int usage, bool up) { return KMacroItem(KMacroItem::KeyboardKey, usage, 0, up, QStringLiteral("K%1").arg(usage)); }
inline KMacroItem button(int n, bool up) { return KMacroItem(KMacroItem::MouseButton, n, 0, up, QStringLiteral("B%1").arg(n)); }
inline KMacroItem delay(int ms) { return KMacroItem(KMacroItem::Delay, ms, 0, false, QString()); }
inline KMacroItem wheel(int vertical, int horizontal) { return KMacroItem(KMacroItem::Pointer, vertical, horizontal, false, QString()); }

inline Event simKey(int usage, bool up) { Event e; e.kind = Event::Key; e.up = up; e.value1 = usage; return e; }
inline Event simDelay(int ms) { Event e; e.kind = Event::Delay; e.value1 = ms; return e; }

inline QByteArray hex(const char* text) { return QByteArray::fromHex(text); }

inline QByteArray command(const char* text)
{
    QByteArray c = hex(text);
    c.append(QByteArray(8 - c.size(), '\0'));
    return c;
}

// n key events (a press and a release per key), two bytes each in the buffer.
inline QVector<KMacroItem> keyEvents(int n)
{
    QVector<KMacroItem> items;
    for (int i = 0; i < n; ++i)
        items << key(4 + (i / 2) % 20, i % 2 == 1);
    return items;
}


// A feature-report mouse (or the supplier image mouse) of the registry's factory over its emulator.
class FeatureReportMouseFixture
{
protected:
    // The test's init() and cleanup().
    void setUp();
    void tearDown();
    KDeviceDunmor* open(quint16 pid);
    KBaseDevice* create(quint16 pid);
    // The key editor's items as the mouse's factory state has them, with key functions as given.
    void setKeyItems(const QMap<int, int>& functions, const QMap<int, int>& macroSlotOfKey = {});

    std::unique_ptr<MouseFamilyFixture> m_fixture;
    SimBusFixture* m_bus = nullptr;
    KDpiModel* m_dpi = nullptr;
    std::unique_ptr<Sim> m_mouse;
    std::unique_ptr<SimSupplierImageMouse> m_imageMouse;
    KBaseDevice* m_device = nullptr;
    quint16 m_pid = 0;
};

inline void FeatureReportMouseFixture::setUp()
{
    m_fixture = std::make_unique<MouseFamilyFixture>(MouseFamilyFixture::Dpi);
    m_bus = m_fixture->bus();
    m_dpi = m_fixture->dpi();
}

inline void FeatureReportMouseFixture::tearDown()
{
    if (m_device)
        m_fixture->removeDevice(m_pid);
    m_device = nullptr;
    m_mouse.reset();
    m_imageMouse.reset();
    m_fixture.reset();
}

inline KBaseDevice* FeatureReportMouseFixture::create(quint16 pid)
{
    KBaseDevice* device = m_fixture->createDevice(pid);
    if (!device)
        return nullptr;
    m_pid = pid;
    m_device = device;
    return m_device;
}

inline KDeviceDunmor* FeatureReportMouseFixture::open(quint16 pid)
{
    m_mouse = std::make_unique<Sim>(pid);
    if (!m_mouse->plug(m_bus->bus()))
        return nullptr;
    auto* device = qobject_cast<KDeviceDunmor*>(create(pid));
    if (!device || !device->initDevice())
        return nullptr;
    MouseUiState ui;
    ui.dpiEnable = QVector<bool>(6, true);
    ui.lightZones = {QVariantMap{{QStringLiteral("model"), 3}, {QStringLiteral("speed"), 4},
                                 {QStringLiteral("brightness"), 7}}};
    device->session().setUiState(ui);
    m_mouse->clearLog();
    Platform::clearRecordedSleeps();
    return device;
}

inline void FeatureReportMouseFixture::setKeyItems(const QMap<int, int>& functions, const QMap<int, int>& macroSlotOfKey)
{
    auto* device = qobject_cast<KDeviceDunmor*>(m_device);
    QVERIFY(device);
    MouseUiState ui = device->session().uiState();
    ui.keys.clear();
    for (int k : kKeys) {
        MouseKeyState key;
        key.key = k;
        key.type = functions.value(k, KFuncNull);
        key.value3 = macroSlotOfKey.value(k, 0);
        ui.keys << key;
    }
    device->session().setUiState(ui);
}

} // namespace FeatureReportMouseTesting
