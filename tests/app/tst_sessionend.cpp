#include "SanitizerReports.h"
#include "TestWait.h"

#include "app/KAppManager.h"
#include "app/SceneGraphBackend.h"
#include "app/UIManager.h"
#include "devices/SimulatedModels.h"
#include "hid/KDeviceController.h"
#include "platform/crash/BreakpadHandler.h"
#include "sim/SimulationSetup.h"

#include <QApplication>
#include <QQmlApplicationEngine>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QProcess>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTimer>
#include <QtTest>

#include <csignal>
#include <cstdio>

#include <sys/socket.h>
#include <unistd.h>

namespace {

const char kOnPage[] = "--program-on-page";

// The program as main runs it, in a process of this test's own: after the device opened, the window shows the
// page named on the command line, and the line "page shown" says so.
int runProgramOnPage(int argc, char** argv)
{
    const int page = QByteArray(argv[2]).toInt();
    QApplication app(argc, argv);
    BreakpadHandler::installForProgram();
    SceneGraphBackend::choose();
    KAppManager* manager = KAppManager::instance();
    if (setupSimulationFromEnvironment())
        useSimulatedModels(simulatedProductIds());
    if (!manager->init() || !manager->start())
        return 2;
    QObject* window = manager->getUIManager()->getEngine()->rootObjects().value(0);
    QTimer poll;
    QObject::connect(&poll, &QTimer::timeout, [&] {
        if (!KDeviceController::instance()->online())
            return;
        poll.stop();
        QMetaObject::invokeMethod(window, "updatewindow", Q_ARG(QVariant, page));
        fprintf(stderr, "page shown\n");
    });
    poll.start(50);
    const int code = app.exec();
    manager->shutdown();
    return code;
}

} // namespace

// The program on a virtual X server that goes away while it runs (the session ends, the server crashes): Qt's
// X layer ends the process, and the program ends with it in order, without a crash and without a crash dump,
// whatever page the window shows. The same when the system asks it to end by signal.
class TestSessionEnd : public QObject
{
    Q_OBJECT

private:
    // A virtual X server of this test's own; its display number is the one it reports.
    struct Server {
        QProcess process;
        QString display;
    };

    static bool startServer(Server* server)
    {
        int fds[2];
        if (::pipe(fds) != 0)
            return false;
        server->process.setProgram(QStringLiteral("Xvfb"));
        server->process.setArguments({QStringLiteral("-displayfd"), QString::number(fds[1]), QStringLiteral("-screen"),
                                      QStringLiteral("0"), QStringLiteral("1600x1000x24"), QStringLiteral("-nolisten"),
                                      QStringLiteral("tcp")});
        server->process.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        server->process.start();
        ::close(fds[1]);
        QByteArray number;
        char c = 0;
        // The server writes its display number and a line feed once it accepts clients.
        while (server->process.waitForStarted(TestWait::kBoundMs) && ::read(fds[0], &c, 1) == 1 && c != '\n')
            number.append(c);
        ::close(fds[0]);
        if (number.isEmpty())
            return false;
        server->display = QStringLiteral(":") + QString::fromLatin1(number);
        return true;
    }

    // The program's last lines for a failure message, without the transfer dumps.
    static QByteArray tail(const QByteArray& output)
    {
        QList<QByteArray> lines;
        for (const QByteArray& line : output.split('\n')) {
            static const QRegularExpression dump(QStringLiteral("^\\[ *[0-9]+:0x"));
            if (!dump.match(QString::fromLatin1(line)).hasMatch() && !line.startsWith("-----")
                && !line.startsWith("bufferSize"))
                lines << line;
        }
        return lines.mid(qMax(0, lines.size() - 25)).join('\n');
    }

    // The program's environment: a home of its own, the server's display, the simulated device.
    static QProcessEnvironment programEnvironment(const QTemporaryDir& home, const Server& server, const QString& device)
    {
        QDir().mkpath(home.filePath("tmp"));
        QDir().mkpath(home.filePath(".config/Corvane"));
        QFile settings(home.filePath(".config/Corvane/AppConfig.ini"));
        if (settings.open(QIODevice::WriteOnly))
            settings.write("[General]\ncheckHost=localhost\n");
        settings.close();
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert("HOME", home.path());
        env.insert("XDG_CONFIG_HOME", home.filePath(".config"));
        env.insert("XDG_DATA_HOME", home.filePath(".local/share"));
        env.insert("XDG_RUNTIME_DIR", home.path());
        env.insert("TMPDIR", home.filePath("tmp"));
        env.insert("DISPLAY", server.display);
        env.insert("QT_QPA_PLATFORM", "xcb");
        env.insert("CORVANE_SIMULATE", device);
        env.remove("QT_QUICK_BACKEND");
        env.remove("CORVANE_TEST");
        return withoutLeakCheckAtEnd(env);
    }

    // Waits until the program has its device open and shows it (the line "keyobj:" of the key page, or "page
    // shown" of this test's stand-in); false when it ended first.
    static bool waitUntilUp(QProcess& program, QByteArray* output, bool standIn)
    {
        const bool up = QTest::qWaitFor(
            [&] {
                *output += program.readAll();
                const bool shown = standIn ? output->contains("page shown") : output->contains("keyobj:");
                return (output->contains("open device!!!") && shown) || program.state() == QProcess::NotRunning;
            },
            TestWait::kBoundMs);
        return up && program.state() == QProcess::Running;
    }

    static QStringList dumpsBelow(const QString& folder)
    {
        QStringList dumps;
        QDirIterator it(folder, {QStringLiteral("*.dmp")}, QDir::Files, QDirIterator::Subdirectories);
        while (it.hasNext())
            dumps << it.next();
        return dumps;
    }

private slots:
    void initTestCase()
    {
        if (QStandardPaths::findExecutable(QStringLiteral("Xvfb")).isEmpty())
            QSKIP("Xvfb is not installed (scripts/install-deps.sh installs it)");
        // A test started in the background of a shell without job control has SIGINT ignored; the program,
        // which would inherit that and keep it, is started as from a terminal.
        std::signal(SIGINT, SIG_DFL);
        std::signal(SIGHUP, SIG_DFL);
    }

    void serverGoesAway_data()
    {
        QTest::addColumn<QString>("device");
        // The page shown when the server goes; 0: the program itself, on the page it starts with.
        QTest::addColumn<int>("page");
        QTest::newRow("register mouse") << "ABBERLY" << 0;
        QTest::newRow("keyboard") << "ZEPHRA" << 0;
        QTest::newRow("register mouse, DPI and keys") << "ABBERLY" << 2;
        QTest::newRow("register mouse, parameters") << "ABBERLY" << 3;
        QTest::newRow("two-page mouse, lighting") << "ULVERD" << 5;
        QTest::newRow("keyboard, lighting") << "ZEPHRA" << 5;
    }

    void serverGoesAway()
    {
        QFETCH(QString, device);
        QFETCH(int, page);
        Server server;
        QVERIFY2(startServer(&server), "the virtual X server did not start");

        QTemporaryDir home;
        QVERIFY(home.isValid());
        const QProcessEnvironment env = programEnvironment(home, server, device);
        QProcess program;
        program.setProcessEnvironment(env);
        program.setProcessChannelMode(QProcess::MergedChannels);
        if (page == 0)
            program.start(QStringLiteral(CORVANE_PROGRAM), QStringList());
        else
            program.start(QCoreApplication::applicationFilePath(), {kOnPage, QString::number(page)});
        QVERIFY(program.waitForStarted(TestWait::kBoundMs));
        QByteArray output;
        // Up, with the device open and its profile shown.
        QVERIFY2(waitUntilUp(program, &output, page != 0), tail(output).constData());
        // Let the window settle on what it shows, then the server goes.
        QTest::qWait(500);
        // What a write to the server's closed connection raises, sent while the window is still drawn: it must
        // not end the program, which would then end without closing its devices.
        QVERIFY(::kill(static_cast<pid_t>(program.processId()), SIGPIPE) == 0);
        server.process.terminate();
        QVERIFY(server.process.waitForFinished(TestWait::kBoundMs));

        const bool ended = program.waitForFinished(TestWait::kBoundMs);
        output += program.readAll();
        if (!ended) {
            program.kill();
            program.waitForFinished();
        }
        QVERIFY2(ended, tail(output).constData());
        // On a crash, the exit code is the signal that ended the process.
        QVERIFY2(program.exitStatus() == QProcess::NormalExit,
                 (tail(output) + "\nended by signal " + QByteArray::number(program.exitCode())).constData());
        QCOMPARE(program.exitCode(), 1);
        QVERIFY2(output.contains("[Info] the window system went away: the program ends with the session"),
                 tail(output).constData());
        const QStringList dumps = dumpsBelow(home.path());
        QVERIFY2(dumps.isEmpty(), qPrintable(dumps.join(' ')));
    }

    void endRequested_data()
    {
        QTest::addColumn<int>("signal");
        QTest::newRow("the session ends (SIGTERM)") << int(SIGTERM);
        QTest::newRow("Ctrl+C in its terminal (SIGINT)") << int(SIGINT);
        QTest::newRow("its terminal goes (SIGHUP)") << int(SIGHUP);
    }

    // The system asks the running program to end: it ends as after its own Exit, its device closed in order
    // after the request, with status 0 and no crash dump.
    void endRequested()
    {
        QFETCH(int, signal);
        Server server;
        QVERIFY2(startServer(&server), "the virtual X server did not start");
        QTemporaryDir home;
        QVERIFY(home.isValid());
        QProcess program;
        program.setProcessEnvironment(programEnvironment(home, server, QStringLiteral("ZEPHRA")));
        program.setProcessChannelMode(QProcess::MergedChannels);
        program.start(QStringLiteral(CORVANE_PROGRAM), QStringList());
        QVERIFY(program.waitForStarted(TestWait::kBoundMs));
        QByteArray output;
        QVERIFY2(waitUntilUp(program, &output, false), tail(output).constData());

        QVERIFY(::kill(static_cast<pid_t>(program.processId()), signal) == 0);
        const bool ended = program.waitForFinished(TestWait::kBoundMs);
        output += program.readAll();
        if (!ended) {
            program.kill();
            program.waitForFinished();
        }
        server.process.terminate();
        server.process.waitForFinished(TestWait::kBoundMs);
        QVERIFY2(ended, tail(output).constData());
        QVERIFY2(program.exitStatus() == QProcess::NormalExit,
                 (tail(output) + "\nended by signal " + QByteArray::number(program.exitCode())).constData());
        QCOMPARE(program.exitCode(), 0);
        const int asked = output.indexOf("[Info] asked to end by signal " + QByteArray::number(signal));
        QVERIFY2(asked >= 0, tail(output).constData());
        QVERIFY2(output.indexOf("~USBDevice", asked) > asked, tail(output).constData());
        const QStringList dumps = dumpsBelow(home.path());
        QVERIFY2(dumps.isEmpty(), qPrintable(dumps.join(' ')));
    }
};

int main(int argc, char** argv)
{
    if (argc == 3 && qstrcmp(argv[1], kOnPage) == 0)
        return runProgramOnPage(argc, argv);
    QCoreApplication app(argc, argv);
    TestSessionEnd test;
    QTEST_SET_MAIN_SOURCE_PATH
    return QTest::qExec(&test, argc, argv);
}
#include "tst_sessionend.moc"
