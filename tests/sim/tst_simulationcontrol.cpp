// Plugging and unplugging simulated devices while a simulated run goes on, as a tester does it with corvane-sim:
// the requests, what they do on the bus, and the program itself against the run's socket.

#include "common/DeviceIds.h"
#include "sim/SimulationControl.h"
#include "sim/SimulationSetup.h"
#include "sim/SimulationSocket.h"
#include "sim/bus/SimBus.h"
#include "sim/bus/SimEmulator.h"
#include "TestWait.h"

#include <QProcess>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QtTest>

class TestSimulationControl : public QObject
{
    Q_OBJECT

private:
    QTemporaryDir m_runtime;
    SimulationControl* m_control = nullptr;

    static QStringList arrived(const QSignalSpy& spy)
    {
        QStringList paths;
        for (const QList<QVariant>& args : spy)
            paths << args.at(0).toString();
        return paths;
    }

    static void corvaneSim(const QStringList& arguments, int* status, QString* output)
    {
        QProcess tool;
        tool.setProcessChannelMode(QProcess::MergedChannels);
        tool.start(QStringLiteral(CORVANE_SIM_TOOL), arguments);
        // The run answers on this thread's events.
        WAIT_VERIFY(tool.state() == QProcess::NotRunning);
        *status = tool.exitStatus() == QProcess::NormalExit ? tool.exitCode() : -1;
        *output = QString::fromLocal8Bit(tool.readAll()).trimmed();
    }

private slots:
    void initTestCase()
    {
        QVERIFY(m_runtime.isValid());
        qputenv("XDG_RUNTIME_DIR", QFile::encodeName(m_runtime.path()));
        QVERIFY(setupSimulation(QStringLiteral("ZEPHRA")));
        m_control = new SimulationControl(this);
        QString why;
        QVERIFY2(m_control->listen(&why), qPrintable(why));
        QCOMPARE(m_control->socketPath(), m_runtime.path() + QStringLiteral("/corvane-sim"));
    }

    void requests_data()
    {
        QTest::addColumn<QString>("request");
        QTest::addColumn<QString>("answer");
        QTest::addColumn<QStringList>("plugged");
        QTest::newRow("list") << "list" << "ok ZEPHRA" << QStringList{"ZEPHRA"};
        QTest::newRow("plug a mouse") << "plug EDRIS" << "ok" << QStringList{"ZEPHRA", "EDRIS"};
        QTest::newRow("plugged already") << "plug edris" << "error EDRIS is plugged already"
                                         << QStringList{"ZEPHRA", "EDRIS"};
        QTest::newRow("unplug it") << "unplug EDRIS" << "ok" << QStringList{"ZEPHRA"};
        QTest::newRow("not plugged") << "unplug EDRIS" << "error EDRIS is not plugged" << QStringList{"ZEPHRA"};
        QTest::newRow("no such type") << "plug MOUSE" << "error no simulated device of type MOUSE"
                                      << QStringList{"ZEPHRA"};
        QTest::newRow("no verb") << "jump" << "error unknown request \"jump\" (plug TYPE, unplug TYPE, list)"
                                 << QStringList{"ZEPHRA"};
        QTest::newRow("plug again: the device it was") << "plug EDRIS" << "ok" << QStringList{"ZEPHRA", "EDRIS"};
        QTest::newRow("unplug the keyboard") << "unplug ZEPHRA" << "ok" << QStringList{"EDRIS"};
        QTest::newRow("and back") << "plug ZEPHRA" << "ok" << QStringList{"ZEPHRA", "EDRIS"};
    }

    void requests()
    {
        QFETCH(QString, request);
        QFETCH(QString, answer);
        QFETCH(QStringList, plugged);
        QCOMPARE(m_control->handle(request), answer);
        QStringList now = pluggedSimulated();
        std::sort(now.begin(), now.end());
        std::sort(plugged.begin(), plugged.end());
        QCOMPARE(now, plugged);
    }

    // A device plugged at a request is announced as one plugged in, on the bus the program uses; one unplugged
    // goes as one pulled out; the program learns the model of one plugged at a request.
    void pluggedWhileRunning()
    {
        m_control->handle(QStringLiteral("unplug EDRIS"));
        QSignalSpy arrivals(SimBus::instance(), &SimBus::deviceArrived);
        QSignalSpy removals(SimBus::instance(), &SimBus::deviceRemoved);
        QSignalSpy models(m_control, &SimulationControl::devicePlugged);
        QCOMPARE(m_control->handle(QStringLiteral("plug EDRIS")), QStringLiteral("ok"));
        QCOMPARE(models.size(), 1);
        QCOMPARE(models.first().at(0).value<quint16>(), quint16(DeviceIds::kEdris));
        // The events of the requests before may still be on their way: the mouse's own are counted.
        const QString mouse = QStringLiteral("pid_%1").arg(DeviceIds::kEdris, 4, 16, QLatin1Char('0'));
        WAIT_VERIFY(!arrived(arrivals).filter(mouse).isEmpty());
        QCOMPARE(m_control->handle(QStringLiteral("unplug EDRIS")), QStringLiteral("ok"));
        WAIT_COMPARE(arrived(removals).filter(mouse), arrived(arrivals).filter(mouse));
    }

    // The tester's program against the run's socket: its answers and its exit status.
    void corvaneSimTool_data()
    {
        QTest::addColumn<QStringList>("arguments");
        QTest::addColumn<int>("status");
        QTest::addColumn<QString>("output");
        QTest::newRow("plug") << QStringList{"plug", "ULVERD"} << 0 << "";
        QTest::newRow("list") << QStringList{"list"} << 0 << "ZEPHRA ULVERD";
        QTest::newRow("refused") << QStringList{"plug", "ULVERD"} << 1 << "corvane-sim: ULVERD is plugged already";
        QTest::newRow("unplug") << QStringList{"unplug", "ULVERD"} << 0 << "";
        QTest::newRow("usage") << QStringList{"plug"} << 2 << "usage: corvane-sim plug TYPE | unplug TYPE | list";
    }

    void corvaneSimTool()
    {
        QFETCH(QStringList, arguments);
        QFETCH(int, status);
        QFETCH(QString, output);
        int got = -1;
        QString printed;
        corvaneSim(arguments, &got, &printed);
        QCOMPARE(printed, output);
        QCOMPARE(got, status);
    }

    // Without a run listening the program says so.
    void corvaneSimWithoutARun()
    {
        delete m_control;
        m_control = nullptr;
        int got = -1;
        QString printed;
        corvaneSim({QStringLiteral("list")}, &got, &printed);
        QCOMPARE(got, 2);
        QVERIFY2(printed.startsWith(QStringLiteral("corvane-sim: no simulated Corvane listens on ")), qPrintable(printed));
    }
};

QTEST_GUILESS_MAIN(TestSimulationControl)
#include "tst_simulationcontrol.moc"
