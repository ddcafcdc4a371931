#pragma once

// What the tests of the two-page mice (the root, its extended model and the locked variant) share: the emulator,
// the models the mouse is handed, its opening on a fresh simulated bus, and the macro events and profile pieces
// they send. Sleeps are recorded, not slept; the emulator decodes what it receives.

#include "LogCapture.h"
#include "MouseFamilyFixture.h"

#include "common/DeviceIds.h"
#include "devices/mouse/twopage/FDeviceDunmor_Hollis.h"
#include "devices/mouse/twopage/HDeviceHarlo_Hollis.h"
#include "devices/mouse/twopage/HDeviceUlverd.h"
#include "devices/mouse/twopage/HDeviceUlverd_LOW.h"
#include "devices/mouse/twopage/UlverdKeyCodec.h"
#include "devices/mouse/twopage/UlverdMacro.h"
#include "hid/DeviceFactory.h"
#include "hid/HDeviceManager.h"
#include "hid/khid/KUSBDevice.h"
#include "models/device/KDpiModel.h"
#include "models/device/KLightModel.h"
#include "models/device/KLightModelItem.h"
#include "models/device/KReportModel.h"
#include "platform/sys/PlatformTime.h"
#include "sim/SimulationSetup.h"
#include "sim/mouse/twopage/SimTwoPageMouse.h"
#include "TestWait.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QSignalSpy>
#include <QtConcurrent>
#include <QtTest>

#include <memory>

namespace TwoPageMouseTesting {

using Sim = SimTwoPageMouse;

using Fixture = MouseFamilyFixture;
using MouseTestData::button;
using MouseTestData::delay;
using MouseTestData::move;

inline KMacroItem key(int usage, bool up) { return KMacroItem(KMacroItem::KeyboardKey, usage, 0, up, QStringLiteral("A")); }

// n keyboard events, two bytes each in the root's string.
inline QVector<KMacroItem> keyEvents(int n)
{
    QVector<KMacroItem> items;
    for (int i = 0; i < n; ++i)
        items << key(4 + i % 20, i % 2 == 1);
    return items;
}

inline QJsonObject macroValue(const QVector<KMacroItem>& items, const QString& name)
{
    return MouseTestData::macroValue(items, name, 1, 2);
}

inline QJsonObject baseProfile()
{
    const QJsonArray stages = MouseTestData::dpiStages({400, 800, 1600, 2400, 3200, 4800, 6200});
    QJsonArray light;
    for (int i = 0; i < 10; ++i)
        light << QJsonObject{{QStringLiteral("model"), i}, {QStringLiteral("speed"), 2},
                             {QStringLiteral("brightness"), 3}, {QStringLiteral("colors"), QJsonArray{"102030"}}};
    return QJsonObject{
        {QStringLiteral("report"), QJsonObject{{QStringLiteral("index"), 2}}},
        {QStringLiteral("dpi"), QJsonObject{{QStringLiteral("currentIndex"), 1}, {QStringLiteral("dpiValue"), stages}}},
        {QStringLiteral("lightModel"), QJsonObject{{QStringLiteral("index"), 4}}},
        {QStringLiteral("light"), light},
        {QStringLiteral("key"), QJsonArray{}},
    };
}


// A two-page mouse of the registry's factory over the simulated mouse, with the models it follows.
class TwoPageMouseFixture
{
protected:
    // The test's init() and cleanup().
    void setUp();
    void tearDown();
    HDeviceUlverd* open(quint16 pid);

    std::unique_ptr<Fixture> m_fixture;
    std::unique_ptr<Sim> m_mouse;
    SimBusFixture* m_bus = nullptr;
    RecordingServices* m_services = nullptr;
    KDpiModel* m_dpi = nullptr;
    KReportModel* m_report = nullptr;
    KLightModel* m_light = nullptr;
    HDeviceUlverd* m_device = nullptr;
};

inline void TwoPageMouseFixture::setUp()
{
    m_fixture = std::make_unique<Fixture>(Fixture::Dpi | Fixture::Report | Fixture::Light);
    m_bus = m_fixture->bus();
    m_services = m_fixture->services();
    m_dpi = m_fixture->dpi();
    m_report = m_fixture->report();
    m_light = m_fixture->light();
}

inline void TwoPageMouseFixture::tearDown()
{
    if (m_device)
        m_fixture->removeDevice(m_device->productId());
    m_device = nullptr;
    m_mouse.reset();
    m_fixture.reset();
}

inline HDeviceUlverd* TwoPageMouseFixture::open(quint16 pid)
{
    m_mouse = std::make_unique<Sim>(pid, Sim::dialectOf(pid));
    if (pid == DeviceIds::kUlverdLow)
        m_mouse->setDpiTable(Sim::DpiTable::A);
    if (!m_mouse->plug(m_bus->bus()))
        return nullptr;
    m_device = m_fixture->openDevice<HDeviceUlverd>(pid);
    if (!m_device)
        return nullptr;
    m_mouse->clearLog();
    Platform::clearRecordedSleeps();
    return m_device;
}

} // namespace TwoPageMouseTesting
