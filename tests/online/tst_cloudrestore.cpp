/*
 * Runs the cloud restore end to end against a local HTTP server and a simulated keyboard, then
 * checks what the user's profile and macro folders hold afterwards. init wipes the config location
 * and builds the server, the keyboard fixture, the recording services and the view, macro and
 * light models, wires them into the services, and writes a factory profile plus local-only
 * profiles and macros; cleanup waits for pending device work and then tears everything down. Each
 * row scripts the two queries and the two archive downloads through scriptBackups, calls
 * downloadCloud, and waits on the sig_finish or sigchangeUi spy. It then compares folder
 * snapshots, tips, analytics events and the keyboard's light-mode register. restoreLeftAtExit
 * instead leaves a half-done FolderSwap journal behind and checks the recovery that a start-up
 * runs.
 */
#include "ArchiveFixtures.h"
#include "JsonFiles.h"
#include "LocalHttpServer.h"
#include "LogCapture.h"
#include "QuenbyKeyboardFixture.h"
#include "NamedDevice.h"
#include "RecordingServices.h"

#include "common/DeviceIds.h"
#include "common/ProgramFolders.h"
#include "devices/keyboard/FDeviceQuenby_8a.h"
#include "hid/HDeviceManager.h"
#include "hid/HWork.h"
#include "models/device/KImageModel.h"
#include "models/device/KLightModel.h"
#include "models/device/KLightModelItem.h"
#include "models/keys/HMacroName.h"
#include "models/keys/HMacroType.h"
#include "online/FDownLoadFile.h"
#include "online/FolderSwap.h"
#include "online/KNetBase.h"
#include "online/KNetCommon.h"
#include "profiles/HConfigView.h"
#include "profiles/KConfigFileController.h"
#include "sim/keyboard/SimQuenbyKeyboard.h"
#include "sim/keyboard/SimQuenbyTables.h"
#include "TestWait.h"

#include <QDir>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QSignalSpy>
#include <QStandardPaths>
#include <QThread>
#include <QtTest>

#include <memory>

using namespace ArchiveFixtures;

namespace {

// Paths of the two queries that locate the backups; fullRestore expects the macro one first with
// an empty configType, and the profile one with the device name.
const QByteArray kMacroQuery = "/v1/driver/macro/config/get";
const QByteArray kProfileQuery = "/v1/driver/config2/get";
// Resource holding the keyboard's factory profile; init writes it as the user's current profile
// and restoredProfile starts from it.
const QString kFactory = QStringLiteral(":/common/newUI/Quenby_8a/Quenby_8ADefaultConfig.json");
// Short time-out, set only in rows about a silent or stalled reply; each of those rows also waits
// twice this long after the end to show that no late second result comes.
constexpr int kTimeoutMs = 300;

// Serves an archive as raw bytes with a chosen status, without the JSON helper, so rows can answer
// the archive URL with a 404 page or a 302.
LocalHttpServer::Reply file(const QByteArray& body, int status = 200)
{
    LocalHttpServer::Reply reply;
    reply.status = status;
    reply.body = body;
    return reply;
}

// The factory profile with another light effect: what the device shows once the profile is applied.
QByteArray restoredProfile()
{
    // Starting from the factory file and changing only the light effect keeps every other field as
    // the device takes it, so the apply step runs and its effect can be read back.
    QJsonObject profile = readJsonObject(kFactory);
    // Worked through fullRestore: light effect index 2 here turns the light-mode register from 1
    // to 3 and shows as 2 on the logo item of the light model.
    profile.insert("lightModel", QJsonObject{{"index", 2}});
    return QJsonDocument(profile).toJson();
}

// A macro in the older flat format, with fields such as IgnoreDelayTime and a Macro array of key
// events; fullRestore expects it rewritten with a list array and without IgnoreDelayTime.
QByteArray oldFormatMacro()
{
    const QJsonArray events{QJsonObject{{"ValueType", 3}, {"KeyValue", 0x41}, {"State", 0}, {"TimeLapse", 10}},
                            QJsonObject{{"ValueType", 3}, {"KeyValue", 0x41}, {"State", 1}, {"TimeLapse", 0}}};
    return QJsonDocument(QJsonObject{{"IgnoreDelayTime", 1}, {"MacroType", 0}, {"RepeatTimes", 3},
                                     {"Name", "Combo"}, {"Macro", events}})
        .toJson(QJsonDocument::Compact);
}

} // namespace

// The restore against the local server and the simulated keyboard: the whole job, each way it ends early,
// and archives that must change nothing.
class tst_CloudRestore : public QObject
{
    Q_OBJECT
private slots:
    // Test mode points QStandardPaths at test locations for the whole run, before any row touches
    // the folders.
    void initTestCase()
    {
        QStandardPaths::setTestModeEnabled(true);
        // The local server listens on localhost, so that is the host set for the network classes.
        KNetCommon::setCheckHost(QStringLiteral("localhost"));
    }

    void init()
    {
        // Each row starts from an empty config location, so the snapshots it takes hold only what
        // init and the row itself wrote.
        QDir(ProgramFolders::configLocation()).removeRecursively();
        m_server = std::make_unique<LocalHttpServer>();
        // Every request built on the API base now goes to this row's server.
        KNetBase::setApiBase(m_server->baseUrl());
        m_keyboard = std::make_unique<QuenbyKeyboardFixture>();
        // A keyboard that cannot be opened ends the row here; the apply step and every light-mode
        // register check need it.
        QVERIFY(m_keyboard->openDevice());
        m_services = std::make_unique<RecordingServices>();
        m_services->token = QStringLiteral("tok-1");
        // The current profile is a bare file name; endsEarly swaps in a relative path to show that
        // anything other than a bare name ends the restore with a path error.
        m_services->configPath = QStringLiteral("Default configuration.json");
        m_controller = std::make_unique<KConfigFileController>();
        m_view = std::make_unique<HConfigView>();
        m_names = std::make_unique<HMacroName>();
        m_type = std::make_unique<HMacroType>();
        m_lights = std::make_unique<KLightModel>();
        // fullRestore reads the logo item's model after the apply, to see the restored light
        // effect reach the models as well as the device.
        m_lights->setLogo(new KLightModelItem(m_lights.get()));
        m_lights->setWheel(new KLightModelItem(m_lights.get()));
        m_image = std::make_unique<KImageModel>();
        // The image model and the current device carry the same name; the profile folder and the
        // configType of the profile query both follow it.
        m_image->setDeviceName(QStringLiteral("ZEPHRA"));
        nameDevice(QStringLiteral("ZEPHRA"));
        m_image->setVersion("300");
        m_services->setConfigFileController(m_controller.get());
        m_services->setConfigView(m_view.get());
        m_services->setMacroName(m_names.get());
        m_services->setMacroType(m_type.get());
        m_services->setLightModel(m_lights.get());
        m_services->setImageModel(m_image.get());
        m_restore = std::make_unique<FDownLoadFile>();
        // A request gets the short time-out only where a row is about one: on a loaded machine an answered
        // request can take longer than that.
        m_restore->setTimeouts(TestWait::kBoundMs, TestWait::kBoundMs);
        // A successful job gives sigchangeUi and no sig_finish, a failed one the reverse; rows
        // wait on the signal their case should give and expect the other at 0.
        m_finished = std::make_unique<QSignalSpy>(m_restore.get(), &FDownLoadFile::sig_finish);
        m_changed = std::make_unique<QSignalSpy>(m_restore.get(), &FDownLoadFile::sigchangeUi);

        // What the user has before the restore.
        writeFile(profiles() + "/Default configuration.json", readFileBytes(kFactory));
        // Next to the current profile go a local-only profile, its picture and two macros. One
        // macro shares its name with the Combo.json in the cloud archives, so rows can tell kept,
        // replaced and added files apart.
        writeFile(profiles() + "/Local only.json", "{\"mine\":1}");
        writeFile(profiles() + "/Local only.png", "picture");
        writeFile(macros() + "/Combo.json", "{\"macroName\":\"local\",\"list\":[]}");
        writeFile(macros() + "/Local macro.json", "{\"macroName\":\"kept\",\"list\":[]}");
    }

    void cleanup()
    {
        // Device work queued by the apply step has to drain before the keyboard and the models it
        // uses are destroyed; a queue still busy after the bound fails the row.
        QVERIFY(QTest::qWaitFor([this] { return HWork::pendingCount() == 0; }, TestWait::kBoundMs));
        m_changed.reset();
        m_finished.reset();
        m_restore.reset();
        m_image.reset();
        // The current device is cleared, so the next row's nameDevice starts from no device.
        CurrentDevice::clear();
        m_lights.reset();
        m_type.reset();
        m_names.reset();
        m_view.reset();
        m_controller.reset();
        m_services.reset();
        m_keyboard.reset();
        m_server.reset();
        // An empty factory is set on the device manager, so no row inherits the one in use during
        // this row.
        HDeviceManager::instance()->setFactory({});
    }

    void fullRestore()
    {
        // Cloud macros: the old-format Combo, an explicit folder entry and a new macro inside it.
        // Cloud profiles: a replacement for the current one, a new profile and its picture.
        scriptBackups(zip({{"Combo.json", oldFormatMacro()}, {"folder/", QByteArray(), kFolder},
                           {"folder/New.json", "{\"macroName\":\"new\",\"list\":[]}"}}),
                      zip({{"Default configuration.json", restoredProfile()},
                           {"Cloud.json", "{\"cloud\":1}"},
                           {"Cloud.png", "picture"}}));
        // The profile view is expected to ask for its selected index again exactly once, when its
        // list is rebuilt after the swap.
        QSignalSpy reselect(m_view.get(), &HConfigView::getItemIndexAgain);
        QCOMPARE(m_keyboard->keyboard()->registerValue(SimQuenby::kRegLightMode), 1u);
        // Captures log lines together with the thread that wrote each one; below, it shows where
        // the archives were unpacked.
        LogCapture logs;
        QList<QThread*> resultThreads;
        // Records the thread that delivers sigchangeUi, to show the one result arrives on this
        // thread.
        connect(m_restore.get(), &FDownLoadFile::sigchangeUi, this,
                [&resultThreads] { resultThreads.append(QThread::currentThread()); });

        m_restore->downloadCloud();
        // isRunning is true as soon as the call returns and false by the time sigchangeUi arrives.
        QVERIFY(m_restore->isRunning());
        WAIT_COMPARE(m_changed->count(), 1);
        QVERIFY(!m_restore->isRunning());
        QCOMPARE(m_finished->count(), 0);
        // Both archives were unpacked off the GUI thread, which heard the one result.
        const QList<const void*> unpackers = logs.threadsOf("[Info] unpacking the archive beside");
        // One unpacking line for each of the two archives, and neither written by the GUI thread.
        QCOMPARE(unpackers.size(), 2);
        QVERIFY(!unpackers.contains(QThread::currentThread()));
        QCOMPARE(resultThreads, QList<QThread*> {QThread::currentThread()});

        // Four requests in order: where the macros are, the macros, where the profiles are, the profiles.
        const QList<LocalHttpServer::Request>& requests = m_server->requests();
        // The order is fixed: the macro query carries the token, the macro archive URL it returned
        // is fetched without an Authorization header, and only then come the profile query and the
        // profile archive.
        QCOMPARE(requests.size(), 4);
        QCOMPARE(requests[0].path, kMacroQuery);
        QCOMPARE(requests[0].body, QByteArray("{\"configType\":\"\"}"));
        QCOMPARE(requests[0].header("Authorization"), QByteArray("tok-1"));
        QCOMPARE(requests[1].path, QByteArray("/m.zip"));
        QVERIFY(!requests[1].hasHeader("Authorization"));
        QCOMPARE(requests[2].path, kProfileQuery);
        QCOMPARE(requests[2].body, QByteArray("{\"configType\":\"ZEPHRA\"}"));
        QCOMPARE(requests[3].path, QByteArray("/p.zip"));

        // Macros: the old format converted, new ones added, local-only ones kept.
        const QJsonObject converted = readJsonObject(macros() + "/Combo.json");
        // The old-format Combo from the cloud took the place of the local Combo and was converted
        // to the current format on the way.
        QVERIFY(converted.value("list").isArray());
        QVERIFY(!converted.contains("IgnoreDelayTime"));
        QCOMPARE(readJsonObject(macros() + "/folder/New.json").value("macroName").toString(), QString("new"));
        QCOMPARE(readJsonObject(macros() + "/Local macro.json").value("macroName").toString(), QString("kept"));
        // The macro name model is reloaded after the swap; it must list the new folder, the
        // converted macro and the local-only macro.
        QStringList tree;
        for (int i = 0; i < m_names->getItemValue(); ++i)
            tree << m_names->getItemText(i);
        QVERIFY2(tree.contains("folder") && tree.contains("Combo") && tree.contains("Local macro"), qPrintable(tree.join(',')));

        // Profiles: replaced and added, the local one kept; the current one applied to the device and the models.
        QCOMPARE(readFileBytes(profiles() + "/Default configuration.json"), restoredProfile());
        // A profile that exists only in the cloud is added, and one that exists only locally keeps
        // its bytes.
        QCOMPARE(readFileBytes(profiles() + "/Cloud.json"), QByteArray("{\"cloud\":1}"));
        QCOMPARE(readFileBytes(profiles() + "/Local only.json"), QByteArray("{\"mine\":1}"));
        // The register goes from 1 to 3 only if the current profile was applied to the keyboard
        // and not just written to disk.
        QCOMPARE(m_keyboard->keyboard()->registerValue(SimQuenby::kRegLightMode), 3u);
        QCOMPARE(m_lights->logo()->model(), 2);
        QStringList list;
        for (int i = 0; i < m_view->getItemValue(); ++i)
            list << m_view->getItemText(i);
        QVERIFY2(list.contains("Cloud") && list.contains("Local only"), qPrintable(list.join(',')));
        QCOMPARE(reselect.count(), 1);

        // One tip for the whole job, and one success event for each archive.
        QCOMPARE(m_services->tips, QStringList{"0:Successfully downloaded cloud configuration"});
        QCOMPARE(m_services->events,
                 (QStringList{"driver_cloud/download/success", "driver_cloud/download/success"}));
        // Nothing of the swap is left beside the folders.
        for (const QString& folder : {ProgramFolders::configLocation(), ProgramFolders::profileRoot()})
            QCOMPARE(QDir(folder).entryList({".*"}, QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot), QStringList());
        // Apart from leaving no hidden entries beside the config and profile roots, a completed
        // swap has to remove its journal.
        QVERIFY(!QFileInfo::exists(FDownLoadFile::swapJournal()));
        // One busy indicator was raised for the job and none is left up.
        QCOMPARE(m_services->open(), 0);
        QCOMPARE(m_services->loadingStarts, 1);
    }

    // No macro backup on the server: straight to the profiles, the macro folder untouched.
    void noMacroBackup()
    {
        // An empty macro archive makes scriptBackups answer the macro query with an empty path,
        // which the restore takes as no macro backup; so three requests are made, not four.
        scriptBackups(QByteArray(), zip({{"Default configuration.json", restoredProfile()}}));
        const QMap<QString, QByteArray> macroFiles = snapshot(macros());
        m_restore->downloadCloud();
        WAIT_COMPARE(m_changed->count(), 1);
        QCOMPARE(m_server->requests().size(), 3);
        QCOMPARE(snapshot(macros()), macroFiles);
        QCOMPARE(m_keyboard->keyboard()->registerValue(SimQuenby::kRegLightMode), 3u);
    }

    // The server refuses the macros: the restore ends there, the profiles are not asked for, and the one tip says
    // it was the macros. Half a restore would leave macros and profiles that were never backed up together.
    void macrosRefusedNothingChanged()
    {
        scriptBackups(QByteArray(), zip({{"Default configuration.json", restoredProfile()}}));
        // Code 1 with a msg refuses the macro query; the restore stops before any profile request,
        // so exactly one request is recorded.
        m_server->script(kMacroQuery, LocalHttpServer::jsonReply("{\"code\":1,\"msg\":\"failed\"}"));
        const QMap<QString, QByteArray> before = snapshot(ProgramFolders::configLocation());
        // Read before the job, so the check below shows nothing reached the device.
        const quint32 lightMode = m_keyboard->keyboard()->registerValue(SimQuenby::kRegLightMode);
        m_restore->downloadCloud();
        WAIT_COMPARE(m_finished->count(), 1);
        QVERIFY(!m_restore->isRunning());
        QCOMPARE(m_changed->count(), 0);
        QCOMPARE(m_server->requests().size(), 1);
        QCOMPARE(snapshot(ProgramFolders::configLocation()), before);
        QCOMPARE(m_keyboard->keyboard()->registerValue(SimQuenby::kRegLightMode), lightMode);
        // For this refusal the tip ends in the server's msg, with its first letter capitalised
        // after the macro prefix.
        QCOMPARE(m_services->tips, QStringList{"1:Failed to download macro file: Failed"});
    }

    // The macros came whole, the profiles did not: neither folder changes. The restore put the macros in place
    // before it fetched the profiles, so macros the user had deleted came back with a failure tip.
    void profilesFailAfterTheMacros_data()
    {
        // A missing or damaged archive and a refused query share the download tip, the refusal
        // adding Login timeout; a present but empty filePath asks the user to upload first.
        QTest::addColumn<QString>("mode");
        QTest::addColumn<QString>("tip");
        QTest::newRow("profile archive missing") << "missing" << "1:Failed to download device configuration file";
        QTest::newRow("profile archive damaged") << "damaged" << "1:Failed to download device configuration file";
        QTest::newRow("profile query refused")
            << "refused" << "1:Failed to download device configuration file: Login timeout";
        QTest::newRow("no profile backup") << "no path" << "1:Please upload the file before downloading";
    }
    void profilesFailAfterTheMacros()
    {
        QFETCH(QString, mode);
        QFETCH(QString, tip);
        // The cloud keeps the two macros the user deleted since.
        const QByteArray cloudMacros = zip({{"Deleted one.json", "{\"macroName\":\"gone\",\"list\":[]}"},
                                            {"Deleted two.json", "{\"macroName\":\"gone too\",\"list\":[]}"}});
        QByteArray cloudProfiles = zip({{"Default configuration.json", restoredProfile()}});
        // Cutting off half the bytes leaves an archive that cannot be unpacked whole.
        if (mode == "damaged")
            cloudProfiles.chop(cloudProfiles.size() / 2);
        scriptBackups(cloudMacros, cloudProfiles);
        // The profile archive URL answers with an HTML 404 page in place of a zip.
        if (mode == "missing")
            m_server->script("/p.zip", file("<html>Not Found</html>", 404));
        if (mode == "refused")
            m_server->script(kProfileQuery, LocalHttpServer::jsonReply("{\"code\":10011}"));
        if (mode == "no path")
            m_server->script(kProfileQuery, LocalHttpServer::jsonReply("{\"code\":0,\"data\":{\"filePath\":\"\"}}"));
        // The list is loaded before the job so the list shown afterwards can be compared; it must
        // not gain the macros that came from the cloud.
        const QMap<QString, QByteArray> before = snapshot(ProgramFolders::configLocation());
        QStringList library;
        m_names->initFromFile(QString(), true);
        for (int i = 0; i < m_names->getItemValue(); ++i)
            library << m_names->getItemText(i);

        m_restore->downloadCloud();
        WAIT_COMPARE(m_finished->count(), 1);
        QCOMPARE(m_services->tips, QStringList{tip});
        QCOMPARE(snapshot(ProgramFolders::configLocation()), before);
        // Even though the macro archive was sound, its macros are not in the folder.
        QVERIFY(!QFileInfo::exists(macros() + "/Deleted one.json"));
        QStringList shown;
        for (int i = 0; i < m_names->getItemValue(); ++i)
            shown << m_names->getItemText(i);
        QCOMPARE(shown, library);
        // No journal is left behind when the swap never ran.
        QVERIFY(!QFileInfo::exists(FDownLoadFile::swapJournal()));
    }

    // The folders cannot be put in place (here the swap's journal cannot be written): nothing changes, and the
    // tip says the downloaded configuration was not used, and why.
    void swapRefused()
    {
        scriptBackups(zip({{"Cloud macro.json", "{\"macroName\":\"cloud\",\"list\":[]}"}}),
                      zip({{"Default configuration.json", restoredProfile()}}));
        // A directory at the journal's path keeps the journal file from being written, so the
        // restore is refused before any folder moves.
        QVERIFY(QDir().mkpath(FDownLoadFile::swapJournal()));
        const QMap<QString, QByteArray> before = snapshot(ProgramFolders::configLocation());
        m_restore->downloadCloud();
        WAIT_COMPARE(m_finished->count(), 1);
        QCOMPARE(m_services->tips.size(), 1);
        // Only the prefix is fixed; the reason that follows it comes from the failed journal
        // write.
        QVERIFY2(m_services->tips.first().startsWith(
                     "1:The downloaded configuration could not replace the current one, nothing was changed: "),
                 qPrintable(m_services->tips.first()));
        QCOMPARE(snapshot(ProgramFolders::configLocation()), before);
        // The busy indicator is down again even though the job ended at the swap.
        QCOMPARE(m_services->open(), 0);
    }

    // A restore the last run was ended in the middle of, as the next start finds it: undone or finished before
    // anything reads the folders, and what the user is told once the window shows. A journal that cannot be
    // used changes nothing, not even what a restore prepared beside the folders, and the user hears that the
    // restore could not be undone.
    void restoreLeftAtExit_data()
    {
        // stopAt is the FolderSwap step at which the swap is halted, or -1 for a hand-written
        // journal that cannot be read; recovery and notice are what the start-up check should
        // return and tell the user.
        QTest::addColumn<int>("stopAt");
        QTest::addColumn<int>("recovery");
        QTest::addColumn<bool>("replaced");
        QTest::addColumn<QString>("notice");
        // Halting at MovedIn of the first move leaves the macros swapped and the profiles not, and
        // recovery rolls that back.
        QTest::newRow("ended between the swaps")
            << int(FolderSwap::Step::MovedIn) << int(FolderSwap::Recovery::RolledBack) << false
            << "The cloud restore was interrupted: the profiles and macros were left as they were before it";
        // Halting at Done leaves both folders swapped with the journal still there; recovery
        // completes the swap and shows no notice.
        QTest::newRow("ended once both were swapped")
            << int(FolderSwap::Step::Done) << int(FolderSwap::Recovery::Completed) << true << QString();
        QTest::newRow("a journal that cannot be used")
            << -1 << int(FolderSwap::Recovery::Refused) << false
            << "A cloud restore was interrupted and could not be undone: the log says what is left";
    }
    void restoreLeftAtExit()
    {
        QFETCH(int, stopAt);
        // Snapshots taken before anything moves, compared after a rollback.
        const QMap<QString, QByteArray> oldMacros = snapshot(macros());
        const QMap<QString, QByteArray> oldProfiles = snapshot(profiles());
        // Each move pairs a live folder with a replacement beside it, named with the new suffix;
        // the replacements get one cloud file each.
        const QList<FolderSwap::Move> moves{{macros(), FolderSwap::besideName(macros(), "new")},
                                            {profiles(), FolderSwap::besideName(profiles(), "new")}};
        writeFile(moves.at(0).replacement + "/Cloud macro.json", "{\"macroName\":\"cloud\",\"list\":[]}");
        writeFile(moves.at(1).replacement + "/Cloud.json", restoredProfile());
        const QMap<QString, QByteArray> newMacros = snapshot(moves.at(0).replacement);
        const QMap<QString, QByteArray> newProfiles = snapshot(moves.at(1).replacement);
        // What a restore prepared and did not get to swap in.
        const QString prepared = FolderSwap::besideName(profiles(), "restore");
        writeFile(prepared + "/files/Cloud.json", "{}");
        if (stopAt < 0) {
            // A journal cut off inside its moves array cannot be parsed, so recovery has to refuse
            // it.
            writeFile(FDownLoadFile::swapJournal(), "{\"done\":false,\"moves\":[");
        } else {
            const auto step = FolderSwap::Step(stopAt);
            // Between the swaps: the macros already the restore's, the profiles not yet.
            const int index = step == FolderSwap::Step::Done ? -1 : 0;
            // The hook returns false only at the chosen step and move, which halts the swap there;
            // every other step is allowed.
            FolderSwap::setStepHook([step, index](FolderSwap::Step at, int i) { return !(at == step && i == index); });
            QString why;
            FolderSwap::swap(FDownLoadFile::swapJournal(), ProgramFolders::configLocation(), moves, &why);
            // The hook is cleared so later swaps in this run are not cut short.
            FolderSwap::setStepHook({});
        }
        QVERIFY(QFile::exists(FDownLoadFile::swapJournal()));
        const QMap<QString, QByteArray> before = snapshot(ProgramFolders::configLocation());

        LogCapture logs;
        // The start-up recovery reads the journal and reports what it did; noticeOf turns that
        // result into the user's message, empty for a completed swap.
        const FolderSwap::Recovery found = FDownLoadFile::finishRestoreLeftAtExit();
        QTEST(int(found), "recovery");
        QTEST(FDownLoadFile::noticeOf(found), "notice");
        // A refused journal leaves every file as it was, the journal and the prepared folder
        // included, and the journal's path is logged as an error.
        if (found == FolderSwap::Recovery::Refused) {
            QCOMPARE(snapshot(ProgramFolders::configLocation()), before);
            QVERIFY(logs.contains("[Error] the journal of an interrupted restore cannot be used, nothing was changed: "
                                  + FDownLoadFile::swapJournal()));
            return;
        }
        QFETCH(bool, replaced);
        // A rollback restores the old contents of both folders, a completion leaves the
        // replacements.
        QCOMPARE(snapshot(macros()), replaced ? newMacros : oldMacros);
        QCOMPARE(snapshot(profiles()), replaced ? newProfiles : oldProfiles);
        QVERIFY(!QFile::exists(FDownLoadFile::swapJournal()));
        for (const QString& folder : {ProgramFolders::configLocation(), ProgramFolders::profileRoot()})
            QCOMPARE(QDir(folder).entryList({".*"}, QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot), QStringList());
    }

    // Every early end: one error tip, sig_finish, nothing changed in either folder.
    void endsEarly_data()
    {
        QTest::addColumn<QString>("mode");
        QTest::addColumn<QString>("tip");
        QTest::addColumn<QStringList>("events");
        // Adds one row: the mode the test acts on, the one tip expected and the analytics events
        // expected.
        const auto row = [](const char* name, const char* mode, const QString& tip, const QStringList& events) {
            QTest::newRow(name) << QString(mode) << tip << events;
        };
        // A failed query records fail; once an archive has unpacked, success is recorded before
        // any later fail.
        const QStringList fail{"driver_cloud/download/fail"};
        const QStringList unpackedThenFail{"driver_cloud/download/success", "driver_cloud/download/fail"};
        // A server's answer that ends the restore names the part that failed.
        const QString macroTip = "1:Failed to download macro file: ";
        const QString profileTip = "1:Failed to download device configuration file: ";
        const QString network = "Network connection error, please try later";
        // Code 10011 is reported as Login timeout after the part's prefix.
        row("macro query refused", "macro refused", macroTip + "Login timeout", fail);
        row("macro query timed out", "macro silent", macroTip + network, fail);
        row("profile query refused", "profile refused", profileTip + "Login timeout", fail);
        row("profile query timed out", "profile silent", profileTip + network, fail);
        row("no profile backup", "profile no path", "1:Please upload the file before downloading", fail);
        // A file URL in place of the macro archive's web address is not fetched; the tip carries
        // no reason and no event is recorded.
        row("macro archive not on the web", "macro file url", "1:Failed to download macro file", {});
        row("macro download stalled", "macro stalled", "1:Failed to download macro file", {});
        row("profile download stalled", "profile stalled", "1:Failed to download device configuration file", fail);
        // Both rows start without a profile folder; no json serves an archive that holds only a
        // picture.
        row("no profile in the archive", "no json", "1:No upload profile", unpackedThenFail);
        row("current profile not a bare name", "current path", "1:Error in file path", unpackedThenFail);
        // The device is renamed while the job runs, after the download and before the apply; a
        // success event has been recorded by then, and the profile is not applied.
        row("another device came meanwhile", "device changed", "1:Failed to synchronize profile",
            {"driver_cloud/download/success"});
    }
    void endsEarly()
    {
        QFETCH(QString, mode);
        QFETCH(QString, tip);
        QFETCH(QStringList, events);
        QByteArray macroArchive = zip({{"Combo.json", "{\"macroName\":\"cloud\",\"list\":[]}"}});
        QByteArray profileArchive = zip({{"Default configuration.json", restoredProfile()}});
        // Both modes remove the local profile folder; the picture-only archive is then kept only
        // for no json.
        if (mode == "no json" || mode == "current path") {
            QVERIFY(QDir(profiles()).removeRecursively());
            profileArchive = zip({{"picture.png", "png"}});
        }
        if (mode == "current path") {
            // For current path the archive is sound again, and only the relative configPath is
            // wrong.
            profileArchive = zip({{"Default configuration.json", restoredProfile()}});
            m_services->configPath = "../ZEPHRA/Default configuration.json";
        }
        // Modes starting with profile have no macro backup, so the profile step is the first to
        // fail.
        scriptBackups(mode.startsWith("profile") ? QByteArray() : macroArchive, profileArchive);
        LocalHttpServer::Reply silent;
        silent.silent = true;
        if (mode == "macro refused")
            m_server->script(kMacroQuery, LocalHttpServer::jsonReply("{\"code\":10011}"));
        if (mode == "macro silent")
            m_server->script(kMacroQuery, silent);
        if (mode == "profile refused")
            m_server->script(kProfileQuery, LocalHttpServer::jsonReply("{\"code\":10011}"));
        if (mode == "profile silent")
            m_server->script(kProfileQuery, silent);
        if (mode == "profile no path")
            m_server->script(kProfileQuery, LocalHttpServer::jsonReply("{\"code\":0,\"data\":{\"filePath\":\"\"}}"));
        if (mode == "macro file url")
            m_server->script(kMacroQuery, LocalHttpServer::jsonReply("{\"code\":0,\"data\":{\"filePath\":\"file:///etc/passwd\"}}"));
        if (mode == "macro stalled")
            m_server->script("/m.zip", silent);
        if (mode == "profile stalled")
            m_server->script("/p.zip", silent);
        // Only rows that wait for a time-out get the short one.
        if (mode.endsWith("silent") || mode.endsWith("stalled"))
            m_restore->setTimeouts(kTimeoutMs, kTimeoutMs);
        if (mode == "device changed") {
            // requestRecorded fires once per request; on the fourth, the profile archive, the
            // device gets another name in both the image model and the current device.
            connect(m_server.get(), &LocalHttpServer::requestRecorded, this, [this] {
                if (m_server->requests().size() == 4) {
                    m_image->setDeviceName(QStringLiteral("OTHER"));
                    nameDevice(QStringLiteral("OTHER"));
                }
            });
        }
        // The folder snapshot and the register value are taken before the job, to show afterwards
        // that an early end changed neither.
        const QMap<QString, QByteArray> before = snapshot(ProgramFolders::configLocation());
        const quint32 lightMode = m_keyboard->keyboard()->registerValue(SimQuenby::kRegLightMode);

        m_restore->downloadCloud();
        WAIT_COMPARE(m_finished->count(), 1);
        QVERIFY(!m_restore->isRunning());
        QCOMPARE(m_services->tips, QStringList{tip});
        QCOMPARE(m_services->events, events);
        QCOMPARE(m_changed->count(), 0);
        QCOMPARE(m_services->open(), 0);
        QCOMPARE(m_keyboard->keyboard()->registerValue(SimQuenby::kRegLightMode), lightMode);
        // Every early end leaves both folders as they were.
        QCOMPARE(snapshot(ProgramFolders::configLocation()), before);
        // Nothing more arrives after the time-outs.
        QTest::qWait(2 * kTimeoutMs);
        // Still one end and one tip after the wait.
        QCOMPARE(m_finished->count(), 1);
        QCOMPARE(m_services->tips.size(), 1);
    }

    void hostileArchives_data()
    {
        QTest::addColumn<bool>("macro");
        QTest::addColumn<QByteArray>("archive");
        QTest::addColumn<int>("status");
        // A valid macro body, so each row fails on its archive and not on its content.
        const QByteArray good = "{\"macroName\":\"evil\",\"list\":[]}";
        // Each row is an archive to refuse whole: names that climb out or are absolute, a link
        // followed by a file through it, too many entries, an entry of 67108865 bytes (64 MiB plus
        // one), bytes that are no zip, a name that is not UTF-8 or holds a NUL.
        const QList<QPair<QByteArray, QByteArray>> rows {
            {"../x", zip({{"Combo.json", good}, {"../x.json", good}})},
            {"absolute name", zip({{ProgramFolders::configLocation() + "/x.json", good}})},
            {"link then a file through it", zip({{"out", "../..", kLink}, {"out/x.json", good}})},
            {"too many entries", manyEntries()},
            {"oversize", zip({{"big.json", QByteArray(64 * 1024 * 1024 + 1, ' ')}})},
            {"not a zip", "PK but not really"},
            {"name not UTF-8", zip({{"Combo.json", good}, {{}, good, kRegular, "\xC4\xE4nderung.json"}})},
            {"NUL in a name", zip({{{}, good, kRegular, QByteArray("Combo.json\0../x.json", 19)}})},
            // Two of each are there already: 29 more would make 31.
            {"31 in one folder", thirtyOneInOneFolder()},
        };
        // Every row runs once for each archive, together with a 404 page and a 302 answer whose
        // body is a good zip; neither answer may be taken as the archive.
        for (bool macro : {true, false}) {
            const char* which = macro ? "macro archive" : "profile archive";
            for (const auto& row : rows)
                QTest::addRow("%s: %s", which, row.first.constData()) << macro << row.second << 200;
            QTest::addRow("%s: an HTML 404 page", which) << macro << QByteArray("<html>Not Found</html>") << 404;
            QTest::addRow("%s: a 302 page", which) << macro << zip({{"Combo.json", good}}) << 302;
        }
        // A profile the keyboard cannot use never takes the place of the user's: the restore once put it there,
        // and the apply that followed failed on it.
        const QByteArray anotherModel =
            QJsonDocument(QJsonObject{{"configVersion", 1}, {"pid", DeviceIds::kAbberly}}).toJson();
        // Archives that unpack but hold a profile the keyboard cannot take: cut-off JSON, an empty
        // file, an array in place of an object, or another model's profile.
        const QList<QPair<QByteArray, QByteArray>> profileRows {
            {"a damaged profile", zip({{"Default configuration.json", "{\"lightModel\": {\"index\""}})},
            {"an empty profile", zip({{"Default configuration.json", QByteArray()}})},
            {"a profile holding no configuration",
             zip({{"Default configuration.json", restoredProfile()}, {"Cloud.json", "[1, 2]"}})},
            {"another model's profile", zip({{"Default configuration.json", anotherModel}})},
        };
        for (const auto& row : profileRows)
            QTest::addRow("profile archive: %s", row.first.constData()) << false << row.second << 200;
    }
    void hostileArchives()
    {
        QFETCH(bool, macro);
        QFETCH(QByteArray, archive);
        QFETCH(int, status);
        // The archive this row does not test is a sound one.
        const QByteArray sound = zip({{"Default configuration.json", restoredProfile()}});
        // A profile archive refused after sound macros: the macros do not come alone.
        const QByteArray soundMacros = zip({{"Cloud macro.json", "{\"macroName\":\"cloud\",\"list\":[]}"}});
        // scriptBackups serves the row's bytes with status 200; the archive URL under test is then
        // scripted again with the row's own status.
        scriptBackups(macro ? archive : soundMacros, macro ? sound : archive);
        if (macro)
            m_server->script("/m.zip", file(archive, status));
        else
            m_server->script("/p.zip", file(archive, status));
        const QMap<QString, QByteArray> before = snapshot(ProgramFolders::configLocation());

        m_restore->downloadCloud();
        WAIT_COMPARE(m_finished->count(), 1);
        // The tip names only the archive that was refused, with no reason attached.
        QCOMPARE(m_services->tips, QStringList{macro ? "1:Failed to download macro file"
                                                      : "1:Failed to download device configuration file"});
        QCOMPARE(m_changed->count(), 0);
        // Both folders byte for byte as before, and nothing beside them.
        QCOMPARE(snapshot(ProgramFolders::configLocation()), before);
        // No x.json may appear in the folder above the config location, where a ../ name or the
        // link would have led.
        QVERIFY(!QFileInfo::exists(QFileInfo(ProgramFolders::configLocation()).absolutePath() + "/x.json"));
    }

    // The apply step fails on the device: the job ends, the busy indicator goes down.
    void applyFails()
    {
        // No macro backup, so only the profile is restored and applied.
        scriptBackups(QByteArray(), zip({{"Default configuration.json", restoredProfile()}}));
        // Write faults are injected on the keyboard's bus device, so the apply of the restored
        // profile is refused.
        m_keyboard->bus()->bus()->failNext(m_keyboard->keyboard()->busDeviceId(), SimBus::Fault::Write, 1000);
        m_restore->downloadCloud();
        WAIT_COMPARE(m_finished->count(), 1);
        QCOMPARE(m_changed->count(), 0);
        // The archive counted as a success before the apply failed, and the tip carries the
        // device's refusal.
        QCOMPARE(m_services->tips, QStringList{"1:Failed to synchronize profile: the device refused the request"});
        QCOMPARE(m_services->events, QStringList{"driver_cloud/download/success"});
        // The busy indicator raised for the job goes down once the apply fails.
        QCOMPARE(m_services->loadingStarts, 1);
        QCOMPARE(m_services->open(), 0);
        QVERIFY(!m_restore->isRunning());
    }

    void secondCallIgnored()
    {
        scriptBackups(QByteArray(), zip({{"Default configuration.json", restoredProfile()}}));
        // The second call comes while the first job runs; the counts below show it started
        // nothing: three requests, one tip, one loading start.
        m_restore->downloadCloud();
        m_restore->downloadCloud();
        WAIT_COMPARE(m_changed->count(), 1);
        QTest::qWait(100);
        QCOMPARE(m_server->requests().size(), 3);
        QCOMPARE(m_services->tips.size(), 1);
        QCOMPARE(m_services->loadingStarts, 1);
    }

    // Without a device nothing is asked and nothing touched.
    void noDevice()
    {
        // Without a device name there is no device folder to restore into.
        m_image->setDeviceName(QString());
        nameDevice(QString());
        scriptBackups(zip({{"x.json", "{}"}}), zip({{"y.json", "{}"}}));
        const QMap<QString, QByteArray> before = snapshot(ProgramFolders::configLocation());
        m_restore->downloadCloud();
        // This end is synchronous: sig_finish has fired before downloadCloud returns.
        QCOMPARE(m_finished->count(), 1);
        QCOMPARE(m_services->tips, QStringList{"1:Error in file path"});
        QCOMPARE(m_services->events, QStringList{"driver_cloud/download/fail"});
        // A short wait to show that no request follows later.
        QTest::qWait(50);
        QCOMPARE(m_server->requests().size(), 0);
        QCOMPARE(snapshot(ProgramFolders::configLocation()), before);
    }

private:
    static QString profiles() { return ProgramFolders::profileRoot() + "/ZEPHRA"; }
    static QString macros() { return ProgramFolders::macroRoot(); }

    // The entries sit at the archive's root, so all of them land in the one macro folder.
    static QByteArray thirtyOneInOneFolder()
    {
        QList<Entry> entries;
        for (int i = 0; i < 29; ++i)
            entries.append({QString("n%1.json").arg(i), "{\"macroName\":\"n\",\"list\":[]}"});
        return zip(entries);
    }

    // The loop runs from 0 to 4096 inclusive, which gives 4097 entries, one more than 4096.
    static QByteArray manyEntries()
    {
        QList<Entry> entries;
        for (int i = 0; i <= 4096; ++i)
            entries.append({QString("m%1.json").arg(i), "{}"});
        return zip(entries);
    }

    // The two queries and the two archives; an empty macro archive stands for no macro backup.
    void scriptBackups(const QByteArray& macroArchive, const QByteArray& profileArchive)
    {
        // The queries answer with absolute URLs on this row's server.
        const QByteArray base = m_server->baseUrl().toUtf8();
        // Wraps a path in a success answer; an empty path is what the restore reads as no backup.
        const auto located = [&base](const QByteArray& path) {
            return LocalHttpServer::jsonReply("{\"code\":0,\"data\":{\"filePath\":\"" + path + "\"}}");
        };
        m_server->script(kMacroQuery, located(macroArchive.isEmpty() ? QByteArray() : base + "/m.zip"));
        m_server->script(kProfileQuery, located(base + "/p.zip"));
        // Both archive paths are scripted even when the macro archive is empty, in which case that
        // body is empty too.
        m_server->script("/m.zip", file(macroArchive));
        m_server->script("/p.zip", file(profileArchive));
    }

    std::unique_ptr<LocalHttpServer> m_server;
    std::unique_ptr<QuenbyKeyboardFixture> m_keyboard;
    std::unique_ptr<RecordingServices> m_services;
    std::unique_ptr<KConfigFileController> m_controller;
    std::unique_ptr<HConfigView> m_view;
    std::unique_ptr<HMacroName> m_names;
    std::unique_ptr<HMacroType> m_type;
    std::unique_ptr<KLightModel> m_lights;
    std::unique_ptr<KImageModel> m_image;
    // The restore under test; cleanup destroys it, and its spies before it, ahead of the models
    // and services it reports to.
    std::unique_ptr<FDownLoadFile> m_restore;
    std::unique_ptr<QSignalSpy> m_finished;
    std::unique_ptr<QSignalSpy> m_changed;
};

QTEST_MAIN(tst_CloudRestore)
#include "tst_cloudrestore.moc"
