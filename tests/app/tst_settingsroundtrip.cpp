#include "EmulatedDevices.h"
#include "JsonFiles.h"
#include "app/KAppCommon.h"
#include "app/KAppManager.h"
#include "app/KAppModel.h"
#include "app/UIManager.h"
#include "common/DeviceIds.h"
#include "common/ProgramFolders.h"
#include "devices/SimulatedModels.h"
#include "hid/KDeviceController.h"
#include "models/device/FBattreyModel.h"
#include "models/device/FKeyLightModel.h"
#include "models/device/FOledModel.h"
#include "models/device/KDpiModel.h"
#include "models/device/KImageModel.h"
#include "models/device/KLightModel.h"
#include "models/device/KLightModelItem.h"
#include "models/device/KReportModel.h"
#include "common/keys/KKey.h"
#include "models/keys/KKeyModel.h"
#include "online/KNetCommon.h"
#include "profiles/KConfigFileController.h"
#include "sim/keyboard/SimQuenbyKeyboard.h"
#include "sim/mouse/featurereport/SimFeatureReportMouse.h"
#include "sim/mouse/register/SimRegisterMouse.h"
#include "sim/mouse/twocollection/SimTwoCollectionMouse.h"
#include "sim/mouse/twopage/SimTwoPageMouse.h"

#include "platform/sys/PlatformTime.h"

#include "LogCapture.h"
#include "ProgramSession.h"
#include "SimBusFixture.h"
#include "TestWait.h"
#include "WindowTestSupport.h"

#include <QCryptographicHash>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QImage>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QQuickItem>
#include <QQuickWindow>
#include <QSignalSpy>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QtTest>

#include <functional>
#include <memory>

using namespace WindowTestSupport;

namespace {

// The edits the pages offer, as flags of a table row.
enum Edit {
    DpiValue = 1 << 0,
    StageSwitch = 1 << 1,
    ReportRate = 1 << 2,
    LightEffect = 1 << 3,
    LightColour = 1 << 4,
    LightBrightness = 1 << 5,
    KeyRemap = 1 << 6,
    Combination = 1 << 7,
    Macro = 1 << 8,
    OledPicture = 1 << 9,
    PowerSaving = 1 << 10,
    KeyColour = 1 << 11,
    LightSpeed = 1 << 12,
    LightDirection = 1 << 13,
    Monochrome = 1 << 14,
    KeyBrightness = 1 << 15,
};
constexpr int kEditCount = 16;

// The device's fields an edit changes.
QStringList fieldsOf(Edit edit)
{
    switch (edit) {
    case DpiValue: return {"dpi"};
    case StageSwitch: return {"stage"};
    case ReportRate: return {"report"};
    case LightEffect:
    case LightColour:
    case LightBrightness:
    case LightSpeed:
    case LightDirection:
    case Monochrome: return {"light"};
    case KeyRemap:
    case Combination:
    case Macro: return {"keys"};
    case OledPicture: return {"picture"};
    case PowerSaving: return {"power"};
    case KeyColour: return {"keyColours"};
    case KeyBrightness: return {"keyLevels"};
    }
    return {};
}

QString nameOf(Edit edit)
{
    switch (edit) {
    case DpiValue: return "DPI value";
    case StageSwitch: return "stage switch";
    case ReportRate: return "report rate";
    case LightEffect: return "light effect";
    case LightColour: return "light colour";
    case LightBrightness: return "light brightness";
    case KeyRemap: return "key remap";
    case Combination: return "key combination";
    case Macro: return "macro";
    case OledPicture: return "OLED picture";
    case PowerSaving: return "power saving";
    case KeyColour: return "key colour";
    case LightSpeed: return "light speed";
    case LightDirection: return "light direction";
    case Monochrome: return "monochromatic light";
    case KeyBrightness: return "key brightness";
    }
    return QString();
}

// What lives in the profile (the picture and power saving are the device's alone).
constexpr int kProfileEdits = DpiValue | StageSwitch | ReportRate | LightEffect | LightColour | LightBrightness
                              | KeyRemap | Combination | Macro | KeyColour | LightSpeed | LightDirection
                              | Monochrome | KeyBrightness;

// A profile without what every save renews (its time and the firmware version).
// The words of a decoded field that the other lacks, both ways: what a failure message shows.
QString difference(const QVariant& got, const QVariant& wanted)
{
    const QStringList a = got.toString().split(' ');
    const QStringList b = wanted.toString().split(' ');
    QStringList onlyGot, onlyWanted;
    for (const QString& word : a)
        if (!b.contains(word))
            onlyGot << word;
    for (const QString& word : b)
        if (!a.contains(word))
            onlyWanted << word;
    return "device has [" + onlyGot.join(' ') + "], the profile said [" + onlyWanted.join(' ') + "]";
}

QJsonObject readProfile(const QString& path)
{
    QJsonObject profile = readJsonObject(path);
    for (const char* renewed : {"updateAt", "createAt", "fwVersion"})
        profile.remove(QLatin1String(renewed));
    return profile;
}

} // namespace

Q_DECLARE_METATYPE(std::shared_ptr<Emulated>)

// Every setting a page offers, on every device family, through the program's own wiring (application manager,
// settings, device controller, profile controller, models and window on the simulated bus): the edit reaches
// the device (read back from the emulator's decoding), the current profile keeps it, and after a quit and a
// start on a device back at its factory state, the user's "Not Retained" puts the profile back on the device,
// after which the compare finds no difference.
class TestSettingsRoundTrip : public QObject
{
    Q_OBJECT

private:
    ProgramSession m_program;
    // The pictures opened in the OLED editor: a folder of this run's own, so runs side by side do not share one.
    QTemporaryDir m_pictures;

    UIManager* ui() const { return KAppManager::instance()->getUIManager(); }
    KConfigFileController* profiles() const { return KAppManager::instance()->getConfigFileController(); }

    bool busy() const { return m_program.busy(); }
    void waitIdle() { QTRY_VERIFY_WITH_TIMEOUT(!busy(), TestWait::kBoundMs); }
    bool start() { return m_program.start(); }
    QStringList quit() { return m_program.quit(); }
    // Each test starts from nothing of its own: no profiles, no remembered profile, only its model emulated. The
    // folder is the program's once the application has its name, which the program gives it only when it starts.
    void startFromNothing(quint16 pid)
    {
        QCoreApplication::setApplicationName(KAppCommon::instance()->getAppName());
        QDir(ProgramFolders::profileRoot()).removeRecursively();
        useSimulatedModels({pid});
    }
    QString logTail() const { return m_program.logTail(); }



    QString currentProfile() const { return profiles()->currentProfilePath(); }


    static QString macroFile()
    {
        const QString path = ProgramFolders::macroRoot() + "/Round trip.json";
        QJsonArray list;
        list << QJsonObject{{"type", 0}, {"value1", 0x04}, {"value2", 0}, {"isUp", false}, {"text", "A"}}
             << QJsonObject{{"type", 2}, {"value1", 30}, {"value2", 0}, {"isUp", false}, {"text", "30"}}
             << QJsonObject{{"type", 0}, {"value1", 0x04}, {"value2", 0}, {"isUp", true}, {"text", "A"}};
        const QJsonObject macro{{"list", list}, {"playType", "1"}, {"ignoreTime", false}, {"times", 1},
                                {"macroName", "Round trip"}};
        QDir().mkpath(QFileInfo(path).path());
        QFile file(path);
        if (file.open(QIODevice::WriteOnly))
            file.write(QJsonDocument(macro).toJson());
        return path;
    }

    // A checkerboard, as a user's picture.
    static bool writePicture(const QString& path)
    {
        QImage image(256, 128, QImage::Format_RGB32);
        for (int y = 0; y < image.height(); ++y)
            for (int x = 0; x < image.width(); ++x)
                image.setPixel(x, y, (x / 16 + y / 16) % 2 ? qRgb(255, 255, 255) : qRgb(0, 0, 0));
        return image.save(path, "PNG");
    }

    // The first allowed DPI value that no stage has.
    static int newDpiValue(const KDpiModel* dpi)
    {
        for (int i = dpi->optionalValue().size() - 1; i >= 0; --i) {
            if (!dpi->values().contains(dpi->optionalValue().at(i)))
                return dpi->optionalValue().at(i);
        }
        return dpi->maxValue();
    }

    // Does one edit as the page does it; false when the device does not offer it here.
    bool perform(Edit edit, int pid)
    {
        KDpiModel* dpi = ui()->getDpiModel();
        KLightModelItem* light = ui()->getLightModel()->logo();
        KKeyModel* keys = ui()->getKeyModel();
        const bool keyboard = pid == DeviceIds::kKeyboardWired || pid == DeviceIds::kRgbKeyboard;
        switch (edit) {
        case DpiValue:
            return dpi->setDpi(0, newDpiValue(dpi));
        case StageSwitch:
            // A device that keeps a current stage moves to the next; the others switch their last stage off.
            if (ui()->getImageModel()->hasCurrentDpi())
                return dpi->writeCurrentDpi(dpi->currentIndex() == 3 ? 1 : 3);
            return dpi->selectDpi(dpi->number());
        case ReportRate: {
            const int current = ui()->getReportModel()->currentReport();
            return ui()->getReportModel()->selectReport(current == 1 ? 2 : 1);
        }
        case LightEffect: {
            // Another effect, one with a brightness where the device has such (the brightness edit follows).
            int chosen = -1;
            for (int effect : light->index()) {
                if (effect == light->model() || effect == 0)
                    continue;
                const QVector<bool> withBrightness = light->brightnessState();
                const QVector<int> effects = light->index();
                if (chosen < 0
                    || (withBrightness.value(effects.indexOf(effect)) && !withBrightness.value(effects.indexOf(chosen))))
                    chosen = effect;
            }
            return chosen >= 0 && light->writeModel(chosen, 0);
        }
        case LightColour:
            return light->writeRGB(18, 200, 77, 0);
        case LightBrightness: {
            // The page shows the brightness for the effects that have one: a user picks such an effect first.
            const int position = light->index().indexOf(light->model());
            if (!light->brightnessState().value(position, true)) {
                for (int i = 0; i < light->index().size(); ++i) {
                    if (light->brightnessState().value(i) && light->writeModel(light->index().at(i), 0))
                        break;
                }
                if (!QTest::qWaitFor([this] { return !busy(); }, 30000))
                    return false;
            }
            const int next = light->brightness() == light->brightnessMax() ? light->brightnessMin()
                                                                            : light->brightnessMax();
            return light->writeBrightness(next, 0);
        }
        case KeyRemap:
            return keyboard ? keys->setFunction(23, KFuncBKey) : keys->setFunction(3, KFuncMouseBack);
        case Combination:
            // Ctrl+A, as the combination dialog hands it over (the set-1 scan code of A).
            return keys->setCompositeKey(keyboard ? 24 : 4, KFuncKeyCombination, 1, int(Qt::Key_A), 0x1E);
        case Macro:
            keys->setMacroFunc(keyboard ? 25 : 2, {macroFile()});
            return true;
        case OledPicture: {
            // The OLED page: a picture opened in its editor, then "save to the mouse".
            QObject* page = findOfType(m_program.window(), "FPageOled");
            QObject* editor = page ? findOfType(page, "FPaintView") : nullptr;
            const QString picture = m_pictures.filePath(QStringLiteral("round-trip-picture.png"));
            // The picture is read off the window's thread: it is saved once the editor shows it.
            return editor && writePicture(picture)
                   && QMetaObject::invokeMethod(editor, "openPicture", Q_ARG(QString, picture))
                   && QTest::qWaitFor([editor] { return !editor->property("opening").toBool(); }, 30000)
                   && QMetaObject::invokeMethod(page, "saveToMouse");
        }
        case PowerSaving:
            ui()->getBattreyModel()->setPowerSaving(!ui()->getBattreyModel()->power());
            return true;
        case KeyColour:
            return ui()->getKeyLightModel()->writeKeyColor(23, QStringLiteral("#12C84D"));
        case LightSpeed: {
            // As the brightness: the speed shows for the effects that have one.
            const int position = light->index().indexOf(light->model());
            if (!light->speedState().value(position, true)) {
                for (int i = 0; i < light->index().size(); ++i) {
                    if (light->speedState().value(i) && light->writeModel(light->index().at(i), 0))
                        break;
                }
                if (!QTest::qWaitFor([this] { return !busy(); }, 30000))
                    return false;
            }
            const int next = light->speed() == light->speedMax() ? light->speedMin() : light->speedMax();
            return light->writeSpeed(next, 0);
        }
        case LightDirection:
            return light->writeLightDirection(!light->lightDirection());
        case Monochrome:
            return light->writeLightMonochromatic(!light->lightMonochromatic());
        case KeyBrightness:
            return ui()->getKeyLightModel()->writeKeyBrightness(23, 4);
        }
        return false;
    }

private slots:
    void initTestCase()
    {
        QStandardPaths::setTestModeEnabled(true);
        qRegisterMetaType<std::shared_ptr<Emulated>>();
        // The program checks that it is online when it starts; here against this machine, not a name on the
        // network.
        KNetCommon::setCheckHost(QStringLiteral("localhost"));
    }

    // No host lookup is still running when the test ends.
    void cleanupTestCase() { WAIT_COMPARE(KNetCommon::instance()->pendingLookups(), 0); }

    // A row that failed half-way leaves no program running for the next one.
    void cleanup()
    {
        if (m_program.running())
            quit();
    }

    // The first profile is applied to a new keyboard while the window shows: the busy indicator stays until that
    // apply ends (it used to close by its 2 s timer while the apply still ran), and a light effect clicked
    // meanwhile does not leave the keyboard and the profile apart.
    void busyIndicatorLastsTheFirstApply()
    {
        SimBusFixture bus;
        startFromNothing(DeviceIds::kRgbKeyboard);
        SimQuenbyKeyboard keyboard(DeviceIds::kRgbKeyboard);
        QVERIFY(keyboard.plug(bus.bus()));
        // Every transfer takes a while for real: the apply of a whole profile takes seconds.
        const double scale = Platform::sleepScale();
        Platform::setSleepScale(1.0);
        bus.bus()->setLatency(keyboard.busDeviceId(), 40);
        QVERIFY(m_program.open());

        QElapsedTimer applying;
        bool clicked = false;
        QStringList uncovered;
        const bool settled = QTest::qWaitFor(
            [&] {
                const bool pending = profiles() && profiles()->hasPendingRoutines();
                if (pending && !applying.isValid())
                    applying.start();
                if (pending && !isShown(m_program.window(), "HLoadDialog_new"))
                    uncovered << QString::number(applying.elapsed()) + " ms";
                // The user goes to the lighting page and clicks the wave effect while the apply runs.
                QQuickItem* lighting = findItem(m_program.window(), "pageKbLight");
                if (pending && (!lighting || !lighting->isVisible()))
                    QMetaObject::invokeMethod(m_program.window(), "updatewindow", Q_ARG(QVariant, 5));
                // On a loaded machine the page can show later than the apply would end: from 2 s on, until the
                // click, every transfer takes longer, so that the apply is still running when the click comes.
                if (pending && !clicked && applying.elapsed() > 2000)
                    bus.bus()->setLatency(keyboard.busDeviceId(), 400);
                if (pending && !clicked && applying.elapsed() > 2500) {
                    // The third entry of the effect list.
                    QQuickItem* wave = findItem(m_program.window(), "effect2");
                    if (wave && wave->isVisible()) {
                        clickItem(m_program.window(), wave);
                        clicked = true;
                        bus.bus()->setLatency(keyboard.busDeviceId(), 40);
                    }
                }
                return applying.isValid() && !pending && !isShown(m_program.window(), "HLoadDialog_new");
            },
            120000);
        Platform::setSleepScale(scale);
        QVERIFY2(settled, qPrintable(logTail()));
        QVERIFY2(applying.elapsed() > 2500, "the apply was too quick to show anything");
        QVERIFY2(clicked, "no wave effect to click while the apply ran");
        QVERIFY2(uncovered.isEmpty(), qPrintable("the indicator was closed while the apply ran, at " + uncovered.join(", ")));
        waitIdle();

        // The keyboard, the page and the current profile agree on the light.
        KLightModelItem* light = ui()->getLightModel()->logo();
        const QJsonObject profile = readProfile(currentProfile());
        const int mode = profile.value("lightModel").toObject().value("index").toInt(-1);
        QCOMPARE(int(keyboard.registerValue(SimQuenby::kRgbRegLightMode)), mode);
        QCOMPARE(light->model(), mode);
        const QJsonObject entry = profile.value("light").toArray().at(mode).toObject();
        QCOMPARE(int(keyboard.registerValue(SimQuenby::kRgbRegLightBrightness)), entry.value("brightness").toInt(-1));
        QCOMPARE(light->brightness(), entry.value("brightness").toInt(-1));
        // And the compare finds nothing to offer.
        QSignalSpy differs(profiles(), &KConfigFileController::sendSignalToUser);
        profiles()->contrastMouseData(currentProfile());
        waitIdle();
        QVERIFY2(differs.isEmpty(), qPrintable(logTail()));
        const QStringList faults = quit();
        QVERIFY2(faults.isEmpty(), qPrintable(faults.join('\n')));
    }

    // A device at its factory state meets the profile its first start made from the factory profile: the two
    // agree, so the program asks nothing (the RGB keyboard once left its factory in another effect and with its
    // keys lit, and the feature-report mouse kept a speed in its factory profile for an effect without one:
    // every start met them with "which to keep").
    void factoryDeviceMeetsItsFactoryProfile_data()
    {
        QTest::addColumn<int>("pid");
        QTest::addColumn<std::shared_ptr<Emulated>>("device");
        auto row = [](const char* name, quint16 pid, Emulated* device) {
            QTest::newRow(name) << int(pid) << std::shared_ptr<Emulated>(device);
        };
        row("keyboard", DeviceIds::kKeyboardWired, new EmulatedKeyboard(DeviceIds::kKeyboardWired));
        row("RGB keyboard", DeviceIds::kRgbKeyboard, new EmulatedKeyboard(DeviceIds::kRgbKeyboard));
        row("register mouse", DeviceIds::kAbberly, new EmulatedRegisterMouse(DeviceIds::kAbberly));
        row("wireless register mouse", DeviceIds::kAbberlyWireless,
            new EmulatedRegisterMouse(DeviceIds::kAbberlyWireless));
        row("feature-report mouse", DeviceIds::kDunmor, new EmulatedFeatureReportMouse(DeviceIds::kDunmor));
        row("two-collection mouse", DeviceIds::kEdris, new EmulatedTwoCollectionMouse(DeviceIds::kEdris));
        row("two-page mouse", DeviceIds::kUlverd, new EmulatedTwoPageMouse(DeviceIds::kUlverd));
    }
    void factoryDeviceMeetsItsFactoryProfile()
    {
        QFETCH(int, pid);
        QFETCH(std::shared_ptr<Emulated>, device);
        SimBusFixture bus;
        startFromNothing(quint16(pid));
        QVERIFY(device->plugFresh(bus.bus()));
        QVERIFY2(start(), "the program did not open the device");
        const QString profile = currentProfile();
        QVERIFY(QFileInfo::exists(profile));
        QStringList faults = quit();
        QVERIFY2(faults.isEmpty(), qPrintable(faults.join('\n')));

        device->unplug();
        QVERIFY(device->plugFresh(bus.bus()));
        QVERIFY2(start(), "the program did not open the device again");
        QCOMPARE(currentProfile(), profile);
        // No question (its popup is made when the first question comes).
        QVERIFY2(!isShown(m_program.window(), "FSelectMouseConfig_new"), qPrintable(logTail()));
        QSignalSpy differs(profiles(), &KConfigFileController::sendSignalToUser);
        profiles()->contrastMouseData(profile);
        waitIdle();
        QVERIFY2(differs.isEmpty(), qPrintable(logTail()));
        faults = quit();
        QVERIFY2(faults.isEmpty(), qPrintable(faults.join('\n')));
        device->unplug();
    }

    // The feature-report mouse holds a light speed on a coarser scale than the page's (breathing keeps half of
    // it). A speed set on the page, an odd one too, meets its profile again after a quit and a start on the same
    // mouse: the program asks nothing and the compare finds no difference.
    void coarseLightSpeedMeetsItsProfileAfterARestart()
    {
        SimBusFixture bus;
        startFromNothing(DeviceIds::kDunmor);
        EmulatedFeatureReportMouse mouse(DeviceIds::kDunmor);
        QVERIFY(mouse.plugFresh(bus.bus()));
        QVERIFY2(start(), "the program did not open the mouse");
        const QString profile = currentProfile();
        constexpr int kBreathing = 2;
        constexpr int kSpeed = 5;
        KLightModelItem* light = ui()->getLightModel()->logo();
        QVERIFY(light->writeModel(kBreathing, 0));
        waitIdle();
        QVERIFY(light->writeSpeed(kSpeed, 0));
        QTRY_COMPARE_WITH_TIMEOUT(mouse.emulator()->lightParameter(), kSpeed / 2, TestWait::kBoundMs);
        waitIdle();
        const QJsonObject saved = readProfile(profile);
        QCOMPARE(saved.value("lightModel").toObject().value("index").toInt(-1), kBreathing);
        QCOMPARE(saved.value("light").toArray().at(kBreathing).toObject().value("speed").toInt(-1), kSpeed);
        QStringList faults = quit();
        QVERIFY2(faults.isEmpty(), qPrintable(faults.join('\n')));

        QVERIFY2(start(), "the program did not open the mouse again");
        QCOMPARE(currentProfile(), profile);
        QVERIFY2(!isShown(m_program.window(), "FSelectMouseConfig_new"), qPrintable(logTail()));
        QCOMPARE(ui()->getLightModel()->logo()->speed(), kSpeed);
        QSignalSpy differs(profiles(), &KConfigFileController::sendSignalToUser);
        profiles()->contrastMouseData(profile);
        waitIdle();
        QVERIFY2(differs.isEmpty(), qPrintable(logTail()));
        QCOMPARE(mouse.emulator()->lightParameter(), kSpeed / 2);
        faults = quit();
        QVERIFY2(faults.isEmpty(), qPrintable(faults.join('\n')));
        mouse.unplug();
    }

    // The families whose profiles the program applies field by field: a profile with a stage switched off,
    // applied once in a program just started (whose DPI page still has every stage on), leaves that stage off on
    // the device. (The apply once handed the switches to the DPI page only when it was done, after the device's
    // DPI write had taken them from the page.)
    void fieldApplyKeepsAStageOff_data()
    {
        QTest::addColumn<int>("pid");
        QTest::addColumn<std::shared_ptr<Emulated>>("device");
        auto row = [](quint16 pid, Emulated* device) {
            QTest::newRow(DeviceIds::find(pid)->typeName) << int(pid) << std::shared_ptr<Emulated>(device);
        };
        // Five-stage models (their own stage block) and seven-stage ones (the family's).
        for (quint16 pid : {DeviceIds::kAbberly, DeviceIds::kAbberlyWireless, DeviceIds::kYarrin, DeviceIds::kGadsby,
                            DeviceIds::kFarrant, DeviceIds::kKelham})
            row(pid, new EmulatedRegisterMouse(pid));
        for (quint16 pid : {DeviceIds::kDunmor, DeviceIds::kKinloch})
            row(pid, new EmulatedFeatureReportMouse(pid));
    }
    void fieldApplyKeepsAStageOff()
    {
        QFETCH(int, pid);
        QFETCH(std::shared_ptr<Emulated>, device);
        // The stages switched on, as the device holds them.
        const auto stagesOn = [&device]() -> QList<int> {
            if (auto* mouse = dynamic_cast<EmulatedFeatureReportMouse*>(device.get()))
                return mouse->emulator()->dpiValues();
            auto* mouse = dynamic_cast<EmulatedRegisterMouse*>(device.get());
            return mouse->emulator()->dpiStages().mid(0, mouse->emulator()->dpiHighestIndex() + 1);
        };
        SimBusFixture bus;
        startFromNothing(quint16(pid));
        QVERIFY(device->plugFresh(bus.bus()));
        QVERIFY2(start(), "the program did not open the device");
        KDpiModel* dpi = ui()->getDpiModel();
        QVERIFY(!dpi->enable().isEmpty() && !dpi->enable().contains(false));

        constexpr int kOff = 2;
        QJsonObject profile = readJsonObject(DeviceIds::factoryProfilePath(quint16(pid)));
        QJsonObject section = profile.value("dpi").toObject();
        QJsonArray stages = section.value("dpiValue").toArray();
        QVERIFY(stages.size() > kOff + 1);
        QList<int> expected;
        for (int i = 0; i < stages.size(); ++i) {
            if (i != kOff)
                expected << stages.at(i).toObject().value("currentValue").toInt();
        }
        QJsonObject off = stages.at(kOff).toObject();
        off.insert("enable", false);
        stages.replace(kOff, off);
        section.insert("dpiValue", stages);
        profile.insert("dpi", section);
        const QString path = QFileInfo(currentProfile()).path() + "/Stage off.json";
        QVERIFY(writeFileBytes(path, QJsonDocument(profile).toJson()));
        QVERIFY(stagesOn() != expected);

        profiles()->readConfigData(path);
        waitIdle();
        QVERIFY2(!m_program.log()->contains("Failed"), qPrintable(logTail()));
        QCOMPARE(stagesOn(), expected);
        QCOMPARE(dpi->enable().value(kOff, true), false);
        const QStringList faults = quit();
        QVERIFY2(faults.isEmpty(), qPrintable(faults.join('\n')));
        device->unplug();
    }

    void everyEditSurvivesARestart_data()
    {
        QTest::addColumn<int>("pid");
        QTest::addColumn<std::shared_ptr<Emulated>>("device");
        QTest::addColumn<int>("edits");

        const int keys = KeyRemap | Combination | Macro;
        const int mouse = DpiValue | StageSwitch | ReportRate | LightEffect | LightColour | LightBrightness | keys;
        QTest::newRow("keyboard") << int(DeviceIds::kKeyboardWired)
                                  << std::shared_ptr<Emulated>(new EmulatedKeyboard(DeviceIds::kKeyboardWired))
                                  << (LightEffect | LightBrightness | LightSpeed | keys | KeyBrightness);
        QTest::newRow("RGB keyboard") << int(DeviceIds::kRgbKeyboard)
                                      << std::shared_ptr<Emulated>(new EmulatedKeyboard(DeviceIds::kRgbKeyboard))
                                      << (LightEffect | LightColour | LightBrightness | LightSpeed | LightDirection
                                          | Monochrome | keys | KeyColour);
        QTest::newRow("register mouse") << int(DeviceIds::kAbberly)
                                        << std::shared_ptr<Emulated>(new EmulatedRegisterMouse(DeviceIds::kAbberly))
                                        << (mouse | OledPicture | PowerSaving);
        QTest::newRow("feature-report mouse")
            << int(DeviceIds::kDunmor) << std::shared_ptr<Emulated>(new EmulatedFeatureReportMouse(DeviceIds::kDunmor))
            << mouse;
        QTest::newRow("two-collection mouse")
            << int(DeviceIds::kEdris) << std::shared_ptr<Emulated>(new EmulatedTwoCollectionMouse(DeviceIds::kEdris))
            << (mouse | OledPicture);
        QTest::newRow("two-page mouse") << int(DeviceIds::kUlverd)
                                        << std::shared_ptr<Emulated>(new EmulatedTwoPageMouse(DeviceIds::kUlverd))
                                        << mouse;
    }

    void everyEditSurvivesARestart()
    {
        QFETCH(int, pid);
        QFETCH(std::shared_ptr<Emulated>, device);
        QFETCH(int, edits);

        SimBusFixture bus;
        startFromNothing(quint16(pid));
        QVERIFY(device->plugFresh(bus.bus()));
        QVERIFY2(start(), "the program did not open the device");
        const QString profile = currentProfile();
        QVERIFY(!profile.isEmpty());

        // Each edit reaches the device; the profile ones reach the current profile.
        QVariantMap expected;
        for (int bit = 0; bit < kEditCount; ++bit) {
            const Edit edit = Edit(1 << bit);
            if (!(edits & edit))
                continue;
            const QVariantMap before = device->decoded();
            const QByteArray profileBefore = QJsonDocument(readProfile(profile)).toJson();
            QVERIFY2(perform(edit, pid), qPrintable(nameOf(edit) + ": refused"));
            for (const QString& field : fieldsOf(edit)) {
                QTRY_VERIFY2_WITH_TIMEOUT(device->decoded().value(field) != before.value(field),
                                          qPrintable(nameOf(edit) + ": the device's " + field + " stayed "
                                                     + before.value(field).toString() + logTail()),
                                          20000);
            }
            waitIdle();
            if (edit & kProfileEdits)
                QVERIFY2(QJsonDocument(readProfile(profile)).toJson() != profileBefore,
                         qPrintable(nameOf(edit) + ": the profile did not change"));
            QVERIFY2(!m_program.log()->contains("Failed to keep the current device configuration"),
                     qPrintable(nameOf(edit) + ": the profile save failed"));
            for (const QString& field : fieldsOf(edit))
                expected.insert(field, device->decoded().value(field));
        }
        // Fields several edits share take their last state.
        for (auto it = expected.begin(); it != expected.end(); ++it)
            it.value() = device->decoded().value(it.key());
        QStringList faults = quit();
        QVERIFY2(faults.isEmpty(), qPrintable(faults.join('\n')));

        // The same model at its factory state: the program finds it differs from the profile and offers it;
        // "Not Retained" puts the profile on it.
        device->unplug();
        QVERIFY(device->plugFresh(bus.bus()));
        QVERIFY2(start(), "the program did not open the device again");
        QCOMPARE(currentProfile(), profile);
        QTRY_VERIFY2_WITH_TIMEOUT(isShown(m_program.window(), "FSelectMouseConfig_new"), qPrintable(logTail()), 20000);
        QObject* choice = findOfType(m_program.window(), "FSelectMouseConfig_new");
        clickItem(m_program.window(), findItem(choice->property("contentItem").value<QQuickItem*>(), "notRetained"));
        QTRY_VERIFY(!choice->property("visible").toBool());
        waitIdle();
        const QString errors = m_program.log()->lines().filter("rror").join('\n');
        const QVariantMap applied = device->decoded();
        for (int bit = 0; bit < kEditCount; ++bit) {
            const Edit edit = Edit(1 << bit);
            if (!(edits & edit & kProfileEdits))
                continue;
            for (const QString& field : fieldsOf(edit))
                QVERIFY2(applied.value(field) == expected.value(field),
                         qPrintable(nameOf(edit) + ": " + field + ": "
                                    + difference(applied.value(field), expected.value(field)) + "\n" + errors));
        }

        // And the compare finds the device and the profile the same.
        QSignalSpy differs(profiles(), &KConfigFileController::sendSignalToUser);
        profiles()->contrastMouseData(profile);
        waitIdle();
        QVERIFY2(differs.isEmpty(), qPrintable(m_program.log()->lines().mid(m_program.log()->lines().size() - 20).join('\n')));
        faults = quit();
        QVERIFY2(faults.isEmpty(), qPrintable(faults.join('\n')));
        device->unplug();
    }
};

QTEST_MAIN(TestSettingsRoundTrip)
#include "tst_settingsroundtrip.moc"
