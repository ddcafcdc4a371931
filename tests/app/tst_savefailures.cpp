#include "app/KAppCommon.h"
#include "app/KAppModel.h"
#include "app/KConfigCommon.h"
#include "common/DeviceIds.h"
#include "common/ProgramFolders.h"
#include "devices/SimulatedModels.h"
#include "hid/KDeviceController.h"
#include "online/KNetBase.h"
#include "online/KNetCommon.h"
#include "profiles/HConfigView.h"
#include "sim/mouse/register/SimRegisterMouse.h"

#include "LocalHttpServer.h"
#include "LogCapture.h"
#include "SimBusFixture.h"
#include "TestWait.h"
#include "TipRecorder.h"
#include "WindowTestSupport.h"

#include <QApplication>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QQuickItem>
#include <QQuickWindow>
#include <QStandardPaths>
#include <QtTest>

#include <fcntl.h>
#include <sched.h>
#include <sys/mount.h>
#include <sys/stat.h>
#include <unistd.h>

#include <memory>

using namespace WindowTestSupport;

namespace {

// The program's folders lie on a small file system of this test's own (a tmpfs in a mount namespace of the
// process, set up before any thread exists), which the test fills up and makes read-only as a disk would be.
QString g_disk;
QString g_noDisk;  // why there is none, when there is none

bool writeText(const char* path, const QByteArray& text)
{
    const int fd = ::open(path, O_WRONLY);
    if (fd < 0)
        return false;
    const bool written = ::write(fd, text.constData(), size_t(text.size())) == text.size();
    ::close(fd);
    return written;
}

// A mount namespace of the process's own with a 2 MB tmpfs over the folder Qt's test mode keeps the program's
// files in: as root directly, as another user inside a user namespace where that user is root.
void setUpDisk()
{
    const uid_t uid = ::geteuid();
    const gid_t gid = ::getegid();
    if (uid != 0) {
        if (::unshare(CLONE_NEWUSER | CLONE_NEWNS) != 0) {
            g_noDisk = "no user namespace: " + QString::fromLocal8Bit(strerror(errno));
            return;
        }
        writeText("/proc/self/setgroups", "deny");
        writeText("/proc/self/uid_map", "0 " + QByteArray::number(uid) + " 1");
        writeText("/proc/self/gid_map", "0 " + QByteArray::number(gid) + " 1");
    } else if (::unshare(CLONE_NEWNS) != 0) {
        g_noDisk = "no mount namespace: " + QString::fromLocal8Bit(strerror(errno));
        return;
    }
    const QByteArray home = qgetenv("HOME");
    const QByteArray folder = home + "/.qttest";
    ::mkdir(folder.constData(), 0700);
    if (::mount("none", "/", nullptr, MS_REC | MS_PRIVATE, nullptr) != 0
        || ::mount("tmpfs", folder.constData(), "tmpfs", 0, "size=2m,mode=0700") != 0) {
        g_noDisk = "no tmpfs: " + QString::fromLocal8Bit(strerror(errno));
        return;
    }
    g_disk = QString::fromLocal8Bit(folder);
}

bool remount(bool readOnly)
{
    return ::mount(nullptr, QFile::encodeName(g_disk).constData(), nullptr,
                   MS_REMOUNT | (readOnly ? MS_RDONLY : 0), "size=2m") == 0;
}

} // namespace

// A change saved into the current profile on a full disk and on a read-only one, through the program's window
// on a register mouse: the device takes the change, the profile file keeps what it held (the write is whole
// or not at all, and nothing is left beside it), and the tip names the file and the system's reason. A macro
// saved on the macro page says the same. Once the disk has room again, saves work again.
class TestSaveFailures : public QObject
{
    Q_OBJECT

private:
    std::unique_ptr<SimBusFixture> m_bus;
    std::unique_ptr<SimRegisterMouse> m_mouse;
    std::unique_ptr<LogCapture> m_log;
    QQuickWindow* m_window = nullptr;
    QString m_filler;

    QString profile() const
    {
        return ProgramFolders::profileRoot() + "/ABBERLY/" + KAppModel::instance()->getConfigPath();
    }
    static QByteArray contents(const QString& path)
    {
        QFile file(path);
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    }
    // The files on the disk: a failed save leaves none of its own behind.
    static QStringList files()
    {
        QStringList found;
        QDirIterator it(ProgramFolders::configLocation(), QDir::Files | QDir::Hidden, QDirIterator::Subdirectories);
        while (it.hasNext())
            found << it.next();
        found.sort();
        return found;
    }
    bool idle() const { return !isShown(m_window, "HLoadDialog_new"); }
    void showPage(const QString& name, int number)
    {
        QVERIFY(QMetaObject::invokeMethod(m_window, "updatewindow", Q_ARG(QVariant, number)));
        WAIT_VERIFY(findItem(m_window, name)->isVisible());
    }
    // Fills the disk up to the last byte.
    bool fill()
    {
        m_filler = g_disk + "/filler";
        QFile filler(m_filler);
        if (!filler.open(QIODevice::WriteOnly | QIODevice::Unbuffered))
            return false;
        const QByteArray block(4096, 'x');
        while (filler.write(block) > 0) {
        }
        const QByteArray byte(1, 'x');
        while (filler.write(byte) > 0) {
        }
        return true;
    }
    // Chooses another report rate on the parameter page; the mouse takes it whatever the disk does.
    void changeReportRate()
    {
        showPage("pageParameter", 3);
        const int next = m_mouse->reportRateChoice() == 1 ? 2 : 1;
        clickItem(m_window, findItem(findItem(m_window, "pageParameter"), "report" + QString::number(next)));
        WAIT_COMPARE(m_mouse->reportRateChoice(), next);
        WAIT_VERIFY(idle());
    }
    // Waits until the tip on screen has had its time: a copy of it raised meanwhile would not be shown again.
    void waitForTipToGo()
    {
        QSignalSpy closed(contextObject("h_suspension"), SIGNAL(sigCloseTips()));
        QVERIFY(closed.wait(TestWait::kBoundMs));
    }
    bool tipShown(const TipRecorder& tips, const QString& text)
    {
        return QTest::qWaitFor([&] { return tips.shown().join('|').contains(text); }, TestWait::kBoundMs);
    }

private slots:
    void initTestCase()
    {
        if (g_disk.isEmpty())
            QSKIP(qPrintable("a file system of the test's own cannot be made here (" + g_noDisk + ")"));
        QStandardPaths::setTestModeEnabled(true);
        KNetCommon::setCheckHost(QStringLiteral("localhost"));
        m_bus = std::make_unique<SimBusFixture>();
        m_mouse = std::make_unique<SimRegisterMouse>(DeviceIds::kAbberly);
        QVERIFY(m_mouse->plug(m_bus->bus()));
        useSimulatedModels({DeviceIds::kAbberly});
        m_log = std::make_unique<LogCapture>();
        m_window = startMainWindow();
        QVERIFY(m_window);
        WAIT_VERIFY(KDeviceController::instance()->online() && !KAppModel::instance()->getConfigPath().isEmpty());
        WAIT_VERIFY(QFile::exists(profile()));
        WAIT_VERIFY(idle());
    }

    void cleanupTestCase()
    {
        if (g_disk.isEmpty())
            return;
        remount(false);
        QFile::remove(m_filler);
        m_window = nullptr;
        const QStringList faults = m_log ? stopProgram(*m_log) : QStringList();
        m_log.reset();
        m_mouse.reset();
        m_bus.reset();
        WAIT_COMPARE(KNetCommon::instance()->pendingLookups(), 0);
        QVERIFY2(faults.isEmpty(), qPrintable(faults.join('\n')));
    }

    // A failed row leaves the disk as it found it.
    void cleanup()
    {
        remount(false);
        QFile::remove(m_filler);
    }

    void saveFailures_data()
    {
        QTest::addColumn<bool>("readOnly");
        QTest::addColumn<QString>("reason");
        QTest::newRow("full disk") << false << "No space left on device";
        QTest::newRow("read-only disk") << true << "Read-only file system";
    }

    void saveFailures()
    {
        QFETCH(bool, readOnly);
        QFETCH(QString, reason);
        const QString path = profile();
        const QByteArray before = contents(path);
        QVERIFY(!before.isEmpty());
        QVERIFY(readOnly ? remount(true) : fill());
        const QStringList filesBefore = files();

        TipRecorder tips;
        changeReportRate();
        const QString name = QFileInfo(path).fileName();
        QVERIFY2(tipShown(tips, "Failed to keep the current device configuration: " + name
                                    + " could not be written: " + reason),
                 qPrintable(tips.shown().join(" | ").replace('\n', "/")));
        QVERIFY(m_log->contains("syncToFile error " + path + " " + reason));
        QCOMPARE(contents(path), before);
        QStringList added = files();
        for (const QString& file : filesBefore)
            added.removeAll(file);
        QVERIFY2(added.isEmpty(), qPrintable(added.join(' ')));

        // The disk has room again: the next change is kept.
        QVERIFY(readOnly ? remount(false) : QFile::remove(m_filler));
        TipRecorder later;
        changeReportRate();
        QVERIFY(tipShown(later, "Successfully reserved the current device configuration"));
        QVERIFY(contents(path) != before);
    }

    // A profile chosen on the profile page while the settings file cannot be written: the mouse takes it, and the
    // tip says it will not be remembered, with the system's reason (the choice was once lost at the next start
    // without a word). The settings file keeps what it held.
    void chosenProfileOnAFullDisk_data() { saveFailures_data(); }

    void chosenProfileOnAFullDisk()
    {
        QFETCH(bool, readOnly);
        QFETCH(QString, reason);
        WAIT_VERIFY(idle());
        // A profile the settings file names for no device.
        const QString chosen = readOnly ? "Chosen on a read-only disk" : "Chosen on a full disk";
        const QString chosenPath = QFileInfo(profile()).absolutePath() + "/" + chosen + ".json";
        QVERIFY(QFile::exists(chosenPath) || QFile::copy(profile(), chosenPath));
        const QString settings = KAppCommon::instance()->getAppConfigPath();
        const QByteArray before = contents(settings);
        // The page reads the folder again when it is shown.
        showPage("pageParameter", 3);
        showPage("page1", 1);
        QQuickItem* card = nullptr;
        WAIT_VERIFY((card = findItem(m_window, "card_" + chosen)) != nullptr);
        waitForLayout(m_window);
        QVERIFY(readOnly ? remount(true) : fill());

        TipRecorder tips;
        clickItem(m_window, findItem(card, "cardArea"));
        WAIT_COMPARE(KAppModel::instance()->getConfigPath(), chosen + ".json");
        WAIT_VERIFY(idle());
        QVERIFY2(tipShown(tips, "The settings could not be saved: "), qPrintable(tips.shown().join(" | ")));
        QVERIFY2(tipShown(tips, reason), qPrintable(tips.shown().join(" | ")));
        QCOMPARE(contents(settings), before);
    }

    // A profile added on the profile page where the disk takes no file: the user is told which profile and the
    // system's reason, and nothing is made (the dialog closed and nothing happened, without a word). Where the
    // disk takes the new file but not the settings it is filled with, that is told as well, and the profile,
    // which holds no settings, is taken away again: no card, no file, no picture (it was once listed as a real
    // one). The current profile keeps what it held.
    void addProfileOnAFullDisk_data()
    {
        QTest::addColumn<QString>("disk");
        QTest::addColumn<QString>("tip");
        QTest::newRow("full disk") << "full" << "The configuration Added could not be created: No space left on device";
        QTest::newRow("read-only disk") << "read-only"
                                        << "The configuration Added could not be created: Read-only file system";
        QTest::newRow("room for the file alone")
            << "one page" << "The configuration Added could not be created: Added.json could not be written: "
                             "No space left on device";
    }

    void addProfileOnAFullDisk()
    {
        QFETCH(QString, disk);
        QFETCH(QString, tip);
        WAIT_VERIFY(idle());
        const QString folder = QFileInfo(profile()).absolutePath();
        QFile::remove(folder + "/Added.json");
        QFile::remove(folder + "/Added.png");
        showPage("pageParameter", 3);
        showPage("page1", 1);
        QQuickItem* add = nullptr;
        WAIT_VERIFY((add = findItem(m_window, "addCard")) != nullptr);
        waitForLayout(m_window);
        const QStringList before = QDir(folder).entryList(QDir::Files);
        const QByteArray current = contents(profile());
        if (disk == "read-only") {
            QVERIFY(remount(true));
        } else {
            QVERIFY(fill());
            // A page's room: the new file's few bytes fit, the settings it is filled with do not.
            if (disk == "one page")
                QVERIFY(QFile::resize(m_filler, QFileInfo(m_filler).size() - 4096));
        }

        TipRecorder tips;
        clickItem(m_window, findItem(add, "cardArea"));
        QObject* dialog = findOfType(m_window, "HAddConfig");
        WAIT_VERIFY(dialog->property("visible").toBool());
        findItem(dialog->property("contentItem").value<QQuickItem*>(), "nameField")->setProperty("text", "Added");
        QTest::keyClick(m_window, Qt::Key_Return);
        WAIT_VERIFY(!dialog->property("visible").toBool());
        WAIT_VERIFY(idle());
        QVERIFY2(tipShown(tips, tip), qPrintable(tips.shown().join(" | ")));
        QCOMPARE(QDir(folder).entryList(QDir::Files), before);
        QCOMPARE(contents(profile()), current);
        WAIT_VERIFY(findItem(m_window, "card_Added") == nullptr);
        QVERIFY(!qobject_cast<HConfigView*>(contextObject("h_configView"))->isFolderHaveSameFile("Added"));
        waitForTipToGo();
    }

    // The account on a disk that cannot keep the settings: a log-in, a new nickname and a log-out each hold until
    // the program ends, and each is told with the settings' failure and the system's reason instead of its
    // success (a log-out the file did not keep signed the user in again at the next start without a word). The
    // settings file keeps what it held.
    void accountOnAFullDisk_data() { saveFailures_data(); }

    void accountOnAFullDisk()
    {
        QFETCH(bool, readOnly);
        QFETCH(QString, reason);
        WAIT_VERIFY(idle());
        LocalHttpServer server;
        KNetBase::setApiBase(server.baseUrl());
        server.scriptJson("/v1/user/login", R"({"code":0,"data":{"nickname":"Nick"}})",
                          {qMakePair(QByteArray("Authorization"), QByteArray("tok-9"))});
        KConfigCommon* settings = KConfigCommon::instance();
        QVERIFY(settings->clearUserInfo());
        const QString settingsPath = KAppCommon::instance()->getAppConfigPath();
        const auto told = [&](const TipRecorder& tips, const QString& success) {
            return tipShown(tips, "The settings could not be saved: ") && tipShown(tips, reason)
                && !tips.shown().contains(success);
        };

        // Log in.
        QByteArray before = contents(settingsPath);
        QVERIFY(readOnly ? remount(true) : fill());
        TipRecorder loginTips;
        QVERIFY(QMetaObject::invokeMethod(m_window, "mGeter", Q_ARG(QVariant, 1)));
        QObject* login = nullptr;
        WAIT_VERIFY((login = findOfType(m_window, "HLogin_new")) && login->property("visible").toBool());
        QQuickItem* form = login->property("contentItem").value<QQuickItem*>();
        findItem(form, "account")->setProperty("text", "first.last@mail.example.com");
        findItem(form, "password")->setProperty("text", "secret1");
        clickItem(m_window, findItem(form, "loginButton"));
        WAIT_COMPARE(KAppModel::instance()->getToken(), QString("tok-9"));
        WAIT_VERIFY(idle());
        QVERIFY2(told(loginTips, "Login succeeded"), qPrintable(loginTips.shown().join(" | ")));
        waitForTipToGo();
        QCOMPARE(contents(settingsPath), before);

        // The disk has room again for a stored log-in.
        QVERIFY(readOnly ? remount(false) : QFile::remove(m_filler));
        QVERIFY(settings->storeLogin("first.last@mail.example.com", "Nick", "tok-9"));
        before = contents(settingsPath);
        QVERIFY(before.contains("Nick"));

        // A new nickname in the personal centre.
        showPage("page9", 9);
        QVERIFY(readOnly ? remount(true) : fill());
        QQuickItem* personal = findItem(m_window, "page9");
        TipRecorder nicknameTips;
        // A name of this row's own: the account keeps the name chosen in an earlier row in memory, where the file
        // could not take it, and a name the file already holds is no change to save.
        findItem(personal, "nickname")->setProperty("text", QStringLiteral("Renamed %1").arg(QTest::currentDataTag()));
        clickItem(m_window, findItem(personal, "saveNickname"));
        QVERIFY2(told(nicknameTips, "Successful"), qPrintable(nicknameTips.shown().join(" | ")));
        waitForTipToGo();
        QCOMPARE(contents(settingsPath), before);

        // Log out.
        TipRecorder logoutTips;
        clickItem(m_window, findItem(personal, "logout"));
        QObject* logout = nullptr;
        WAIT_VERIFY((logout = findOfType(m_window, "FLogout_new")) && logout->property("visible").toBool());
        clickItem(m_window, findItem(logout->property("contentItem").value<QQuickItem*>(), "ok"));
        WAIT_COMPARE(KAppModel::instance()->getToken(), QString());
        QVERIFY2(told(logoutTips, "Exit successful"), qPrintable(logoutTips.shown().join(" | ")));
        waitForTipToGo();
        QCOMPARE(contents(settingsPath), before);

        QVERIFY(readOnly ? remount(false) : QFile::remove(m_filler));
        QVERIFY(settings->clearUserInfo());
        showPage("pageParameter", 3);
    }

    // The macro page's save on a full disk: the file keeps its events and the tip says why.
    void macroSaveFailure()
    {
        const QString path = ProgramFolders::macroRoot() + "/Kept.json";
        QVERIFY(QDir().mkpath(ProgramFolders::macroRoot()));
        QFile macro(path);
        QVERIFY(macro.open(QIODevice::WriteOnly));
        const QByteArray before =
            R"({"list": [], "playType": "1", "ignoreTime": false, "times": 1, "macroName": "Kept"})";
        macro.write(before);
        macro.close();
        showPage("page7", 7);
        QObject* folder = findObject(m_window, "macroFolder");
        QVERIFY(QMetaObject::invokeMethod(folder, "initReturnBtn"));
        QQuickItem* entry = nullptr;
        WAIT_VERIFY((entry = findItem(findObject(folder, "macroList"), "macro_Kept")) != nullptr);
        clickItem(m_window, entry);
        QObject* editor = findObject(m_window, "macroEditor");
        WAIT_COMPARE(editor->property("mCurrentFile").toString(), path);
        QObject* events = contextObject("g_macroList");
        QVERIFY(QMetaObject::invokeMethod(events, "insertItemAt", Q_ARG(int, 2), Q_ARG(int, 30), Q_ARG(int, 0),
                                          Q_ARG(bool, false), Q_ARG(int, -1)));

        QVERIFY(fill());
        TipRecorder tips;
        clickItem(m_window, findItem(findItem(m_window, "page7"), "save"));
        QVERIFY2(tipShown(tips, "This macro could not be saved: Kept: No space left on device"),
                 qPrintable(tips.shown().join(" | ")));
        QVERIFY(!tips.shown().contains("Saved successfully"));
        QCOMPARE(contents(path), before);
        QVERIFY(QFile::remove(m_filler));
    }
};

int main(int argc, char** argv)
{
    // Before any thread: a mount namespace belongs to the threads that exist when it is made.
    setUpDisk();
    QApplication app(argc, argv);
    TestSaveFailures test;
    QTEST_SET_MAIN_SOURCE_PATH
    return QTest::qExec(&test, argc, argv);
}

#include "tst_savefailures.moc"
