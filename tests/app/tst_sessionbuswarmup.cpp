#include "app/SessionBusWarmUp.h"

#include <QCoreApplication>
#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QFileInfo>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QtTest>

// The warm-up against a session bus of the test's own (a dbus-daemon in a temporary folder).
class TestSessionBusWarmUp : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase()
    {
        const QString daemon = QStandardPaths::findExecutable(QStringLiteral("dbus-daemon"));
        if (daemon.isEmpty())
            QSKIP("dbus-daemon is not installed (scripts/install-deps.sh installs it)");
        QVERIFY(m_folder.isValid());
        const QString socket = m_folder.filePath(QStringLiteral("bus"));
        m_daemon.start(daemon, {QStringLiteral("--session"), QStringLiteral("--nofork"),
                                QStringLiteral("--address=unix:path=") + socket});
        QVERIFY(m_daemon.waitForStarted());
        QTRY_VERIFY_WITH_TIMEOUT(QFileInfo::exists(socket), 30000);
        m_address = QStringLiteral("unix:path=") + socket;
        qputenv("DBUS_SESSION_BUS_ADDRESS", m_address.toUtf8());
    }

    void cleanupTestCase()
    {
        if (m_daemon.state() != QProcess::NotRunning) {
            m_daemon.terminate();
            m_daemon.waitForFinished();
        }
    }

    // Only where the platform makes an accessibility bridge, and only with a bus named: elsewhere no bus is
    // asked (nor launched) that the program would not have asked.
    void startsOnlyWhereTheBridgeWouldAsk_data()
    {
        QTest::addColumn<QString>("platform");
        QTest::addColumn<bool>("busNamed");
        QTest::addColumn<bool>("started");
        QTest::newRow("X11") << "xcb" << true << true;
        QTest::newRow("Wayland") << "wayland" << true << true;
        QTest::newRow("Wayland, EGL") << "wayland-egl" << true << true;
        QTest::newRow("offscreen") << "offscreen" << true << false;
        QTest::newRow("minimal") << "minimal" << true << false;
        QTest::newRow("X11 without a bus") << "xcb" << false << false;
    }

    void startsOnlyWhereTheBridgeWouldAsk()
    {
        QFETCH(QString, platform);
        QFETCH(bool, busNamed);
        QFETCH(bool, started);
        if (!busNamed)
            qunsetenv("DBUS_SESSION_BUS_ADDRESS");
        const SessionBusWarmUp warmUp(platform);
        qputenv("DBUS_SESSION_BUS_ADDRESS", m_address.toUtf8());
        QCOMPARE(warmUp.started(), started);
    }

    // Once the warm-up is over, Qt's shared connection (the one the bridge takes) is up, on the named bus.
    void leavesTheSharedConnectionReady()
    {
        {
            const SessionBusWarmUp warmUp(QStringLiteral("xcb"));
            QVERIFY(warmUp.started());
        }
        QDBusConnection bus = QDBusConnection::sessionBus();
        QVERIFY(bus.isConnected());
        QVERIFY(!bus.baseService().isEmpty());
        // The bus the test started knows this process under the connection's name.
        const QDBusReply<uint> pid = bus.interface()->servicePid(bus.baseService());
        QVERIFY(pid.isValid());
        QCOMPARE(qint64(pid.value()), QCoreApplication::applicationPid());
    }

private:
    QTemporaryDir m_folder;
    QProcess m_daemon;
    QString m_address;
};

QTEST_GUILESS_MAIN(TestSessionBusWarmUp)
#include "tst_sessionbuswarmup.moc"
