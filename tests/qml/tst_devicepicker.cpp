#include "common/DeviceIds.h"
#include "devices/SimulatedModels.h"
#include "online/KNetBase.h"
#include "online/KNetCommon.h"
#include "sim/SimulationSetup.h"
#include "sim/bus/SimEmulator.h"

#include "LocalHttpServer.h"
#include "LogCapture.h"
#include "TestWait.h"
#include "WindowAudit.h"
#include "WindowTestSupport.h"

#include <QPointer>
#include <QQuickItem>
#include <QQuickWindow>
#include <QStandardPaths>
#include <QtTest>

#include <memory>

using namespace WindowTestSupport;

namespace {

const QString kDevices = QStringLiteral("ULVERD YARRIN_WIRELESS ABBERLY");

QString nameOf(quint16 pid)
{
    return QString::fromLatin1(DeviceIds::find(pid)->typeName);
}

} // namespace

// The device picker of the real window while devices come and go on the simulated bus: open, it lists the
// devices present and nothing else, and it closes when the last one goes, so the panel for a missing device
// under it, with its "Firmware restoration", can be reached. The device that takes the place of the one shown
// brings no page of what it does not have.
class TestDevicePicker : public QObject
{
    Q_OBJECT

private:
    std::unique_ptr<LogCapture> m_log;
    std::unique_ptr<LocalHttpServer> m_server;
    QQuickWindow* m_window = nullptr;

    QObject* picker() const { return findObject(m_window, "selectEquipment"); }
    bool pickerShown() const { return isShown(m_window, "HSelectEquipment"); }
    // The devices the open picker lists, by the names its entries show.
    QStringList listed() const
    {
        QStringList names;
        if (!picker())
            return names;
        QQuickItem* content = picker()->property("contentItem").value<QQuickItem*>();
        for (const quint16 pid : simulatedProductIds()) {
            for (QQuickItem* entry : findItems(content, "equipment_" + QString::number(pid))) {
                if (entry->isVisible())
                    names << nameOf(pid);
            }
        }
        names.sort();
        return names;
    }
    QObject* restore() const { return findObject(m_window, "firmwareRestore"); }

    // Every simulated device unplugged, the window left without one, then only these plugged.
    bool plugOnly(const QString& devices)
    {
        for (const quint16 pid : simulatedProductIds()) {
            if (simulatedEmulator(pid)->isPlugged())
                simulatedEmulator(pid)->unplug();
        }
        if (!QTest::qWaitFor([this] { return findItem(m_window, "equipmentTesting")->isVisible(); },
                             TestWait::kBoundMs))
            return false;
        return setupSimulation(devices);
    }

    // Picks the device in the open picker listing count devices and waits until it is open (the window keeps the
    // name of the device shown last, so the name alone does not tell).
    void pick(quint16 pid, int count)
    {
        WAIT_VERIFY(pickerShown());
        WAIT_COMPARE(listed().size(), count);
        QQuickItem* entry = findItem(m_window, "equipment_" + QString::number(pid));
        QVERIFY(entry);
        clickItem(m_window, entry);
        WAIT_VERIFY2(!pickerShown() && openDevicePid() == int(pid) && !isShown(m_window, "HLoadDialog_new")
                         && m_window->property("mSwitchingTo").toInt() == 0,
                     qPrintable(QString("picker %1, open %2, busy %3, switching to %4")
                                    .arg(pickerShown())
                                    .arg(openDevicePid(), 0, 16)
                                    .arg(isShown(m_window, "HLoadDialog_new"))
                                    .arg(m_window->property("mSwitchingTo").toInt())));
    }

private slots:
    void initTestCase()
    {
        QStandardPaths::setTestModeEnabled(true);
        m_server = std::make_unique<LocalHttpServer>();
        KNetBase::setApiBase(m_server->baseUrl());
        KNetCommon::setCheckHost(QStringLiteral("localhost"));
        QVERIFY(setupSimulation(kDevices));
        useSimulatedModels(simulatedProductIds());
        m_log = std::make_unique<LogCapture>();
        m_window = startMainWindow();
        QVERIFY(m_window);
    }

    void cleanupTestCase()
    {
        m_window = nullptr;
        const QStringList faults = stopProgram(*m_log);
        m_log.reset();
        QVERIFY2(faults.isEmpty(), qPrintable(faults.join('\n')));
    }

    void cleanup()
    {
        if (QObject* dialog = restore())
            QMetaObject::invokeMethod(dialog, "close");
        QVERIFY2(qmlFaults(*m_log).isEmpty(), qPrintable(qmlFaults(*m_log).join('\n')));
    }

    // The devices unplugged one by one, in each order, with the first one shown or none chosen yet.
    void lastDeviceGoneClosesThePicker_data()
    {
        QTest::addColumn<int>("shown");   // 0: none chosen
        QTest::addColumn<QList<int>>("unplugged");
        const int ulverd = DeviceIds::kUlverd;
        const int yarrin = DeviceIds::kYarrinWireless;
        const int abberly = DeviceIds::kAbberly;
        QTest::newRow("the one shown first") << ulverd << QList<int>{ulverd, yarrin, abberly};
        QTest::newRow("the one shown between") << yarrin << QList<int>{abberly, yarrin, ulverd};
        QTest::newRow("the one shown last") << abberly << QList<int>{ulverd, yarrin, abberly};
        QTest::newRow("none chosen") << 0 << QList<int>{yarrin, abberly, ulverd};
    }
    void lastDeviceGoneClosesThePicker()
    {
        QFETCH(int, shown);
        QFETCH(QList<int>, unplugged);

        // Every device plugged (again): the picker offers them all.
        QVERIFY(setupSimulation(kDevices));
        WAIT_VERIFY(pickerShown());
        WAIT_COMPARE(listed().size(), unplugged.size());
        if (shown != 0)
            chooseDevice(m_window, quint16(shown), nameOf(quint16(shown)));

        QList<int> present = unplugged;
        int open = shown;
        for (int pid : unplugged) {
            simulatedEmulator(quint16(pid))->unplug();
            present.removeOne(pid);
            // The device shown went: a single one left is shown in its place, several are offered.
            if (pid == open)
                open = present.size() == 1 ? present.first() : 0;
            QStringList names;
            for (int left : present)
                names << nameOf(quint16(left));
            names.sort();
            // With none shown the picker stays open and lists exactly the devices still present; it is gone
            // with the last one.
            const bool offered = open == 0 && !present.isEmpty();
            WAIT_VERIFY2(pickerShown() == offered && (!offered || listed() == names),
                         qPrintable(nameOf(quint16(pid)) + " gone, the picker " + (pickerShown() ? "lists " : "is closed, ")
                                    + listed().join(", ") + "; expected " + (offered ? names.join(", ") : "closed")));
        }

        // No device left: the picker is gone and the panel for a missing device takes clicks. The title bar names
        // no profile (it showed "Configuration: " and nothing after it).
        WAIT_VERIFY(findItem(m_window, "equipmentTesting")->isVisible());
        WAIT_VERIFY(!pickerShown());
        QVERIFY2(!findItem(m_window, "configButton")->isVisible(), "a profile title without a device");
        clickItem(m_window, findItem(findItem(m_window, "equipmentTesting"), "firmwareRestoration"));
        WAIT_VERIFY(restore() && restore()->property("visible").toBool());
    }

    // Several devices found and the picker closed without a choice, by its close button or Escape: the panel
    // under it says they were found and where to choose one (it said that none was detected, and to plug the
    // device again), and "Switch devices" offers them again.
    void closedWithoutAChoice_data()
    {
        QTest::addColumn<bool>("escape");
        QTest::newRow("close button") << false;
        QTest::newRow("Escape") << true;
    }
    void closedWithoutAChoice()
    {
        QFETCH(bool, escape);
        // (None is plugged after the test above, and none was open when the last went: a device shown that goes
        // while others stay would take the close button from the picker that next offers several.)
        for (const quint16 pid : simulatedProductIds()) {
            if (simulatedEmulator(pid)->isPlugged())
                simulatedEmulator(pid)->unplug();
        }
        QQuickItem* panel = findItem(m_window, "equipmentTesting");
        WAIT_VERIFY(panel->isVisible());
        QQuickItem* waiting = findItem(panel, "waitingText");
        const auto says = [waiting] { return waiting->property("text").toString(); };
        WAIT_VERIFY(says().startsWith("Your device has not been detected"));
        const QString notFound = says();

        QVERIFY(setupSimulation(kDevices));
        WAIT_VERIFY(pickerShown());
        WAIT_COMPARE(listed().size(), 3);
        QQuickItem* close = findItem(m_window, "closeEquipment");
        WAIT_VERIFY(close && close->isVisible());
        if (escape) {
            QVERIFY(activateWindow(m_window));
            QTest::keyClick(m_window, Qt::Key_Escape);
        } else {
            clickItem(m_window, close);
        }
        WAIT_VERIFY(!pickerShown());
        QVERIFY(panel->isVisible());
        QCOMPARE(says(), QString("Several devices were found: choose the one to set up with \"Switch devices\" above"));

        clickItem(m_window, findItem(m_window, "changeEquipment"));
        pick(DeviceIds::kAbberly, 3);
        WAIT_VERIFY(!panel->isVisible());
        // With "Switch devices" in the title bar, a passing notice still finds room there, between the user label
        // and the device card (it lay over the card).
        QVERIFY(QMetaObject::invokeMethod(m_window, "updatewindow", Q_ARG(QVariant, 1)));
        WAIT_VERIFY(findItem(m_window, "page1") && findItem(m_window, "page1")->isVisible());
        findItem(m_window, "suspension")->setProperty("mText", "Successfully read the current configuration page");
        waitForLayout(m_window);
        QStringList overNotice;
        for (const QString& finding : WindowAudit::audit(m_window, "en", WindowAudit::translatedTexts())) {
            if (finding.contains("passing notice"))
                overNotice << finding;
        }
        QVERIFY2(overNotice.isEmpty(), qPrintable(overNotice.join('\n')));
        // The picker, gone, has let go of Escape: the profile menu opened next closes on it.
        clickItem(m_window, findItem(m_window, "configButton"));
        QQuickItem* menu = nullptr;
        WAIT_VERIFY((menu = findItem(m_window, "configList")) && menu->isVisible());
        QVERIFY(activateWindow(m_window));
        QTest::keyClick(m_window, Qt::Key_Escape);
        WAIT_VERIFY(!menu->isVisible());

        // Every device gone, the one shown last (see above): the panel waits for one again.
        for (const quint16 pid : simulatedProductIds()) {
            if (pid != DeviceIds::kAbberly && simulatedEmulator(pid)->isPlugged())
                simulatedEmulator(pid)->unplug();
        }
        QObject* devices = contextObject("h_equipmentList");
        const auto found = [devices] {
            int size = -1;
            QMetaObject::invokeMethod(devices, "getItemSize", Q_RETURN_ARG(int, size));
            return size;
        };
        WAIT_COMPARE(found(), 1);
        simulatedEmulator(DeviceIds::kAbberly)->unplug();
        WAIT_VERIFY(panel->isVisible());
        WAIT_COMPARE(says(), notFound);
    }

    // Another device chosen in the picker: the window keeps drawing the page area as it was until the new device's
    // page is made (the page itself goes at once, so that it does not follow the new device's models), and never
    // shows the empty area or the panel of a missing device meanwhile; then the new device's page shows, and the
    // picture goes. The switch made every key and label of the pages again for the new device in one turn. A second
    // choice before the first device was opened (here the keyboard) is the one opened, the first never shown; the
    // device chosen unplugged as the switch goes ends it: the picture goes and the window shows what it shows
    // without that device, the picker for the one left.
    void switchKeepsThePageAreaDrawn_data()
    {
        QTest::addColumn<QString>("meanwhile");
        QTest::newRow("nothing") << "";
        QTest::newRow("another device chosen") << "another";
        QTest::newRow("the device chosen unplugged") << "unplugged";
    }

    void switchKeepsThePageAreaDrawn()
    {
        QFETCH(QString, meanwhile);
        const quint16 first = DeviceIds::kAbberly;
        const quint16 second = DeviceIds::kUlverd;
        const quint16 third = DeviceIds::kKeyboardWired;
        QVERIFY(plugOnly(nameOf(first) + " " + nameOf(second) + " " + nameOf(third)));
        pick(first, 3);
        QVERIFY(QMetaObject::invokeMethod(m_window, "updatewindow", Q_ARG(QVariant, 2)));
        QQuickItem* area = findItem(m_window, "pageArea");
        QPointer<QQuickItem> before;
        WAIT_VERIFY((before = findItem(area, "page2")) && before->isVisible());
        waitForLayout(m_window);

        QQuickItem* picture = findItem(m_window, "switchPicture");
        QQuickItem* missing = findItem(m_window, "equipmentTesting");
        QVERIFY(picture && missing);
        QObject* image = contextObject("g_image");
        // What each frame drew of the page area from the choice on, and the devices the window named.
        QStringList frames;
        QStringList named;
        const auto drawn = [&] {
            if (picture->isVisible())
                return QStringLiteral("picture");
            QString page;
            for (QQuickItem* item : area->childItems()) {
                if (item->isVisible() && area->isVisible())
                    page = item->objectName();
            }
            return page.isEmpty() ? QStringLiteral("nothing") : page;
        };
        const QMetaObject::Connection watch = connect(m_window, &QQuickWindow::frameSwapped, this, [&] {
            const QString now = missing->isVisible() ? QStringLiteral("no device") : drawn();
            if (frames.isEmpty() || frames.last() != now)
                frames << now;
            const QString name = image->property("deviceName").toString().toUpper();
            if (!named.contains(name))
                named << name;
        }, Qt::DirectConnection);
        clickItem(m_window, findItem(m_window, "changeEquipment"));
        WAIT_VERIFY(pickerShown());
        WAIT_COMPARE(listed().size(), 3);
        clickItem(m_window, findItem(m_window, "equipment_" + QString::number(second)));
        const auto switched = [this] { return m_window->property("mSwitchingTo").toInt() != 0; };
        QVERIFY(switched());
        if (meanwhile == "another") {
            // The picker's choice as the window takes it, before the first choice's device was opened.
            QVERIFY(QMetaObject::invokeMethod(m_window, "switchDevice", Q_ARG(QVariant, int(third))));
            QVERIFY(switched());
            WAIT_VERIFY(openDevicePid() == int(third));
            WAIT_VERIFY(!switched() && !picture->isVisible() && findItem(area, "pageKbSetting")
                        && findItem(area, "pageKbSetting")->isVisible());
            QCOMPARE(image->property("deviceName").toString().toUpper(), nameOf(third));
            QVERIFY2(!named.contains(nameOf(second)), qPrintable(named.join(", ")));
        } else if (meanwhile == "unplugged") {
            // Gone before its open, the device shown stays and shows its page again; gone once opened, the window
            // shows the panel of a missing device and the picker for those left. Either way no picture stays.
            simulatedEmulator(second)->unplug();
            const auto settled = [&] {
                if (switched() || picture->isVisible())
                    return false;
                const QQuickItem* page = findItem(area, "page2");
                if (openDevicePid() == int(first))
                    return page && page->isVisible() && page != before.data();
                return openDevicePid() == 0 && missing->isVisible() && pickerShown();
            };
            WAIT_VERIFY2(settled(), qPrintable(frames.join(", ")));
        } else {
            WAIT_VERIFY(openDevicePid() == int(second));
            WAIT_VERIFY(!switched() && !picture->isVisible() && findItem(area, "page2")
                        && findItem(area, "page2")->isVisible() && findItem(area, "page2") != before.data());
            QCOMPARE(image->property("deviceName").toString().toUpper(), nameOf(second));
        }
        // Until a frame shows what the window shows now.
        const QString last = meanwhile == "another" ? "pageKbSetting" : meanwhile == "unplugged" ? "" : "page2";
        if (!last.isEmpty())
            WAIT_COMPARE(frames.last(), last);
        disconnect(watch);
        QVERIFY(!before);
        if (meanwhile == "unplugged") {
            // The first device, chosen again where it was closed, shows its page.
            if (openDevicePid() == 0)
                pick(first, 2);
            WAIT_VERIFY(findItem(area, "page2") && findItem(area, "page2")->isVisible());
            QVERIFY2(!frames.contains("nothing"), qPrintable(frames.join(", ")));
            return;
        }
        // The old page, the picture of it, then the new device's page: never an empty area.
        QVERIFY2(!frames.contains("nothing") && !frames.contains("no device"), qPrintable(frames.join(", ")));
        QVERIFY2(frames.contains("picture"), qPrintable(frames.join(", ")));
    }

    // A mouse in the place of another (the one shown unplugged, or the other chosen in the picker) leaves the
    // page of what it does not have: on the OLED page of a mouse with a screen, one without it shows its start
    // page. The OLED page stayed, its entry gone from the navigation bar, offering the missing screen's
    // "Save changes". A page the new mouse has too stays.
    void pageOfWhatTheNewDeviceLacksGoes_data()
    {
        QTest::addColumn<int>("page");
        QTest::addColumn<bool>("unplugged");   // else chosen in the picker
        QTest::addColumn<QString>("shown");
        QTest::newRow("OLED page, its mouse unplugged") << 4 << true << "page2";
        QTest::newRow("OLED page, the other mouse chosen") << 4 << false << "page2";
        QTest::newRow("parameter page, the other mouse chosen") << 3 << false << "pageParameter";
    }
    void pageOfWhatTheNewDeviceLacksGoes()
    {
        QFETCH(int, page);
        QFETCH(bool, unplugged);
        QFETCH(QString, shown);
        const quint16 screen = DeviceIds::kAbberly;
        const quint16 none = DeviceIds::kUlverd;
        QVERIFY(plugOnly(nameOf(screen) + " " + nameOf(none)));
        pick(screen, 2);
        QObject* image = contextObject("g_image");
        QVERIFY(image->property("hasOLED").toBool());

        QQuickItem* bar = findItem(m_window, "navigationBar");
        QQuickItem* entry = nullptr;
        for (QQuickItem* item : findItems(bar, QString::number(page))) {
            if (item->property("mText").isValid())
                entry = item;
        }
        QVERIFY(entry && entry->isVisible());
        clickItem(m_window, entry);
        auto shownPages = [this] {
            QStringList pages;
            for (QQuickItem* item : findItem(m_window, "pageArea")->childItems()) {
                if (item->isVisible())
                    pages << item->objectName();
            }
            return pages;
        };
        const QString before = page == 3 ? "pageParameter" : "page" + QString::number(page);
        WAIT_COMPARE(shownPages(), QStringList{before});

        if (unplugged) {
            simulatedEmulator(screen)->unplug();
            WAIT_COMPARE(image->property("deviceName").toString().toUpper(), nameOf(none));
        } else {
            clickItem(m_window, findItem(m_window, "changeEquipment"));
            pick(none, 2);
        }
        WAIT_VERIFY(!isShown(m_window, "HLoadDialog_new"));
        QVERIFY(!image->property("hasOLED").toBool());
        WAIT_COMPARE(shownPages(), QStringList{shown});
    }
};

QTEST_MAIN(TestDevicePicker)
#include "tst_devicepicker.moc"
