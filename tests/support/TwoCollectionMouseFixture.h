/*
 * Shared setup for the two-collection mouse tests: product ids of the seven models, builders for
 * macro items and profile JSON, and a fixture class. setUp builds a MouseFamilyFixture with its
 * models and configures seven DPI stages. open() plugs a simulated mouse loaded with its factory
 * image onto the bus and opens the driver over it, clearing the log and recorded sleeps so a test
 * sees only what follows. tearDown removes the device and releases the mouse before the fixture,
 * in that order.
 */
#pragma once

// What the tests of the two-collection mice (the root and its six models) share: the emulator, the models the
// mouse is handed, its opening on a fresh simulated bus, and the macro events and profile pieces they send.
// Sleeps are recorded, not slept; the emulator decodes what it receives.

#include "LogCapture.h"
#include "MouseFamilyFixture.h"

#include "common/DeviceIds.h"
#include "devices/mouse/twocollection/EdrisKeyCodec.h"
#include "devices/mouse/twocollection/EdrisMacro.h"
#include "devices/mouse/twocollection/EdrisProtocol.h"
#include "devices/mouse/twocollection/FDeviceEdris.h"
#include "hid/DeviceFactory.h"
#include "hid/HDeviceManager.h"
#include "models/device/FOledModel.h"
#include "models/device/FPaintView.h"
#include "models/device/KDpiModel.h"
#include "models/device/KLightModel.h"
#include "models/device/KLightModelItem.h"
#include "models/device/KReportModel.h"
#include "models/keys/KKeyModel.h"
#include "models/keys/KKeyModelItem.h"
#include "platform/sys/PlatformTime.h"
#include "common/ProgramFolders.h"
#include "sim/SimulationSetup.h"
#include "sim/mouse/twocollection/SimTwoCollectionMouse.h"
#include "hid/khid/KUSBDevice.h"
#include "TestWait.h"

#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QMouseEvent>
#include <QStandardPaths>
#include <QtTest>

#include <memory>


// Registering the vectors as metatypes lets them travel in QVariant and in QTest data columns.
Q_DECLARE_METATYPE(QVector<KMacroItem>)
Q_DECLARE_METATYPE(QVector<EdrisMacroItem>)

namespace TwoCollectionMouseTesting {

using Sim = SimTwoCollectionMouse;
using Item = EdrisMacroItem;

constexpr int kEdris = DeviceIds::kEdris;
constexpr int kPembry = DeviceIds::kPembry;
constexpr int kOrlan = DeviceIds::kOrlan;
constexpr int kSelwin = DeviceIds::kSelwin;
constexpr int kTamsin = DeviceIds::kTamsin;
constexpr int kVarlo = DeviceIds::kVarlo;
constexpr int kWendal = DeviceIds::kWendal;
// All seven ids, for tests that loop over every model.
constexpr int kAllModels[] = {kEdris, kPembry, kOrlan, kSelwin, kTamsin, kVarlo, kWendal};

inline KMacroItem press(int usage, bool up = false)
{
    return KMacroItem(KMacroItem::KeyboardKey, usage, 0, up, QStringLiteral("A"));
}
using Fixture = MouseFamilyFixture;
using MouseTestData::button;
using MouseTestData::delay;
using MouseTestData::move;

// Expects an even count of bytes, each pair making one item; for example {1, 4, 2, 4} gives the
// items (1, 4) and (2, 4).
inline QVector<Item> items(std::initializer_list<int> bytes)
{
    QVector<Item> out;
    for (auto it = bytes.begin(); it != bytes.end(); it += 2)
        out << Item{quint8(*it), quint8(*(it + 1))};
    return out;
}

inline QJsonObject macroValue(const QVector<KMacroItem>& events, const QString& name, int playType = 1)
{
    return MouseTestData::macroValue(events, name, playType, 3);
}

// Six lighting entries, models 0 to 5, each with the same speed, brightness and single colour.
inline QJsonArray lights(const QString& colour, int speed, int brightness)
{
    QJsonArray array;
    for (int i = 0; i < 6; ++i)
        array << QJsonObject{{QStringLiteral("model"), i}, {QStringLiteral("speed"), speed},
                             {QStringLiteral("brightness"), brightness}, {QStringLiteral("colors"), QJsonArray{colour}}};
    return array;
}

// Seven DPI stages with the first current, report index 1, lighting mode 2 and wheel lighting mode
// 4, so the main and wheel lights differ in colour, speed and brightness.
inline QJsonObject baseProfile()
{
    const QJsonArray stages = MouseTestData::dpiStages({400, 800, 1600, 2400, 3200, 4800, 6200});
    return QJsonObject{
        {QStringLiteral("report"), QJsonObject{{QStringLiteral("index"), 1}}},
        {QStringLiteral("dpi"), QJsonObject{{QStringLiteral("currentIndex"), 0}, {QStringLiteral("dpiValue"), stages}}},
        {QStringLiteral("lightModel"), QJsonObject{{QStringLiteral("index"), 2}}},
        {QStringLiteral("light"), lights(QStringLiteral("102030"), 2, 6)},
        {QStringLiteral("wheelLightModel"), QJsonObject{{QStringLiteral("index"), 4}}},
        {QStringLiteral("wheelLight"), lights(QStringLiteral("405060"), 7, 3)},
    };
}

// QByteArray::at returns a char that may be signed; casting gives 0 to 255, so 0xF0 compares as
// 240 rather than -16.
inline quint8 byteAt(const QByteArray& bytes, int i)
{
    return quint8(bytes.at(i));
}


// A two-collection mouse of the registry's factory over the simulated mouse, with the models it follows.
class TwoCollectionMouseFixture
{
protected:
    // The test's init() and cleanup().
    void setUp();
    void tearDown();
    FDeviceEdris* open(int pid, int sign = 0);
    void listKeys(const QList<int>& keys);

    std::unique_ptr<Fixture> m_fixture;
    std::unique_ptr<Sim> m_mouse;
    // These pointers are borrowed from m_fixture and are valid only between setUp and tearDown;
    // m_device stays null until open succeeds.
    SimBusFixture* m_bus = nullptr;
    RecordingServices* m_services = nullptr;
    KDpiModel* m_dpi = nullptr;
    KReportModel* m_report = nullptr;
    KLightModel* m_light = nullptr;
    KKeyModel* m_keys = nullptr;
    FDeviceEdris* m_device = nullptr;
};

inline void TwoCollectionMouseFixture::setUp()
{
    // Test mode keeps the standard locations away from the user's real folders.
    QStandardPaths::setTestModeEnabled(true);
    m_fixture = std::make_unique<Fixture>(Fixture::Dpi | Fixture::Report | Fixture::WheelLight | Fixture::Keys
                                          | Fixture::Oled);
    m_bus = m_fixture->bus();
    m_services = m_fixture->services();
    m_dpi = m_fixture->dpi();
    m_report = m_fixture->report();
    m_light = m_fixture->light();
    m_keys = m_fixture->keys();
    // Seven stages between 50 and 20000, all at 100 and enabled, so a profile applied later
    // visibly changes every stage.
    m_dpi->setNumber(7);
    m_dpi->setMinValue(50);
    m_dpi->setMaxValue(20000);
    m_dpi->setValues(QVector<int>(7, 100));
    m_dpi->setEnable(QVector<bool>(7, true));
}

inline void TwoCollectionMouseFixture::tearDown()
{
    // The device is removed while the simulated mouse and the fixture still exist.
    if (m_device)
        m_fixture->removeDevice(m_device->productId());
    m_device = nullptr;
    // The mouse goes before the fixture, which supplies the bus it was plugged into.
    m_mouse.reset();
    m_fixture.reset();
}

inline FDeviceEdris* TwoCollectionMouseFixture::open(int pid, int sign)
{
    // Each call replaces any earlier simulated mouse with one for this pid.
    m_mouse = std::make_unique<Sim>(quint16(pid));
    m_mouse->setImage(Sim::factoryImage(quint16(pid), sign));
    // A failed plug or open returns null and leaves m_device as it was.
    if (!m_mouse->plug(m_bus->bus()))
        return nullptr;
    m_device = m_fixture->openDevice<FDeviceEdris>(quint16(pid));
    if (!m_device)
        return nullptr;
    // Cleared after opening, so the log and sleeps cover only what the test does next.
    m_mouse->clearLog();
    Platform::clearRecordedSleeps();
    return m_device;
}

// The key editor lists these buttons, each with no function yet.
inline void TwoCollectionMouseFixture::listKeys(const QList<int>& keys)
{
    QVariantList list;
    // Each item is parented to m_keys, which owns it; when a device is open its session refreshes
    // the UI state so it sees the new list.
    for (int key : keys)
        list << QVariant::fromValue<QObject*>(new KKeyModelItem(key, 0, 0, 0, 0, 0, QString(), m_keys));
    m_keys->setKeyList(list);
    if (m_device)
        m_device->session().refreshUiState();
}

} // namespace TwoCollectionMouseTesting
