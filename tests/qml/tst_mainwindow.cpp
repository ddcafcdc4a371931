#include "app/KAppManager.h"
#include "app/KAppModel.h"
#include "app/KConfigCommon.h"
#include "app/UIManager.h"
#include "common/ProgramFolders.h"
#include "devices/SimulatedModels.h"
#include "sim/SimulationSetup.h"

#include "LogCapture.h"
#include "QuickTree.h"
#include "WindowTestSupport.h"
#include "TestWait.h"

#include <QImage>
#include <QQmlApplicationEngine>
#include <QQmlContext>
#include <QtQml/qqml.h>
#include <QScreen>
#include <QQuickItem>
#include <QQuickWindow>
#include <QSet>
#include <QStandardPaths>
#include <QPointer>
#include <QtTest>

#include <memory>

using namespace WindowTestSupport;

// The main window as the user meets it: started with the simulated keyboard in a real window under the virtual
// X server, shown, clicked through, numbered, closed.
class TestMainWindow : public QObject
{
    Q_OBJECT

private:
    std::unique_ptr<LogCapture> m_log;
    QQuickWindow* m_window = nullptr;

    QQuickItem* entry(int index) const
    {
        QQuickItem* bar = findItem(m_window, "navigationBar");
        for (QQuickItem* item : findItems(bar, QString::number(index))) {
            if (item->property("mText").isValid())
                return item;
        }
        return nullptr;
    }

    QQuickItem* page(const QString& name) const { return findItem(m_window, name); }

    // The pages shown, by object name.
    QStringList shownPages() const
    {
        QStringList shown;
        for (QQuickItem* item : findItem(m_window, "pageArea")->childItems()) {
            if (item->isVisible())
                shown << item->objectName();
        }
        return shown;
    }

    // The pages made, by object name (without the finders, which would make everything).
    QStringList madePages() const
    {
        QStringList made;
        for (QQuickItem* item : findItem(m_window, "pageArea")->childItems())
            made << item->objectName();
        return made;
    }

    // The busy indicator takes no input: a user waits for it, and so do the clicks here.
    bool busy() const { return isShown(m_window, "HLoadDialog_new"); }

    void click(QQuickItem* item) { clickItem(m_window, item); }

    // Chooses a profile in the menu under the user label and waits until it is the current one.
    void chooseInProfileMenu(const QString& name)
    {
        click(findItem(m_window, "configButton"));
        QQuickItem* list = nullptr;
        WAIT_VERIFY((list = findItem(m_window, "configList")) && list->isVisible());
        QQuickItem* row = nullptr;
        WAIT_VERIFY((row = findItem(list, "config_" + name)) != nullptr);
        waitForLayout(m_window);
        click(row);
        WAIT_COMPARE(KAppModel::instance()->getConfigPath(), name + ".json");
        WAIT_VERIFY(!list->isVisible());
        WAIT_VERIFY(!busy());
    }

private slots:
    void initTestCase()
    {
        QStandardPaths::setTestModeEnabled(true);
        qputenv("CORVANE_SIMULATE", "ZEPHRA");
        QVERIFY(setupSimulationFromEnvironment());
        useSimulatedModels(simulatedProductIds());
        m_log = std::make_unique<LogCapture>();
        m_window = startMainWindow();
        QVERIFY(m_window);
        WAIT_VERIFY(findItem(m_window, "pageArea")->isVisible());
    }

    void cleanupTestCase()
    {
        m_window = nullptr;
        KAppManager::instance()->shutdown();
        QStringList faults = qmlFaults(*m_log);
        m_log.reset();
        QVERIFY2(faults.isEmpty(), qPrintable(faults.join('\n')));
    }

    void cleanup() { QVERIFY2(qmlFaults(*m_log).isEmpty(), qPrintable(qmlFaults(*m_log).join('\n'))); }

    // The keyboard starts on its key page with entry 3 checked; its entries follow the device type.
    void startsOnTheKeyboardsPage()
    {
        WAIT_COMPARE(shownPages(), QStringList{"pageKbSetting"});
        QCOMPARE(m_window->property("mRecord").toInt(), 3);
        QVERIFY(entry(3)->property("checked").toBool());
        QCOMPARE(entry(3)->property("mText").toString(), QString("Key setting"));
        QVERIFY(!entry(2)->isVisible());  // DPI: mice only
        QVERIFY(!entry(4)->isVisible());  // this keyboard has no OLED screen
        QVERIFY(entry(5)->isVisible());   // it has light
        QVERIFY(!entry(6)->isVisible());  // sharing is never offered
        QVERIFY(!findItem(m_window, "equipmentTesting")->isVisible());
        QCOMPARE(findItem(m_window, "deviceName")->property("text").toString(), QString("ZEPHRA"));
        QVERIFY(findItem(m_window, "deviceCard")->isVisible());
    }

    // At start the window holds the start page and the busy indicator, which showed while the keyboard was read;
    // the other pages, the numbered popups (the mask behind dialogs among them) and the popups of the program's
    // other signals (the device picker, the question of a device that matches no profile) wait until they are
    // reached. The profile list the device's profile layer announces at start names the current profile in the
    // user label without making the profile page. Looked at without the finders, which would make everything.
    void startMakesOnlyTheStartPage()
    {
        QCOMPARE(madePages(), QStringList{"pageKbSetting"});
        WAIT_COMPARE(findItem(m_window, "userLabel")->property("mMenuTitle").toString(),
                     QString("Default configuration"));
        QStringList popups;
        for (const QVariant& made : m_window->property("mPopups").toList()) {
            if (QObject* object = made.value<QObject*>())
                popups << typeOf(object);
        }
        QCOMPARE(popups, QStringList{});
        for (const QVariant& panel : m_window->property("mRectangles").toList())
            QVERIFY(!panel.value<QObject*>());
        QStringList made;
        for (QObject* object : quickTreeBelow(m_window))
            made << typeOf(object);
        QVERIFY(made.contains("HLoadDialog_new"));
        QVERIFY(!made.contains("HSelectEquipment"));
        QVERIFY(!made.contains("FSelectMouseConfig_new"));
    }

    // The keyboard's pages are built on Qt Quick's templates: a walk through all of them reads no style of the
    // controls (its library, its plugin's types and documents stay out of the process until a dialog needs them).
    void pagesReadNoControlsStyle()
    {
        const auto controlsRead = [] { return qmlTypeId("QtQuick.Controls", 2, 12, "Button") >= 0; };
        QVERIFY(!controlsRead());
        for (const auto& [index, name] : {std::pair<int, QString>{1, "page1"}, {5, "pageKbLight"}, {7, "page7"},
                                          {8, "page8"}, {3, "pageKbSetting"}}) {
            click(entry(index));
            WAIT_COMPARE(shownPages(), QStringList{name});
            QVERIFY2(!controlsRead(), qPrintable(name));
        }
    }

    // What reaches a page or popup that was not made yet makes it, and it does what it did when it was there
    // from the start.
    void reachedBeforeItWasMade_data()
    {
        QTest::addColumn<QString>("reach");
        QTest::addColumn<QString>("document");
        QTest::addColumn<bool>("shown");
        QTest::newRow("the grey layer, by number") << "mask" << "HMask" << true;
        QTest::newRow("the device warns") << "warning" << "FAwakenMosue" << true;
        QTest::newRow("the device asks for new firmware") << "firmware" << "HFirmwareUpdate_new" << true;
        QTest::newRow("the pairing panel") << "pairing" << "FPairingInterface_new" << true;
        QTest::newRow("the controller asks which device") << "picker" << "HSelectEquipment" << true;
        QTest::newRow("the device matches no profile") << "question" << "FSelectMouseConfig_new" << true;
    }

    void reachedBeforeItWasMade()
    {
        QFETCH(QString, reach);
        QFETCH(QString, document);
        QFETCH(bool, shown);
        auto made = [&]() -> QObject* {
            for (QObject* object : quickTreeBelow(m_window)) {
                if (typeOf(object) == document)
                    return object;
            }
            return nullptr;
        };
        QVERIFY(!made());
        if (reach == "warning")
            QVERIFY(QMetaObject::invokeMethod(contextObject("h_warningdialog"), "sig_startWarning"));
        else if (reach == "firmware")
            QVERIFY(QMetaObject::invokeMethod(contextObject("g_deviceCtl"), "needUpdateFirmware"));
        else if (reach == "picker")
            QVERIFY(QMetaObject::invokeMethod(contextObject("g_deviceCtl"), "sig_showSelectEquipment",
                                              Q_ARG(bool, true)));
        else if (reach == "question")
            QVERIFY(QMetaObject::invokeMethod(contextObject("g_configFileController"), "sendSignalToUser",
                                              Q_ARG(QString, QStringLiteral("/nowhere/Default.json"))));
        else if (reach == "mask")
            QVERIFY(QMetaObject::invokeMethod(m_window, "mGeter", Q_ARG(QVariant, 24)));
        else
            QVERIFY(QMetaObject::invokeMethod(m_window, "showRectangle", Q_ARG(QVariant, 3)));
        WAIT_VERIFY(made());
        QObject* object = made();
        WAIT_COMPARE(object->property("visible").toBool(), shown);
        // Made once: reaching it again finds the same one.
        QCOMPARE(quickTreeBelow(m_window).count(object), 1);
        if (reach == "warning")
            QVERIFY(QMetaObject::invokeMethod(contextObject("h_warningdialog"), "sig_stopWarning"));
        else if (reach == "picker")
            QVERIFY(QMetaObject::invokeMethod(contextObject("g_deviceCtl"), "sig_showSelectEquipment",
                                              Q_ARG(bool, false)));
        else if (reach == "pairing")
            object->setProperty("visible", false);
        else if (shown)
            QVERIFY(QMetaObject::invokeMethod(object, "close"));
        WAIT_VERIFY(!object->property("visible").toBool());
    }

    // The window is centred and its first frame is a drawn picture, not one colour.
    void showsAPicture()
    {
        WAIT_VERIFY(!busy());
        const QRect screen = m_window->screen()->geometry();
        QVERIFY(qAbs(m_window->x() - (screen.width() - m_window->width()) / 2) <= 1);
        QVERIFY(qAbs(m_window->y() - (screen.height() - m_window->height()) / 2) <= 1);
        const QImage shot = m_window->grabWindow();
        QVERIFY(!shot.isNull());
        QCOMPARE(shot.size(), m_window->size() * m_window->devicePixelRatio());
        QSet<QRgb> colours;
        for (int y = 0; y < shot.height(); y += 7) {
            for (int x = 0; x < shot.width(); x += 7)
                colours.insert(shot.pixel(x, y));
        }
        QVERIFY2(colours.size() > 20, qPrintable(QString::number(colours.size())));
        // The navigation bar is drawn in its own colour on the left.
        QCOMPARE(QColor(shot.pixel(4, shot.height() / 2)), QColor("#303344"));
    }

    // Clicks on the navigation switch pages; "Personal Center" without a log-in opens the log-in notice and
    // keeps the page.
    void navigationSwitchesPages_data()
    {
        QTest::addColumn<int>("index");
        QTest::addColumn<QString>("shown");
        QTest::newRow("macro") << 7 << "page7";
        QTest::newRow("profiles") << 1 << "page1";
        QTest::newRow("light") << 5 << "pageKbLight";
        QTest::newRow("support") << 8 << "page8";
        QTest::newRow("keys") << 3 << "pageKbSetting";
    }

    void navigationSwitchesPages()
    {
        QFETCH(int, index);
        QFETCH(QString, shown);
        click(entry(index));
        WAIT_COMPARE(shownPages(), QStringList{shown});
        QCOMPARE(m_window->property("mRecord").toInt(), index);
        QVERIFY(entry(index)->property("checked").toBool());
    }

    // The profile menu under the user label is a menu: a click beside it closes it and reaches nothing behind
    // (it once stayed open over the page while the click switched the page, or chose a light effect under it),
    // Escape closes it, and a click on the profile button closes it again.
    void profileMenuTakesNoClickBehind_data()
    {
        QTest::addColumn<QString>("closeBy");
        QTest::newRow("a click beside it") << "beside";
        QTest::newRow("Escape") << "escape";
        QTest::newRow("the profile button") << "button";
    }

    void profileMenuTakesNoClickBehind()
    {
        QFETCH(QString, closeBy);
        WAIT_COMPARE(shownPages(), QStringList{"pageKbSetting"});
        QObject* label = findItem(m_window, "userLabel");
        QQuickItem* button = findItem(m_window, "configButton");
        QVERIFY(!label->property("mIsSelect").toBool());
        click(button);
        QQuickItem* list = nullptr;
        WAIT_VERIFY((list = findItem(m_window, "configList")) && list->isVisible());
        QVERIFY(label->property("mIsSelect").toBool());
        waitForLayout(m_window);
        if (closeBy == "beside")
            click(entry(5));
        else if (closeBy == "escape") {
            QVERIFY(activateWindow(m_window));
            QTest::keyClick(m_window, Qt::Key_Escape);
        }
        else
            click(button);
        WAIT_VERIFY(!list->isVisible());
        QVERIFY(!label->property("mIsSelect").toBool());
        // Nothing behind took the click: the page is the one shown before.
        QTest::qWait(200);
        QCOMPARE(shownPages(), QStringList{"pageKbSetting"});
        QCOMPARE(m_window->property("mRecord").toInt(), 3);
        // And the menu opens again.
        click(button);
        WAIT_VERIFY(list->isVisible());
        label->setProperty("mIsSelect", false);
        WAIT_VERIFY(!list->isVisible());
    }

    // The profile menu marks the current profile, whatever its name holds: a profile chosen in it is the one
    // marked when the menu opens again, and the only one. A name with "#" or "?" was once marked nowhere (the
    // menu looked it up as a URL, where "#" starts a fragment).
    void profileMenuMarksTheCurrentProfile_data()
    {
        QTest::addColumn<QString>("name");
        QTest::newRow("plain") << "Mine";
        QTest::newRow("with #") << "Mine #2";
        QTest::newRow("with ? and %") << "50% off?";
    }

    void profileMenuMarksTheCurrentProfile()
    {
        QFETCH(QString, name);
        WAIT_VERIFY(!busy());
        const QString folder = ProgramFolders::profileRoot() + "/ZEPHRA";
        const QString fallback = QFileInfo(KAppModel::instance()->getConfigPath()).completeBaseName();
        QVERIFY(QFile::exists(folder + "/" + name + ".json")
                || QFile::copy(folder + "/Default configuration.json", folder + "/" + name + ".json"));
        chooseInProfileMenu(name);
        if (QTest::currentTestFailed())
            return;

        QQuickItem* button = findItem(m_window, "configButton");
        click(button);
        QQuickItem* list = nullptr;
        WAIT_VERIFY((list = findItem(m_window, "configList")) && list->isVisible());
        WAIT_VERIFY(findItem(list, "config_" + name) != nullptr);
        QStringList marked;
        for (QQuickItem* row : list->property("contentItem").value<QQuickItem*>()->childItems()) {
            if (row->objectName().startsWith("config_") && row->property("mCurrent").toBool())
                marked << row->objectName();
        }
        // The menu is as tall as its few rows: no empty box below them (it was 200 pixels for any number).
        const qreal rows = list->property("contentHeight").toReal();
        QVERIFY2(list->height() <= rows + 1,
                 qPrintable(QString("a list %1 high for rows %2 high").arg(list->height()).arg(rows)));
        click(button);
        WAIT_VERIFY(!list->isVisible());
        // The keyboard's profile of before again, for the tests after this one.
        chooseInProfileMenu(fallback);
        QCOMPARE(marked, QStringList{"config_" + name});
    }

    // A page the user left goes a few seconds later, once no page was changed meanwhile, and is made again when
    // the user comes back; the keyboard's own page too, with what it shows (the macro page goes too while it holds
    // no edits: see the macro pages' test).
    void leftPagesAreReleased()
    {
        QPointer<QQuickItem> keys = page("pageKbSetting");
        QVERIFY(keys);
        click(entry(5));
        WAIT_COMPARE(shownPages(), QStringList{"pageKbLight"});
        click(entry(7));
        WAIT_COMPARE(shownPages(), QStringList{"page7"});
        WAIT_VERIFY(!keys);
        QVERIFY(!madePages().contains("pageKbSetting"));
        click(entry(3));
        WAIT_COMPARE(shownPages(), QStringList{"pageKbSetting"});
        WAIT_VERIFY(!madePages().contains("pageKbLight"));
        WAIT_VERIFY(!madePages().contains("page7"));
        QVERIFY(madePages().contains("pageKbSetting"));
        QCOMPARE(shownPages(), QStringList{"pageKbSetting"});
        // The page made again shows the keyboard's keys.
        QQuickItem* panel = findItem(page("pageKbSetting"), "kbDevicePanel");
        QVERIFY(panel);
        QObject* keyButtons = panel->findChild<QObject*>("keyButtons");
        QVERIFY(keyButtons);
        WAIT_VERIFY(panel->isVisible() && panel->width() > 0 && keyButtons->property("count").toInt() > 50);
        click(entry(5));
        WAIT_COMPARE(shownPages(), QStringList{"pageKbLight"});
        QVERIFY(findItem(page("pageKbLight"), "kbDeviceLightPanel")->isVisible());
        click(entry(3));
        WAIT_COMPARE(shownPages(), QStringList{"pageKbSetting"});
    }

    // Going to a page not made yet, the pages made go before the new page is made (which then takes the memory they
    // held), the page shown too: a picture of the page area as it was drawn takes its place until the new page is
    // ready, so that no frame shows the area empty, and the picture lets go of the frame once the page shows.
    void pagesGoBeforeTheNextIsMade()
    {
        // No page of an earlier test still being made (one made for a click overtaken is kept a few seconds).
        const auto making = [this] {
            QVariant soon;
            QMetaObject::invokeMethod(m_window, "makingSoon", Q_RETURN_ARG(QVariant, soon));
            return soon.toBool();
        };
        WAIT_VERIFY(!making());
        QVERIFY(QMetaObject::invokeMethod(m_window, "releaseHiddenPages", Q_ARG(QVariant, -1)));
        WAIT_VERIFY(!madePages().contains("page8"));
        click(entry(5));
        WAIT_COMPARE(shownPages(), QStringList{"pageKbLight"});
        click(entry(7));
        WAIT_COMPARE(shownPages(), QStringList{"page7"});
        // The light page went before the macro page was made. Found in the page area, as the window's finders
        // would make every page.
        WAIT_VERIFY(!madePages().contains("pageKbLight"));
        QQuickItem* area = findItem(m_window, "pageArea");
        QPointer<QQuickItem> shown = findItem(area, "page7");
        QQuickItem* picture = findItem(m_window, "pagePicture");
        QVERIFY(shown && picture && !picture->isVisible());
        // What each frame drew of the page area from the click on.
        QStringList frames;
        const QMetaObject::Connection watch = connect(
            m_window, &QQuickWindow::frameSwapped, this,
            [&] {
                QString now = QStringLiteral("nothing");
                if (picture->isVisible()) {
                    now = QStringLiteral("picture");
                } else {
                    for (QQuickItem* item : area->childItems()) {
                        if (item->isVisible())
                            now = item->objectName();
                    }
                }
                if (frames.isEmpty() || frames.last() != now)
                    frames << now;
            },
            Qt::DirectConnection);
        // Read from the page area's own list when the page shown goes: it is half destroyed, and a search through
        // the window's objects would meet it.
        bool gone = false;
        bool pictureThen = false;
        QStringList madeThen;
        QObject watchGone;
        connect(shown, &QObject::destroyed, &watchGone, [&] {
            gone = true;
            pictureThen = picture->isVisible() && picture->property("taken").toBool();
            for (QQuickItem* item : area->childItems())
                madeThen << item->objectName();
        });
        click(entry(8));
        WAIT_COMPARE(shownPages(), QStringList{"page8"});
        WAIT_VERIFY(frames.last() == "page8");
        disconnect(watch);
        QVERIFY(gone);
        QVERIFY2(!madeThen.contains("page8"), qPrintable(madeThen.join(' ')));
        QVERIFY(pictureThen);
        QCOMPARE(frames, (QStringList {"page7", "picture", "page8"}));
        WAIT_VERIFY(!picture->property("taken").toBool());
        QVERIFY(!picture->isVisible());
        click(entry(3));
        WAIT_COMPARE(shownPages(), QStringList{"pageKbSetting"});
    }

    void personalCentreAsksToLogIn()
    {
        click(entry(7));
        WAIT_COMPARE(shownPages(), QStringList{"page7"});
        click(entry(9));
        QObject* notice = m_window->findChild<QObject*>("pleaseLogin");
        QVERIFY(notice);
        WAIT_VERIFY(notice->property("visible").toBool());
        QCOMPARE(shownPages(), QStringList{"page7"});
        QVERIFY(entry(7)->property("checked").toBool());
        QVERIFY(!entry(9)->property("checked").toBool());
        QMetaObject::invokeMethod(notice, "close");
        WAIT_VERIFY(!notice->property("visible").toBool());
    }

    // A log-in shows the personal centre, which the navigation then reaches; a log-out goes back to the
    // device's own page.
    void logInAndOut()
    {
        QObject* login = popup(m_window, 1);
        QObject* logout = popup(m_window, 10);
        QVERIFY(login && logout);
        KAppModel::instance()->setToken("token");
        QVERIFY(QMetaObject::invokeMethod(login, "sigLoginSuccessful"));
        WAIT_COMPARE(shownPages(), QStringList{"page9"});
        QVERIFY(entry(9)->property("checked").toBool());
        // The navigation answers again once the popups it opened are closed.
        click(entry(8));
        WAIT_COMPARE(shownPages(), QStringList{"page8"});
        click(entry(9));
        WAIT_COMPARE(shownPages(), QStringList{"page9"});

        KAppModel::instance()->setToken(QString());
        QVERIFY(QMetaObject::invokeMethod(logout, "sigLogoutSuccess"));
        WAIT_COMPARE(shownPages(), QStringList{"pageKbSetting"});
        QVERIFY(entry(3)->property("checked").toBool());
    }

    // The navigation bar marks the page shown, also once a log-in popup closed over a page the program chose: an
    // expired log-in leaves the personal centre for the device's page and asks to log in, and the log-in form
    // closed unanswered marked "Personal Center" again over the key page. A log-in and log-out (pages the program
    // shows) and the notice asking to log in end the same way.
    void navigationMarksThePageShownAfterTheLogInCloses()
    {
        UIManager* manager = KAppManager::instance()->getUIManager();
        QVERIFY(manager->storeLogin("user", "user", "token"));
        click(entry(5));
        WAIT_COMPARE(shownPages(), QStringList {"pageKbLight"});
        click(entry(9));
        WAIT_COMPARE(shownPages(), QStringList {"page9"});

        manager->sessionExpired();
        QObject* login = popup(m_window, 1);
        QVERIFY(login);
        WAIT_VERIFY(login->property("visible").toBool());
        WAIT_COMPARE(shownPages(), QStringList {"pageKbSetting"});
        waitForLayout(m_window);
        click(findItem(login->property("contentItem").value<QQuickItem*>(), "cancel"));
        WAIT_VERIFY(!login->property("visible").toBool());
        QVERIFY2(entry(3)->property("checked").toBool(), "the key page shown is not marked");
        QVERIFY2(!entry(9)->property("checked").toBool(), "the personal centre is marked over the key page");

        // Logged in from the notice on the light page, out again from the personal centre, then the notice
        // closed unanswered: the key page the log-out showed stays marked.
        click(entry(5));
        WAIT_COMPARE(shownPages(), QStringList {"pageKbLight"});
        QVERIFY(manager->storeLogin("user", "user", "token"));
        QVERIFY(QMetaObject::invokeMethod(login, "sigLoginSuccessful"));
        WAIT_COMPARE(shownPages(), QStringList {"page9"});
        KAppModel::instance()->setToken(QString());
        QVERIFY(QMetaObject::invokeMethod(popup(m_window, 10), "sigLogoutSuccess"));
        WAIT_COMPARE(shownPages(), QStringList {"pageKbSetting"});
        click(entry(9));
        QObject* notice = popup(m_window, 9);
        QVERIFY(notice);
        WAIT_VERIFY(notice->property("visible").toBool());
        waitForLayout(m_window);
        click(findItem(notice->property("contentItem").value<QQuickItem*>(), "cancel"));
        WAIT_VERIFY(!notice->property("visible").toBool());
        QCOMPARE(shownPages(), QStringList {"pageKbSetting"});
        QVERIFY2(entry(3)->property("checked").toBool(), "the key page shown is not marked");
        QVERIFY2(!entry(5)->property("checked").toBool(), "the light page left is marked over the key page");
        KConfigCommon::instance()->clearUserInfo();
    }

    // Dragging the top edge moves the window, never past the edge of the desktop.
    void dragStopsAtTheDesktopEdge()
    {
        const QPoint start = m_window->position();
        // Right of the user label, left of the window buttons.
        const QPoint grip(m_window->width() - 150, 10);
        QTest::mousePress(m_window, Qt::LeftButton, Qt::NoModifier, grip);
        struct Release {
            QQuickWindow* window;
            QPoint at;
            ~Release() { QTest::mouseRelease(window, Qt::LeftButton, Qt::NoModifier, at); }
        } release{m_window, grip};
        QTest::mouseMove(m_window, grip + QPoint(30, 20));
        WAIT_COMPARE(m_window->position(), start + QPoint(30, 20));
        QTest::mouseMove(m_window, grip + QPoint(5000, 5000) - QPoint(30, 20));
        const int maxX = m_window->property("mMaxX").toInt();
        const int maxY = m_window->property("mMaxY").toInt();
        WAIT_COMPARE(m_window->position(), QPoint(maxX, maxY));
        m_window->setPosition(start);
        WAIT_COMPARE(m_window->position(), start);
    }

    // mGeter(n) opens popup n alone; numbers that hold no popup open nothing.
    void popupNumbering_data()
    {
        QTest::addColumn<int>("number");
        QTest::addColumn<QString>("document");
        const QList<QPair<int, QString>> table = {
            {1, "HLogin_new"},           {2, "FRegister_new"},      {6, "FResetSuccess_new"},
            {7, "FRegisterSuccess_new"}, {8, "FNotReceived_new"},   {9, "FPleaseLogin"},
            {10, "FLogout_new"},         {11, "FUploadConfig_new"}, {12, "FDownloadConfig_new"},
            {13, "HCheckSoftware_new"},  {14, "HCheckFirmware_new"}, {15, "HRestoreSetting_new"},
            {16, "HModifyPassword"},     {17, "HVersionUpdate_new"}, {18, "HFirmwareUpdate_new"},
            {20, "FAwakenFail"},         {21, "FAwakenMosue"},      {23, "FPairngSuccess_new"},
            {24, "HMask"},               {25, "HAddConfig"},        {26, "HEditConfig"},
            {27, "HDeleteConfig"},       {28, "HRestoreConfig"},    {3, QString()},
            {4, QString()},              {5, QString()},            {19, QString()},
            {22, QString()}};
        for (const auto& row : table)
            QTest::newRow(qPrintable(QString::number(row.first))) << row.first << row.second;
    }

    void popupNumbering()
    {
        QFETCH(int, number);
        QFETCH(QString, document);
        // Something else is open first: mGeter closes it.
        QVERIFY(QMetaObject::invokeMethod(m_window, "mGeter", Q_ARG(QVariant, 26)));
        QVERIFY(QMetaObject::invokeMethod(m_window, "mGeter", Q_ARG(QVariant, number)));
        const QVariantList popups = m_window->property("mPopups").toList();
        QStringList open;
        for (int i = 0; i < popups.size(); ++i) {
            QObject* popup = popups.at(i).value<QObject*>();
            if (popup && popup->property("visible").toBool())
                open << typeOf(popup);
        }
        QCOMPARE(typeOf(popups.value(number).value<QObject*>()), document);
        QCOMPARE(open, document.isEmpty() ? QStringList() : QStringList{document});
        for (const QVariant& popup : popups) {
            if (QObject* object = popup.value<QObject*>())
                QMetaObject::invokeMethod(object, "close");
        }
    }

    // A question takes the keyboard while it asks, as it takes the mouse: Escape closes it where it may be
    // dismissed, and Tab moves among its own buttons, never to the navigation entry behind it (which the space
    // key would then click). The entry clicked last held the keyboard when the question opened.
    void questionTakesTheKeyboard_data()
    {
        QTest::addColumn<QString>("open");
        QTest::addColumn<QString>("document");
        QTest::addColumn<bool>("escapeCloses");
        QTest::newRow("delete profile") << "27" << "HDeleteConfig" << true;
        QTest::newRow("restore profile") << "28" << "HRestoreConfig" << true;
        QTest::newRow("log out") << "10" << "FLogout_new" << true;
        QTest::newRow("log in first") << "9" << "FPleaseLogin" << true;
        QTest::newRow("factory settings") << "15" << "HRestoreSetting_new" << true;
        QTest::newRow("program is up to date") << "13" << "HCheckSoftware_new" << true;
        QTest::newRow("device matches no profile") << "question" << "FSelectMouseConfig_new" << false;
        // Offered with its close button (a device is open): it may be put off.
        QTest::newRow("device picker") << "picker" << "HSelectEquipment" << true;
    }

    void questionTakesTheKeyboard()
    {
        QFETCH(QString, open);
        QFETCH(QString, document);
        QFETCH(bool, escapeCloses);
        click(entry(8));
        WAIT_COMPARE(shownPages(), QStringList{"page8"});
        QVERIFY(activateWindow(m_window));
        WAIT_VERIFY(entry(8)->hasActiveFocus());

        if (open == "question")
            QVERIFY(QMetaObject::invokeMethod(contextObject("g_configFileController"), "sendSignalToUser",
                                              Q_ARG(QString, QStringLiteral("/nowhere/Default.json"))));
        else if (open == "picker")
            QVERIFY(QMetaObject::invokeMethod(contextObject("g_deviceCtl"), "sig_showSelectEquipment",
                                              Q_ARG(bool, true)));
        else
            QVERIFY(QMetaObject::invokeMethod(m_window, "mGeter", Q_ARG(QVariant, open.toInt())));
        QObject* question = findOfType(m_window, document);
        QVERIFY(question);
        WAIT_VERIFY(question->property("visible").toBool());
        // The popup holds the keyboard while it or an item of its own has it.
        const auto keyboardInQuestion = [&] { return question->property("activeFocus").toBool(); };
        WAIT_VERIFY(keyboardInQuestion());
        for (int i = 0; i < 3; ++i) {
            QTest::keyClick(m_window, Qt::Key_Backtab, Qt::ShiftModifier);
            QVERIFY2(keyboardInQuestion(), qPrintable(m_window->activeFocusItem()
                                                          ? typeOf(m_window->activeFocusItem())
                                                          : QString("nothing")));
        }
        QCOMPARE(shownPages(), QStringList{"page8"});

        QTest::keyClick(m_window, Qt::Key_Escape);
        if (escapeCloses) {
            WAIT_VERIFY(!question->property("visible").toBool());
        } else {
            QTest::qWait(200);
            QVERIFY(question->property("visible").toBool());
            QVERIFY(QMetaObject::invokeMethod(question, "close"));
            WAIT_VERIFY(!question->property("visible").toBool());
        }
        QCOMPARE(shownPages(), QStringList{"page8"});
        QVERIFY(entry(8)->property("checked").toBool());
    }

    // The program's own tips reach the floating tip, each kind on a ground of its own: a failure never looks
    // like a success (both once had the success's colour). Read from the window's pixels on the tip's ground.
    void tipsAreShown_data()
    {
        QTest::addColumn<int>("style");
        QTest::addColumn<QString>("kind");
        QTest::newRow("success") << 0 << "blue";
        QTest::newRow("failure") << 1 << "red";
        QTest::newRow("warning") << 2 << "yellow";
    }
    void tipsAreShown()
    {
        QFETCH(int, style);
        QFETCH(QString, kind);
        QObject* services = KAppManager::instance()->getUIManager()->getEngine()->rootContext()
                                ->contextProperty("h_suspension").value<QObject*>();
        QVERIFY(services);
        // The tip object queues its tips and shows each for a while.
        QVERIFY(QMetaObject::invokeMethod(services, "showTips", Q_ARG(int, style), Q_ARG(QString, "Saved")));
        QQuickItem* tip = findItem(m_window, "suspension");
        WAIT_VERIFY(tip->isVisible() && tip->opacity() > 0.99 && tip->property("mText").toString() == "Saved"
                    && tip->property("mStyle").toInt() == style);
        waitForLayout(m_window);
        // Right of the text, inside the rounded corners.
        const QPoint ground = tip->mapToScene(QPointF(tip->width() - 8, tip->height() / 2)).toPoint();
        const QColor seen = m_window->grabWindow().pixelColor(ground * m_window->devicePixelRatio());
        const int r = seen.red(), g = seen.green(), b = seen.blue();
        const bool matches = kind == "blue" ? (b > r + 60 && g > r + 60)
                             : kind == "red" ? (r > g + 40 && r > b + 40)
                                             : (r > b + 60 && g > b + 60);
        QVERIFY2(matches, qPrintable("the tip's ground is " + seen.name() + ", not " + kind));
        QVERIFY(QMetaObject::invokeMethod(services, "closeTips"));
        WAIT_VERIFY(!tip->isVisible());
    }

    // Closing hides the window to the tray, or minimises it where no notification area exists; it comes back
    // on the UI manager's request.
    void closeButtonKeepsTheProgram()
    {
        const bool tray = KAppManager::instance()->getUIManager()->property("trayAvailable").toBool();
        QQuickItem* close = nullptr;
        for (QQuickItem* item : findItems(findItem(m_window, "titleBar"), "close"))
            close = item;
        QVERIFY(close);
        click(close);
        if (tray)
            WAIT_VERIFY(!m_window->isVisible());
        else
            WAIT_COMPARE(m_window->visibility(), QWindow::Minimized);
        KAppManager::instance()->getUIManager()->show();
        WAIT_VERIFY(m_window->isVisible());
        m_window->showNormal();
        WAIT_COMPARE(m_window->visibility(), QWindow::Windowed);
    }
};

QTEST_MAIN(TestMainWindow)
#include "tst_mainwindow.moc"
