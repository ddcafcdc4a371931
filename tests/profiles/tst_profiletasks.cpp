/*
 * Exercises the profile routines of KConfigFileController against a simulated keyboard, with
 * RecordingServices counting loading starts and stops and collecting tips, events and warnings.
 * Each test starts from an emptied test-mode config location, a freshly opened keyboard fixture
 * and new models linked into the services. Cleanup waits until every launched routine has
 * finished, then destroys the models, the services and the keyboard, and clears any device factory
 * a test installed. The tests cover creating the default profile, queued routines running one at a
 * time, refusals and their tips, the factory reset, a model with no factory profile, and deleting
 * profiles.
 */
#include "CoreTestDevice.h"
#include "QuenbyKeyboardFixture.h"
#include "JsonFiles.h"
#include "RecordingServices.h"

#include "common/ProgramFolders.h"
#include "devices/keyboard/FDeviceQuenby_8a.h"
#include "devices/keyboard/Quenby8aProtocol.h"
#include "hid/HDeviceManager.h"
#include "hid/HWork.h"
#include "models/device/FOledModel.h"
#include "models/device/KImageModel.h"
#include "models/keys/HMacroName.h"
#include "models/keys/HMacroType.h"
#include "profiles/HConfigView.h"
#include "profiles/KConfigFileController.h"
#include "sim/keyboard/SimQuenbyKeyboard.h"
#include "TestWait.h"

#include <QDateTime>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QSignalSpy>
#include <QStandardPaths>
#include <QtTest>

#include <memory>

namespace {

// The keyboard's factory profile; written profiles are compared with it once the members that hold
// times or versions are removed.
const QString kFactory = QStringLiteral(":/common/newUI/Quenby_8a/Quenby_8ADefaultConfig.json");

// A failed open is recorded by QVERIFY, which returns from this helper only, so the calling test
// carries on.
void writeObject(const QString& path, const QJsonObject& object)
{
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write(QJsonDocument(object).toJson());
}

// Takes the object by value, so the caller's copy keeps its members; names the object lacks are
// simply skipped.
QJsonObject without(QJsonObject object, const QStringList& members)
{
    for (const QString& member : members)
        object.remove(member);
    return object;
}

// Stamps hold whole seconds only, so the checks that use them allow up to one second against a
// file's modification time.
QDateTime parseStamp(const QString& text)
{
    return QDateTime::fromString(text, QStringLiteral("yyyy-MM-dd hh:mm:ss"));
}

} // namespace

// The profile routines against the simulated keyboard: the queue, the completions and the factory profile.
class TestProfileTasks : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();

    void firstStartMakesTheDefaultProfile();
    void launchersCompleteInOrder();
    void refusedTaskReportsFailure();
    void refusedProfileSaysWhy_data();
    void refusedProfileSaysWhy();
    void noDeviceRefusesAtOnce();
    void resetRestoresDeviceAndProfile();
    void modelWithoutFactoryProfile();
    void deletingTheCurrentProfile();

private:
    // Waits until every launched routine has reached its completion.
    bool settle();

    QString mFolder;
    std::unique_ptr<QuenbyKeyboardFixture> mKeyboard;
    std::unique_ptr<RecordingServices> mServices;
    std::unique_ptr<KConfigFileController> mController;
    std::unique_ptr<HConfigView> mView;
    std::unique_ptr<HMacroName> mNames;
    std::unique_ptr<HMacroType> mType;
    std::unique_ptr<KImageModel> mImage;
};

void TestProfileTasks::initTestCase()
{
    QStandardPaths::setTestModeEnabled(true);
    QVERIFY(ProgramFolders::configLocation().contains(QLatin1String(".qttest")));
}

void TestProfileTasks::init()
{
    // Every test starts with no profiles at all.
    QDir(ProgramFolders::configLocation()).removeRecursively();
    // The folder the controller should use for the opened keyboard: the profile root plus the
    // device name.
    mFolder = ProgramFolders::profileRoot() + "/ZEPHRA";
    mKeyboard = std::make_unique<QuenbyKeyboardFixture>();
    QVERIFY(mKeyboard->openDevice());
    mServices = std::make_unique<RecordingServices>();
    mController = std::make_unique<KConfigFileController>();
    mView = std::make_unique<HConfigView>();
    mNames = std::make_unique<HMacroName>();
    mType = std::make_unique<HMacroType>();
    mImage = std::make_unique<KImageModel>();
    // Reset writes this version into the profile as the number 300; resetRestoresDeviceAndProfile
    // checks it.
    mImage->setVersion("300");
    mServices->setConfigFileController(mController.get());
    mServices->setConfigView(mView.get());
    mServices->setMacroName(mNames.get());
    mServices->setMacroType(mType.get());
    mServices->setImageModel(mImage.get());
}

void TestProfileTasks::cleanup()
{
    // Settling first matters: a routine still out on the pool could otherwise reach a model after
    // it is destroyed below.
    QVERIFY(settle());
    mImage.reset();
    mType.reset();
    mNames.reset();
    mView.reset();
    mController.reset();
    mServices.reset();
    mKeyboard.reset();
    // Drops the CoreTestDevice factory that modelWithoutFactoryProfile installs, so later tests
    // create devices the normal way.
    HDeviceManager::instance()->setFactory({});
}

bool TestProfileTasks::settle()
{
    // Settled means the services report no open routine and HWork has no pending work; it gives up
    // after TestWait::kBoundMs.
    return QTest::qWaitFor([this] { return mServices->open() == 0 && HWork::pendingCount() == 0; }, TestWait::kBoundMs);
}

void TestProfileTasks::firstStartMakesTheDefaultProfile()
{
    QCOMPARE(mController->profileFolder(), mFolder);
    QVERIFY(QDir().mkpath(mFolder));
    mView->initFromFile();
    QCOMPARE(mView->getItemValue(), 1);

    // The device's default profile, in the device's folder, filled from the factory profile.
    mView->deviceDataChanged();
    // deviceDataChanged writes the file before returning, so it exists before settle, and its
    // modification time is the reference for both stamps.
    const QString path = mFolder + "/Default configuration.json";
    QVERIFY(QFile::exists(path));
    const QDateTime created = QFileInfo(path).lastModified();
    QVERIFY(settle());
    // The profile goes only into the device's folder, never into the root.
    QVERIFY(!QFile::exists(ProgramFolders::profileRoot() + "/Default configuration.json"));
    QCOMPARE(mView->items().at(1).text, QString("Default configuration"));

    const QJsonObject profile = readJsonObject(path);
    const QJsonObject factory = readJsonObject(kFactory);
    QCOMPARE(without(profile, {"createAt", "updateAt"}), without(factory, {"createAt", "updateAt"}));
    QVERIFY(qAbs(parseStamp(profile.value("updateAt").toString()).secsTo(created)) <= 1);
    QVERIFY(qAbs(parseStamp(profile.value("createAt").toString()).secsTo(created)) <= 1);
    QCOMPARE(mServices->tips, QStringList());

    // Asking again keeps the profile as it is.
    writeObject(path, QJsonObject {{"mine", true}});
    mView->deviceDataChanged();
    QVERIFY(settle());
    QCOMPARE(readJsonObject(path), (QJsonObject {{"mine", true}}));
}

void TestProfileTasks::launchersCompleteInOrder()
{
    QVERIFY(QDir().mkpath(mFolder));
    const QString good = mFolder + "/Good.json";
    const QString broken = mFolder + "/Broken.json";
    const QString fresh = mFolder + "/Fresh.json";
    writeObject(good, readJsonObject(kFactory));
    QFile brokenFile(broken);
    QVERIFY(brokenFile.open(QIODevice::WriteOnly));
    brokenFile.write("{ not json");
    brokenFile.close();
    writeObject(fresh, QJsonObject {{"configVersion", 2}});
    // Clears the bus transcript, so the interleaving check at the end covers only these four
    // routines.
    mKeyboard->bus()->bus()->clearTranscript();

    mController->readConfigData(good);
    mController->readConfigData(broken);
    mController->createMouseConfig(fresh);
    mController->saveMouseData(broken, 1, 14);
    // Each launch counts its loading start at once, so all four are counted before any of them
    // completes.
    QCOMPARE(mServices->loadingStarts, 4);

    // One routine at a time: never more than one of them is out on the pool.
    int mostPending = 0;
    QVERIFY(QTest::qWaitFor(
        [&] {
            mostPending = qMax(mostPending, HWork::pendingCount());
            return mServices->open() == 0;
        },
        TestWait::kBoundMs));
    QCOMPARE(mostPending, 1);
    // Tips come in launch order; those prefixed 0 carry success texts and those prefixed 1 carry
    // failure texts. createMouseConfig adds no tip, but it fills in deviceName. The damaged file
    // fails both its read and its save.
    QCOMPARE(mServices->tips,
             (QStringList {"0:Successfully read the current configuration page",
                           "1:Failed to read the current configuration page configuration",
                           "1:Failed to keep the current device configuration: The configuration Broken cannot be "
                           "used: the file is damaged (unterminated object at byte 3)"}));
    QCOMPARE(mServices->events, QStringList {"device_reset/reset/fail"});
    QCOMPARE(mServices->warnings, QList<int> {1});
    QCOMPARE(readJsonObject(fresh).value("deviceName").toString(), QString("ZEPHRA"));
    QString why;
    // The bus traffic of one routine never overlaps another's.
    QVERIFY2(SimBus::checkNoInterleaving(mKeyboard->bus()->bus()->transcript(), &why), qPrintable(why));
}

void TestProfileTasks::refusedTaskReportsFailure()
{
    QVERIFY(QDir().mkpath(mFolder));
    const QString good = mFolder + "/Good.json";
    writeObject(good, readJsonObject(kFactory));

    mController->readConfigData(good);
    mController->readConfigData(good);
    // The device leaves while the first routine is out: the second is refused, and says so.
    HDeviceManager::instance()->getDevice(-1)->setRemoved(true);
    QVERIFY(settle());
    QCOMPARE(mServices->tips.size(), 2);
    QCOMPARE(mServices->tips.at(1), QString("1:Failed to read the current configuration page configuration"));
    QCOMPARE(mServices->warnings.size(), 1);
    // Even the refused routine pairs its loading start with a stop.
    QCOMPARE(mServices->loadingStarts, 2);
    QCOMPARE(mServices->loadingStops, 2);
}

// A profile the keyboard's plan refuses: the tip the window shows says why, behind the message it always shows,
// and nothing is written. A write the keyboard does not take keeps the message alone.
void TestProfileTasks::refusedProfileSaysWhy_data()
{
    QTest::addColumn<QString>("member");
    QTest::addColumn<QJsonValue>("value");
    // The register whose write the simulated keyboard refuses.
    QTest::addColumn<int>("failWriteAt"); // -1: none
    QTest::addColumn<QString>("reason");
    QTest::addColumn<bool>("writes");

    // The factory light list with its first entry's speed set to 99, for the speed-range row.
    QJsonArray light = readJsonObject(kFactory).value("light").toArray();
    QJsonObject first = light.at(0).toObject();
    first.insert("speed", 99);
    light.replace(0, first);

    QTest::newRow("plan: light mode out of range")
        << "lightModel" << QJsonValue(QJsonObject {{"index", 99}}) << -1
        << "the light mode in the configuration cannot be used (mode out of range)" << false;
    QTest::newRow("plan: light speed out of range")
        << "light" << QJsonValue(light) << -1
        << "the light speed in the configuration cannot be used (speed out of range)" << false;
    // The profile is left as the factory's. The plan accepts it, so some writes go out before the
    // refused light-mode write. The tip is then the message alone.
    QTest::newRow("commit: the light mode write fails")
        << QString() << QJsonValue() << int(Quenby8a::kRegLightMode) << QString() << true;
}

void TestProfileTasks::refusedProfileSaysWhy()
{
    QFETCH(QString, member);
    QFETCH(QJsonValue, value);
    QFETCH(int, failWriteAt);
    QFETCH(QString, reason);
    QFETCH(bool, writes);

    QVERIFY(QDir().mkpath(mFolder));
    const QString path = mFolder + "/Refused.json";
    QJsonObject profile = readJsonObject(kFactory);
    // An empty member leaves the factory profile as it is.
    if (!member.isEmpty())
        profile.insert(member, value);
    writeObject(path, profile);
    SimQuenbyKeyboard* keyboard = mKeyboard->keyboard();
    if (failWriteAt >= 0)
        keyboard->failWritesAt(quint32(failWriteAt));
    // Only the commands of the routine below are counted.
    keyboard->clearCommands();

    mController->readConfigData(path);
    QVERIFY(settle());
    const QString message = QStringLiteral("1:Failed to read the current configuration page configuration");
    // With a reason, the tip is the message, then ": ", then the reason. For example: "1:Failed to
    // read the current configuration page configuration: the light mode in the configuration
    // cannot be used (mode out of range)".
    QCOMPARE(mServices->tips, QStringList {reason.isEmpty() ? message : message + ": " + reason});
    bool wrote = false;
    for (const auto& command : keyboard->commands())
        wrote = wrote || command.isWrite();
    QCOMPARE(wrote, writes);
}

void TestProfileTasks::noDeviceRefusesAtOnce()
{
    QVERIFY(mKeyboard->removeDevice());
    // Both calls refuse at once, and together they leave a single event and a single loading start
    // and stop.
    QVERIFY(!mController->setDefaultFlash());
    QVERIFY(!mController->setDefaultConfig());
    QCOMPARE(mServices->events, QStringList {"device_reset/get_defaultpath/fail"});
    QVERIFY(settle());
    QCOMPARE(mServices->loadingStarts, 1);
    QCOMPARE(mServices->loadingStops, 1);
    // Without a device there is no profile folder, and nothing is created in the root.
    QCOMPARE(mController->profileFolder(), QString());
    mView->deviceDataChanged();
    // Not even the profile root is created.
    QVERIFY(!QFileInfo::exists(ProgramFolders::profileRoot()));
}

void TestProfileTasks::resetRestoresDeviceAndProfile()
{
    // A fresh emulator serves as the reference for the factory key functions.
    SimQuenbyKeyboard factoryKeyboard;
    SimQuenbyKeyboard* keyboard = mKeyboard->keyboard();
    // Gives key 0 the default function of key 1, so the device differs from factory before the
    // reset.
    keyboard->setKeyFunctionAt(0, SimQuenbyKeyboard::defaultKeyFunctionAt(1));
    QVERIFY(keyboard->keyFunctions() != factoryKeyboard.keyFunctions());

    QVERIFY(QDir().mkpath(mFolder));
    const QString mine = mFolder + "/Mine.json";
    writeObject(mine, QJsonObject {{"configVersion", 2}, {"mine", true}});
    const QDateTime saved = QFileInfo(mine).lastModified();
    // The current profile is named relative to the device folder; the reset rewrites Mine.json.
    mServices->configPath = "Mine.json";
    // The screen page shows the factory mode again.
    FOledModel oled;
    // Starting from mode 3, the reset must set mode 1 and emit exactly one change signal.
    oled.setOledMode(3);
    mServices->setOledModel(&oled);
    QSignalSpy modeChanged(&oled, &FOledModel::oledModeChanged);

    QVERIFY(mController->setDefaultConfig());
    QVERIFY(settle());
    QCOMPARE(mServices->tips, QStringList {"0:Factory settings restored successfully"});
    QCOMPARE(keyboard->keyFunctions(), factoryKeyboard.keyFunctions());
    QCOMPARE(oled.oledMode(), 1);
    QCOMPARE(modeChanged.count(), 1);
    mServices->setOledModel(nullptr);

    const QJsonObject profile = readJsonObject(mine);
    const QJsonObject factory = readJsonObject(kFactory);
    // After the reset the profile equals the factory's except for updateAt and fwVersion. createAt
    // is copied from the factory file, updateAt is within a second of the earlier save, and
    // fwVersion is read from the image model.
    QCOMPARE(without(profile, {"updateAt", "fwVersion"}), without(factory, {"updateAt", "fwVersion"}));
    QCOMPARE(profile.value("createAt"), factory.value("createAt"));
    QVERIFY(qAbs(parseStamp(profile.value("updateAt").toString()).secsTo(saved)) <= 1);
    QCOMPARE(profile.value("fwVersion").toInt(-1), 300);

    // A device whose version reads -1 leaves the profile as it is.
    writeObject(mine, QJsonObject {{"mine", true}});
    mImage->setVersion("-1");
    // The refusal leaves the file byte-for-byte as the marker object.
    QVERIFY(!mController->resetMouseConfigFile(mine));
    QCOMPARE(readJsonObject(mine), (QJsonObject {{"mine", true}}));
    // A version that is no number is stored as 0.
    mImage->setVersion("abc");
    QVERIFY(mController->resetMouseConfigFile(mine));
    QCOMPARE(readJsonObject(mine).value("fwVersion").toInt(-1), 0);
}

void TestProfileTasks::modelWithoutFactoryProfile()
{
    QVERIFY(mKeyboard->removeDevice());
    // Any pid now yields a CoreTestDevice; pid 7 is a model with no factory profile.
    HDeviceManager::instance()->setFactory([](int pid) { return new CoreTestDevice(pid); });
    QVERIFY(HDeviceManager::instance()->createDevice(7));
    QVERIFY(QDir().mkpath(mFolder));
    const QString path = mFolder + "/Mine.json";
    writeObject(path, QJsonObject {{"mine", true}});

    QVERIFY(!mController->setDefaultConfig());
    // The refusal comes before any routine starts, so no loading is counted.
    QCOMPARE(mServices->loadingStarts, 0);
    QCOMPARE(mServices->events, QStringList {"device_reset/get_defaultpath/fail"});

    QVERIFY(!mController->resetMouseConfigFile(path));
    QVERIFY(!mController->createMouseConfigFile(path));
    mController->createMouseConfig(path);
    QVERIFY(settle());
    QCOMPARE(readJsonObject(path), (QJsonObject {{"mine", true}}));
    // The queued createMouseConfig fails too: it adds the second event and leaves the file
    // unchanged.
    QCOMPARE(mServices->events.size(), 2);

    KBaseDevice* device = HDeviceManager::instance()->getDevice(7);
    // Waiting for liveCount to reach zero ensures no CoreTestDevice outlives this test.
    device->setRemoved(true);
    HDeviceManager::instance()->removeDevice(7);
    WAIT_COMPARE(CoreTestDevice::liveCount(), 0);
}

void TestProfileTasks::deletingTheCurrentProfile()
{
    QVERIFY(mController->createConfig(mFolder, "Mine"));
    QVERIFY(mController->createConfig(mFolder, "Other"));
    QVERIFY(settle());
    mServices->configPath = "Mine.json";
    QCOMPARE(mController->currentProfilePath(), mFolder + "/Mine.json");

    // The profile the device is set to stays; any other goes.
    QVERIFY(!mController->deleteConfigFile(mFolder + "/Mine.json"));
    QVERIFY(QDir().mkpath(mFolder + "/sub"));
    // A path that reaches the current profile through ".." is refused as well, so the check is
    // made on the resolved path.
    QVERIFY(!mController->deleteConfigFile(mFolder + "/sub/../Mine.json"));
    QCOMPARE(readJsonObject(mFolder + "/Mine.json").value("deviceName").toString(), QString("ZEPHRA"));
    // Deleting another profile succeeds and does not change the current profile's name.
    QVERIFY(mController->deleteConfigFile(mFolder + "/Other.json"));
    QVERIFY(!QFile::exists(mFolder + "/Other.json"));
    QCOMPARE(mServices->configPath, QString("Mine.json"));
}

QTEST_MAIN(TestProfileTasks)
#include "tst_profiletasks.moc"
