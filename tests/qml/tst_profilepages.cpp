#include "app/KAppCommon.h"
#include "app/KAppModel.h"
#include "common/DeviceIds.h"
#include "common/ProgramFolders.h"
#include "hid/KDeviceController.h"
#include "profiles/KConfigFileController.h"
#include "sim/keyboard/SimQuenbyKeyboard.h"

#include "CompressionBomb.h"
#include "GuiStall.h"
#include "ArchiveFixtures.h"
#include "JsonFiles.h"
#include "PictureBytes.h"
#include "KeyboardWindowFixture.h"
#include "LogCapture.h"
#include "PeakMemory.h"
#include "QuickTree.h"
#include "TipRecorder.h"
#include "WindowTestSupport.h"
#include "TestWait.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QImageReader>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QQuickItem>
#include <QQuickWindow>
#include <QSignalSpy>
#include <QStandardPaths>
#include <QtTest>

#include <optional>

using namespace WindowTestSupport;

// The profile page as a user meets it: the real main window on the simulated keyboard; cards added, renamed,
// deleted, restored and applied through the page and its popups, with what reached the files and the keyboard
// read back.
class TestProfilePages : public QObject
{
    Q_OBJECT

private:
    KeyboardWindowFixture m_fixture;
    SimQuenbyKeyboard* m_keyboard = nullptr;
    QQuickWindow* m_window = nullptr;

    static QString folder() { return ProgramFolders::profileRoot() + "/ZEPHRA"; }
    static bool hasProfile(const QString& name) { return QFile::exists(folder() + "/" + name + ".json"); }
    static bool hasPicture(const QString& name) { return QFile::exists(folder() + "/" + name + ".png"); }

    // A profile cut short while the program was not running.
    const QByteArray kDamagedProfile{"{\"lightModel\": {\"index\""};

    // The program ends with the profile current, the profile is cut short (kDamagedProfile) while it is not
    // running, and it starts again with the keyboard: the start says the profile cannot be used, and the
    // default profile is current.
    void restartWithDamaged(const QString& profile)
    {
        KAppModel::instance()->setMouseConfig(profile, true);
        const QStringList faults = m_fixture.stop();
        QVERIFY2(faults.isEmpty(), qPrintable(faults.join('\n')));
        QFile file(folder() + "/" + profile);
        QVERIFY(file.open(QIODevice::WriteOnly));
        QCOMPARE(file.write(kDamagedProfile), qint64(kDamagedProfile.size()));
        file.close();

        m_window = m_fixture.start(DeviceIds::kKeyboardWired);
        QVERIFY(m_window);
        m_keyboard = m_fixture.keyboard();
        waitIdle();
        QCOMPARE(KAppModel::instance()->getConfigPath(), QString("Default configuration.json"));
        const LogCapture* log = m_fixture.log();
        QVERIFY2(log->contains("[Error] the profile cannot be used:"), qPrintable(log->lines().join('\n').right(2000)));
    }

    QObject* page() const { return findObject(m_window, "page1"); }
    QObject* popup(const QString& type) const { return findOfType(m_window, type); }
    void click(QQuickItem* item) { clickItem(m_window, item); }

    void showPage() { WindowTestSupport::showPage(m_window, 1); }

    // The profile page reads the folder again each time it is shown: another page is shown first. (Asked back
    // while that page was still being made, the profile page never stopped being shown and kept its cards.)
    void showPageAfresh()
    {
        WindowTestSupport::showPage(m_window, 2);
        if (!QTest::currentTestFailed())
            showPage();
    }

    QQuickItem* card(const QString& name) const { return findItem(m_window, "card_" + name); }

    void clickCardButton(const QString& name, const QString& button)
    {
        QQuickItem* c = nullptr;
        WAIT_VERIFY((c = card(name)) != nullptr);
        click(findItem(c, button));
    }

    // Types into the focused field as the user does (the field's validator sees every key).
    void type(const QString& text)
    {
        QTest::keyClick(m_window, Qt::Key_A, Qt::ControlModifier);
        QTest::keyClick(m_window, Qt::Key_Backspace);
        for (const QChar c : text)
            QTest::keyClick(m_window, c.toLatin1());
    }

    // The add card clicked on the profile page: its dialog, once it shows (null when the card or the dialog does
    // not show).
    QObject* openAddDialog()
    {
        showPage();
        QQuickItem* add = nullptr;
        const bool found = QTest::qWaitFor([&] { return (add = findItem(m_window, "addCard")) != nullptr; },
                                           TestWait::kBoundMs);
        if (!found)
            return nullptr;
        click(findItem(add, "cardArea"));
        QObject* dialog = popup("HAddConfig");
        const bool shown = QTest::qWaitFor([&] { return dialog->property("visible").toBool(); }, TestWait::kBoundMs);
        return shown ? dialog : nullptr;
    }

    void addProfile(const QString& name)
    {
        QObject* dialog = openAddDialog();
        QVERIFY(dialog);
        click(findItem(dialog->property("contentItem").value<QQuickItem*>(), "nameField"));
        type(name);
        QTest::keyClick(m_window, Qt::Key_Return);
    }

    // The keyboard goes while a name dialog is open; the name is then typed and confirmed, and the dialog closes.
    // The tips are recorded from the moment the keyboard is gone: what its leaving showed is not counted.
    void confirmNameWithTheKeyboardAway(QObject* dialog, const QString& name, std::optional<TipRecorder>& tips)
    {
        m_keyboard->unplug();
        WAIT_VERIFY(!KDeviceController::instance()->online());
        tips.emplace();
        click(findItem(dialog->property("contentItem").value<QQuickItem*>(), "nameField"));
        type(name);
        QTest::keyClick(m_window, Qt::Key_Return);
        WAIT_VERIFY(!dialog->property("visible").toBool());
    }

    // A copy of the default profile named name, with picture as its picture file.
    void addProfileWithPicture(const QString& name, const QByteArray& picture)
    {
        QVERIFY(QFile::copy(folder() + "/Default configuration.json", folder() + "/" + name + ".json"));
        QFile file(folder() + "/" + name + ".png");
        QVERIFY(file.open(QIODevice::WriteOnly));
        QCOMPARE(file.write(picture), qint64(picture.size()));
    }

    // Shows the profile page afresh and waits until the named card's picture is read or has failed (no longer
    // Loading); null when the card or its picture never shows. stall, when given, times the GUI thread from the
    // moment the profile page is asked for.
    QQuickItem* showCardPicture(const QString& name, std::optional<GuiStall>* stall = nullptr)
    {
        WindowTestSupport::showPage(m_window, 2);
        if (QTest::currentTestFailed())
            return nullptr;
        if (stall)
            stall->emplace();
        showPage();
        QQuickItem* shown = nullptr;
        if (!QTest::qWaitFor([&] { return (shown = card(name)) != nullptr; }, TestWait::kBoundMs))
            return nullptr;
        shown = findItem(shown, "cardPicture");
        const auto read = [shown] {
            const int status = shown->property("status").toInt();
            return status == 1 || status == 3; // Ready or Error
        };
        return shown && QTest::qWaitFor(read, TestWait::kBoundMs) ? shown : nullptr;
    }

    void closePopups()
    {
        for (const char* type : {"HAddConfig", "HEditConfig", "HDeleteConfig", "HRestoreConfig"})
            QMetaObject::invokeMethod(popup(type), "close");
    }

    void waitIdle() { WAIT_VERIFY(!isShown(m_window, "HLoadDialog_new")); }

private slots:
    void initTestCase()
    {
        QStandardPaths::setTestModeEnabled(true);
        // Each run starts from the profiles the program makes for itself.
        // The folders are the program's once the application has its name, which the program gives it at start.
        QCoreApplication::setApplicationName(KAppCommon::instance()->getAppName());
        QDir(ProgramFolders::profileRoot()).removeRecursively();
        m_window = m_fixture.start(DeviceIds::kKeyboardWired);
        QVERIFY(m_window);
        m_keyboard = m_fixture.keyboard();
        WAIT_VERIFY(hasProfile("Default configuration"));
    }

    void cleanupTestCase()
    {
        m_window = nullptr;
        const QStringList faults = m_fixture.stop();
        QVERIFY2(faults.isEmpty(), qPrintable(faults.join('\n')));
    }

    void cleanup()
    {
        closePopups();
        QVERIFY2(m_fixture.faults().isEmpty(), qPrintable(m_fixture.faults().join('\n')));
    }

    // The current profile's card is marked; "+" adds a profile with its picture.
    void addsAProfile()
    {
        showPage();
        QQuickItem* current = nullptr;
        WAIT_VERIFY((current = card("Default configuration")) != nullptr);
        WAIT_VERIFY(findItem(current, "currentMark")->isVisible());

        addProfile("Gaming");
        WAIT_VERIFY(hasProfile("Gaming"));
        QVERIFY(hasPicture("Gaming"));
        WAIT_VERIFY(card("Gaming") != nullptr);
        QVERIFY(!findItem(card("Gaming"), "currentMark")->isVisible());
        QVERIFY(!popup("HAddConfig")->property("visible").toBool());
    }

    // A new name that is empty or taken is refused with a tip; characters that cannot be in a file name, and a
    // leading space, cannot be typed.
    void addRefusesBadNames_data()
    {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("tip");
        QTest::newRow("empty") << "" << "The profile name cannot be empty";
        QTest::newRow("taken") << "Gaming" << "The profile name cannot be the same";
        QTest::newRow("leading space") << " " << "The profile name cannot be empty";
    }

    void addRefusesBadNames()
    {
        QFETCH(QString, typed);
        QFETCH(QString, tip);
        const QStringList before = QDir(folder()).entryList(QDir::Files);
        TipRecorder tips;
        addProfile(typed);
        QVERIFY(tips.waitFor(tip));
        QVERIFY(popup("HAddConfig")->property("visible").toBool());
        QCOMPARE(QDir(folder()).entryList(QDir::Files), before);
    }

    // A name the validator lets through but no file can take (too long for a file name, or only dots), or that
    // would make a hidden file, is refused with a tip too: the dialog once closed and nothing was made, without
    // a word.
    void addRefusesNamesNoFileTakes_data()
    {
        QTest::addColumn<QString>("typed");
        QTest::newRow("251 bytes") << QString(251, QLatin1Char('a'));
        QTest::newRow("two dots") << "..";
        // A hidden file: the list read from the folder did not show it, and the profile added vanished.
        QTest::newRow("leading dot") << ".hidden";
    }

    void addRefusesNamesNoFileTakes()
    {
        QFETCH(QString, typed);
        const QStringList before = QDir(folder()).entryList(QDir::Files);
        TipRecorder tips;
        addProfile(typed);
        QVERIFY2(tips.waitFor("The profile name is not valid"), qPrintable(tips.shown().join(" | ")));
        QCOMPARE(QDir(folder()).entryList(QDir::Files), before);
        // The same tip again right after would be shown once: the next row waits for this one to close.
        QSignalSpy closed(contextObject("h_suspension"), SIGNAL(sigCloseTips()));
        WAIT_VERIFY(closed.count() > 0);
    }

    // The keyboard goes while the add dialog is open: the name confirmed then makes nothing and the user is told
    // (a profile file holding no settings was made, since nothing could fill it from the keyboard's factory
    // profile, and it was listed beside the others as if it were one).
    void addWhileTheKeyboardIsAway()
    {
        waitIdle();
        const QStringList before = QDir(folder()).entryList(QDir::Files);
        QObject* dialog = openAddDialog();
        QVERIFY(dialog);
        std::optional<TipRecorder> tips;
        confirmNameWithTheKeyboardAway(dialog, "Away", tips);
        QVERIFY(tips && !QTest::currentTestFailed());
        QCOMPARE(QDir(folder()).entryList(QDir::Files), before);
        QVERIFY2(tips->waitFor("The device is not connected"), qPrintable(tips->shown().join(" | ")));
        QVERIFY(m_keyboard->plug());
        WAIT_VERIFY(KDeviceController::instance()->online());
        waitIdle();
    }

    void forbiddenCharactersAreLeftOut()
    {
        addProfile("a:b/c#d");
        WAIT_VERIFY(hasProfile("abcd"));
        QVERIFY(hasPicture("abcd"));
    }

    // A rename to an empty or taken name keeps the old one; a good name moves the profile and its picture.
    void renames_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("tip");
        // (A tip the same as the one before it is shown once: the rows alternate.)
        QTest::newRow("taken") << "Default configuration" << "The profile name cannot be the same";
        QTest::newRow("too long") << QString(251, QLatin1Char('a')) << "The profile name is not valid";
        QTest::newRow("empty") << "" << "The profile name cannot be empty";
        QTest::newRow("new") << "Work" << "";
    }

    void renames()
    {
        QFETCH(QString, name);
        QFETCH(QString, tip);
        TipRecorder tips;
        showPage();
        clickCardButton("abcd", "editBtn");
        QObject* dialog = popup("HEditConfig");
        WAIT_VERIFY(dialog->property("visible").toBool());
        QCOMPARE(dialog->property("mName").toString(), QString("abcd"));
        type(name);
        QTest::keyClick(m_window, Qt::Key_Return);
        if (tip.isEmpty()) {
            WAIT_VERIFY(hasProfile(name));
            QVERIFY(hasPicture(name));
            QVERIFY(!hasProfile("abcd"));
            QVERIFY(!hasPicture("abcd"));
            WAIT_VERIFY(card(name) != nullptr);
            // The default stays current.
            QCOMPARE(KAppModel::instance()->getConfigPath(), QString("Default configuration.json"));
        } else {
            QVERIFY(tips.waitFor(tip));
            QVERIFY(hasProfile("abcd"));
        }
    }

    // Renaming the current profile keeps it current under its new name.
    void renamingTheCurrentFollows()
    {
        addProfile("Current one");
        WAIT_VERIFY(card("Current one") != nullptr);
        click(findItem(card("Current one"), "cardArea"));
        WAIT_COMPARE(KAppModel::instance()->getConfigPath(), QString("Current one.json"));
        waitIdle();
        clickCardButton("Current one", "editBtn");
        WAIT_VERIFY(popup("HEditConfig")->property("visible").toBool());
        // Another picture on the way.
        click(findItem(popup("HEditConfig")->property("contentItem").value<QQuickItem*>(), "another"));
        click(findItem(popup("HEditConfig")->property("contentItem").value<QQuickItem*>(), "nameField"));
        type("Renamed current");
        QTest::keyClick(m_window, Qt::Key_Return);
        WAIT_COMPARE(KAppModel::instance()->getConfigPath(), QString("Renamed current.json"));
        QVERIFY(hasProfile("Renamed current"));
        QVERIFY(hasPicture("Renamed current"));
        QVERIFY(!hasProfile("Current one"));
        WAIT_VERIFY(findItem(card("Renamed current"), "currentMark")->isVisible());
    }

    // A renamed card shows a picture: a new name the card would once have read as a URL escape ("%25") keeps the
    // card's own, and a profile that has no picture file (put into the folder by hand, or brought back from the
    // cloud without one) keeps showing the default picture (the card pointed at a file that is not there and
    // showed none).
    void renamedCardKeepsItsPicture_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("renamed");
        QTest::addColumn<bool>("withPicture");
        QTest::newRow("URL escape") << "Escape" << "10%25 more" << true;
        QTest::newRow("no picture file") << "Pictureless" << "Still pictureless" << false;
    }

    void renamedCardKeepsItsPicture()
    {
        QFETCH(QString, name);
        QFETCH(QString, renamed);
        QFETCH(bool, withPicture);
        if (withPicture) {
            addProfile(name);
        } else {
            waitIdle();
            QVERIFY(QFile::copy(folder() + "/Default configuration.json", folder() + "/" + name + ".json"));
            showPageAfresh();
        }
        WAIT_VERIFY(card(name) != nullptr);
        clickCardButton(name, "editBtn");
        WAIT_VERIFY(popup("HEditConfig")->property("visible").toBool());
        click(findItem(popup("HEditConfig")->property("contentItem").value<QQuickItem*>(), "nameField"));
        type(renamed);
        QTest::keyClick(m_window, Qt::Key_Return);
        WAIT_VERIFY(hasProfile(renamed));
        QCOMPARE(hasPicture(renamed), withPicture);
        QQuickItem* picture = nullptr;
        WAIT_VERIFY(card(renamed) && (picture = findItem(card(renamed), "cardPicture")) != nullptr);
        // Loaded (Ready, 1) or not (Error, 3), no longer Loading.
        WAIT_VERIFY(picture->property("status").toInt() == 1 || picture->property("status").toInt() == 3);
        QCOMPARE(picture->property("status").toInt(), 1);
    }

    // The keyboard goes while the rename dialog of the current profile is open: the rename confirmed then is
    // refused with a tip, and the keyboard plugged back still finds its current profile (the profile was renamed
    // while the name kept for the keyboard was not, and the next connection fell back to the default profile).
    void renamingTheCurrentWhileTheKeyboardIsAway()
    {
        waitIdle();
        const QString current = QFileInfo(KAppModel::instance()->getConfigPath()).completeBaseName();
        QVERIFY(hasProfile(current));
        showPage();
        clickCardButton(current, "editBtn");
        QObject* dialog = popup("HEditConfig");
        WAIT_VERIFY(dialog->property("visible").toBool());
        std::optional<TipRecorder> tips;
        confirmNameWithTheKeyboardAway(dialog, "Renamed away", tips);
        QVERIFY(tips && !QTest::currentTestFailed());
        QVERIFY(m_keyboard->plug());
        WAIT_VERIFY(KDeviceController::instance()->online());
        waitIdle();
        QCOMPARE(KAppModel::instance()->getConfigPath(), current + ".json");
        QVERIFY(hasProfile(current));
        QVERIFY(!hasProfile("Renamed away"));
        QVERIFY2(tips->waitFor("The device is not connected"), qPrintable(tips->shown().join(" | ")));
    }

    // A new picture for the current profile under the same name: the picture is stored, the profile stays
    // current, and no failure is told (the page once asked to rename it to its own name and showed "The profile
    // name cannot be the same").
    void newPictureForTheCurrent()
    {
        waitIdle();
        const QString current = QFileInfo(KAppModel::instance()->getConfigPath()).completeBaseName();
        QCOMPARE(current, QString("Renamed current"));
        QFile picture(folder() + "/" + current + ".png");
        QVERIFY(picture.open(QIODevice::ReadOnly));
        const QByteArray before = picture.readAll();
        picture.close();

        TipRecorder tips;
        showPage();
        clickCardButton(current, "editBtn");
        QObject* dialog = popup("HEditConfig");
        WAIT_VERIFY(dialog->property("visible").toBool());
        QQuickItem* content = dialog->property("contentItem").value<QQuickItem*>();
        // Twice: past the picture the profile has.
        click(findItem(content, "another"));
        click(findItem(content, "another"));
        click(findItem(content, "ok"));
        WAIT_VERIFY(!dialog->property("visible").toBool());
        WAIT_VERIFY(picture.open(QIODevice::ReadOnly) && picture.readAll() != before && (picture.close(), true));
        // Every tip of the rename is shown before one asked for after it.
        QVERIFY(QMetaObject::invokeMethod(contextObject("h_suspension"), "showTips", Q_ARG(int, 0),
                                          Q_ARG(QString, "after the rename")));
        QVERIFY(tips.waitFor("after the rename"));
        QVERIFY2(!tips.shown().contains("The profile name cannot be the same"), qPrintable(tips.shown().join(" | ")));
        QCOMPARE(KAppModel::instance()->getConfigPath(), current + ".json");
        QVERIFY(hasProfile(current));
        WAIT_VERIFY(findItem(card(current), "currentMark")->isVisible());
    }

    // A click on a card applies its profile to the keyboard and makes it current.
    void appliesAProfile()
    {
        waitIdle();
        // The keyboard drifts from its factory keys; "Work" was made from the factory profile.
        SimQuenbyKeyboard factory;
        m_keyboard->setKeyFunctionAt(0, SimQuenbyKeyboard::defaultKeyFunctionAt(1));
        QVERIFY(m_keyboard->keyFunctions() != factory.keyFunctions());
        showPage();
        click(findItem(card("Work"), "cardArea"));
        WAIT_COMPARE(KAppModel::instance()->getConfigPath(), QString("Work.json"));
        waitIdle();
        WAIT_COMPARE(m_keyboard->keyFunctions(), factory.keyFunctions());
        WAIT_VERIFY(findItem(card("Work"), "currentMark")->isVisible());
        QCOMPARE(findObject(m_window, "page1")->property("mCurrentConfig").toString(), QString("Work.json"));
    }

    // Deleting the current profile is refused with a tip; any other goes with its picture.
    void deletes()
    {
        TipRecorder tips;
        showPage();
        clickCardButton("Work", "deleteBtn");
        QObject* dialog = popup("HDeleteConfig");
        WAIT_VERIFY(dialog->property("visible").toBool());
        click(findItem(dialog->property("contentItem").value<QQuickItem*>(), "ok"));
        QVERIFY(tips.waitFor("The current configuration cannot be deleted"));
        QVERIFY(hasProfile("Work"));
        QVERIFY(card("Work"));

        clickCardButton("Renamed current", "deleteBtn");
        WAIT_VERIFY(dialog->property("visible").toBool());
        // Cancel leaves it.
        click(findItem(dialog->property("contentItem").value<QQuickItem*>(), "cancel"));
        WAIT_VERIFY(!dialog->property("visible").toBool());
        QVERIFY(hasProfile("Renamed current"));

        clickCardButton("Renamed current", "deleteBtn");
        WAIT_VERIFY(dialog->property("visible").toBool());
        click(findItem(dialog->property("contentItem").value<QQuickItem*>(), "ok"));
        WAIT_VERIFY(!hasProfile("Renamed current"));
        QVERIFY(!hasPicture("Renamed current"));
        WAIT_VERIFY(card("Renamed current") == nullptr);
        QVERIFY(card("Work"));
    }

    // A user who opens "Delete profile" and presses keys without looking deletes nothing: the question opens with
    // the keyboard's focus on Cancel, Enter and Space take the button the focus is on, and each Tab shows where
    // the focus went (the question looked the same before and after two Tabs, while Space then deleted: the focus
    // had silently reached OK).
    void keysWithoutLookingDeleteNothing_data()
    {
        QTest::addColumn<QList<int>>("keys");
        QTest::newRow("Tab, Tab, Space") << QList<int>{Qt::Key_Tab, Qt::Key_Tab, Qt::Key_Space};
        QTest::newRow("Enter") << QList<int>{Qt::Key_Return};
        QTest::newRow("Space") << QList<int>{Qt::Key_Space};
        QTest::newRow("Shift+Tab, Shift+Tab, Enter") << QList<int>{Qt::Key_Backtab, Qt::Key_Backtab, Qt::Key_Return};
    }

    void keysWithoutLookingDeleteNothing()
    {
        QFETCH(QList<int>, keys);
        waitIdle();
        if (!hasProfile("Kept"))
            addProfile("Kept");
        WAIT_VERIFY(card("Kept") != nullptr);
        waitIdle();
        clickCardButton("Kept", "deleteBtn");
        QObject* dialog = popup("HDeleteConfig");
        WAIT_VERIFY(dialog->property("opened").toBool());
        QVERIFY(activateWindow(m_window));
        // The keyboard is the question's once it opened.
        WAIT_VERIFY(dialog->property("activeFocus").toBool());
        auto* content = dialog->property("contentItem").value<QQuickItem*>();
        QQuickItem* cancel = findItem(content, "cancel");
        // The buttons as drawn, the pointer away from them.
        QTest::mouseMove(m_window, QPoint(1, 1));
        const QRect buttons = cancel->parentItem()->mapRectToScene(cancel->parentItem()->boundingRect()).toAlignedRect();
        QImage before = m_window->grabWindow().copy(buttons);
        for (int key : keys) {
            QTest::keyClick(m_window, Qt::Key(key), key == Qt::Key_Backtab ? Qt::ShiftModifier : Qt::NoModifier);
            if (key != Qt::Key_Tab && key != Qt::Key_Backtab)
                continue;
            const QImage after = m_window->grabWindow().copy(buttons);
            QVERIFY2(after != before, "a Tab changed nothing that shows");
            before = after;
        }
        WAIT_VERIFY(!dialog->property("visible").toBool());
        waitIdle();
        QTest::qWait(200);
        QVERIFY(hasProfile("Kept"));
        QVERIFY(card("Kept"));
    }

    // Restore puts the factory keys on the keyboard.
    void restores()
    {
        waitIdle();
        SimQuenbyKeyboard factory;
        m_keyboard->setKeyFunctionAt(0, SimQuenbyKeyboard::defaultKeyFunctionAt(1));
        TipRecorder tips;
        showPage();
        clickCardButton("Work", "restoreBtn");
        QObject* dialog = popup("HRestoreConfig");
        WAIT_VERIFY(dialog->property("visible").toBool());
        click(findItem(dialog->property("contentItem").value<QQuickItem*>(), "ok"));
        waitIdle();
        WAIT_COMPARE(m_keyboard->keyFunctions(), factory.keyFunctions());
        QVERIFY(tips.waitFor("Factory settings restored successfully"));
        QVERIFY(hasProfile("Work"));
    }

    // Restore on the card of a profile that is not the current one resets that profile alone: the current
    // profile and the keyboard stay as they are. It reset the current profile, and the keyboard with it.
    void restoresTheCardsOwnProfile()
    {
        waitIdle();
        QCOMPARE(KAppModel::instance()->getConfigPath(), QString("Work.json"));
        addProfile("Spare");
        WAIT_VERIFY(hasProfile("Spare"));
        waitIdle();
        QCOMPARE(KAppModel::instance()->getConfigPath(), QString("Work.json"));
        // The spare profile was changed since (another light effect, a key of its own).
        QJsonObject spare = readJsonObject(folder() + "/Spare.json");
        const QJsonObject factory = spare;
        spare.insert("lightModel", QJsonObject{{"index", 4}});
        spare.insert("key", QJsonArray());
        ArchiveFixtures::writeFile(folder() + "/Spare.json", QJsonDocument(spare).toJson());
        const QByteArray work = readFileBytes(folder() + "/Work.json");
        m_keyboard->setKeyFunctionAt(0, SimQuenbyKeyboard::defaultKeyFunctionAt(1));
        const auto keys = m_keyboard->keyFunctions();

        TipRecorder tips;
        showPageAfresh();
        clickCardButton("Spare", "restoreBtn");
        QObject* dialog = popup("HRestoreConfig");
        WAIT_VERIFY(dialog->property("visible").toBool());
        click(findItem(dialog->property("contentItem").value<QQuickItem*>(), "ok"));
        QVERIFY2(tips.waitFor("The configuration Spare was restored to its factory settings"),
                 qPrintable(tips.shown().join(" | ")));
        waitIdle();
        const QJsonObject restored = readJsonObject(folder() + "/Spare.json");
        QCOMPARE(restored.value("lightModel"), factory.value("lightModel"));
        QCOMPARE(restored.value("key"), factory.value("key"));
        QCOMPARE(readFileBytes(folder() + "/Work.json"), work);
        QCOMPARE(KAppModel::instance()->getConfigPath(), QString("Work.json"));
        QTest::qWait(100);
        QCOMPARE(m_keyboard->keyFunctions(), keys);
        QVERIFY(!tips.shown().contains("Factory settings restored successfully"));
        WAIT_VERIFY(findItem(card("Work"), "currentMark")->isVisible());
    }

    // A profile that cannot be used is refused at its click: a damaged one, an empty one and one made for
    // another model. The tip names it and says why, the current profile stays current (its card marked, the
    // header naming it) and remembered over a restart, and the file is left as it is.
    void refusesProfilesThatCannotBeUsed_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QByteArray>("content");
        QTest::addColumn<QString>("reason");
        QFile factory(folder() + "/Default configuration.json");
        QVERIFY(factory.open(QIODevice::ReadOnly));
        const QByteArray whole = factory.readAll();
        QFile other(":/common/Ulverd/UlverdDefaultConfig.json");
        QVERIFY(other.open(QIODevice::ReadOnly));
        QTest::newRow("damaged") << "Broken" << whole.left(whole.size() / 2) << "the file is damaged (";
        QTest::newRow("empty") << "Empty" << QByteArray() << "the file is empty";
        QTest::newRow("another model") << "Other" << other.readAll() << "it was made for the ULVERD";
    }

    void refusesProfilesThatCannotBeUsed()
    {
        QFETCH(QString, name);
        QFETCH(QByteArray, content);
        QFETCH(QString, reason);
        waitIdle();
        const QString current = KAppModel::instance()->getConfigPath();
        QVERIFY(!current.isEmpty());
        const QString path = folder() + "/" + name + ".json";
        QFile file(path);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write(content);
        file.close();

        TipRecorder tips;
        showPageAfresh();
        QQuickItem* refused = nullptr;
        WAIT_VERIFY((refused = card(name)) != nullptr);
        click(findItem(refused, "cardArea"));
        const QString prefix = "The configuration " + name + " cannot be used: " + reason;
        QVERIFY2(QTest::qWaitFor([&] {
                     for (const QString& tip : tips.shown()) {
                         if (tip.startsWith(prefix))
                             return true;
                     }
                     return false;
                 }, TestWait::kBoundMs),
                 qPrintable(tips.shown().join(" | ")));
        waitIdle();
        QCOMPARE(KAppModel::instance()->getConfigPath(), current);
        QVERIFY(!findItem(refused, "currentMark")->isVisible());
        QVERIFY(findItem(card(QFileInfo(current).completeBaseName()), "currentMark")->isVisible());
        QCOMPARE(findItem(m_window, "userLabel")->property("mConfigName").toString(),
                 QFileInfo(current).completeBaseName());
        QVERIFY(!tips.shown().contains("Successfully read the current configuration page"));
        QVERIFY(file.open(QIODevice::ReadOnly));
        QCOMPARE(file.readAll(), content);
        file.close();

        // Remembered: the next start takes the same profile.
        QStringList faults = m_fixture.stop();
        QVERIFY2(faults.isEmpty(), qPrintable(faults.join('\n')));
        m_window = m_fixture.start(DeviceIds::kKeyboardWired);
        QVERIFY(m_window);
        m_keyboard = m_fixture.keyboard();
        waitIdle();
        QCOMPARE(KAppModel::instance()->getConfigPath(), current);
        QVERIFY(QFile::exists(path));
    }

    // A profile's picture in the folder is whatever file lies there, under whatever name the profile has: each
    // is shown on its card, one whose header claims a picture of gigabytes at the card's size, costing no more
    // memory than such a card.
    void profilePicturesAreShown_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QByteArray>("picture");
        QImage small(30, 20, QImage::Format_RGB32);
        small.fill(Qt::blue);
        const QByteArray png = pngBytes(small);
        QVERIFY(!png.isEmpty());
        // A few hundred KiB whose header claims 10000 x 10000 pixels: 400 MB once decoded whole.
        QTest::newRow("enormous dimensions") << "Huge" << CompressionBomb::png(10000, 10000);
        QTest::newRow("a # in the name") << "Team #1" << png;
        QTest::newRow("a % in the name") << "50%20off" << png;
        QTest::newRow("a ? in the name") << "Why?" << png;
    }

    void profilePicturesAreShown()
    {
        QFETCH(QString, name);
        QFETCH(QByteArray, picture);
        waitIdle();
        addProfileWithPicture(name, picture);
        if (QTest::currentTestFailed())
            return;

        PeakMemory::resetPeak();
        const qint64 residentBefore = PeakMemory::residentKiB();
        QQuickItem* shown = showCardPicture(name);
        QVERIFY(shown);
        const int status = shown->property("status").toInt();
        const QSize size = shown->property("sourceSize").toSize();
        const qint64 grownKiB = PeakMemory::peakKiB() - residentBefore;
        QVERIFY(QFile::remove(folder() + "/" + name + ".json"));
        QVERIFY(QFile::remove(folder() + "/" + name + ".png"));
        QCOMPARE(status, 1);
        QVERIFY2(!size.isEmpty(), qPrintable(QStringLiteral("%1 x %2").arg(size.width()).arg(size.height())));
        QVERIFY2(grownKiB < 64 * 1024, qPrintable(QStringLiteral("%1 KiB more").arg(grownKiB)));
    }

    // The current profile's name in the window's header is cut short however long it is: a name as long as a file
    // name takes ran across the header over the window's minimise and close buttons, and the header, drawn
    // above them, took their clicks.
    void longCurrentNameKeepsToItsPlace()
    {
        waitIdle();
        const QString name(250, QLatin1Char('w'));
        QVERIFY(QFile::copy(folder() + "/Default configuration.json", folder() + "/" + name + ".json"));
        showPageAfresh();
        WAIT_VERIFY(card(name) != nullptr);
        waitForLayout(m_window);
        click(findItem(card(name), "cardArea"));
        WAIT_COMPARE(KAppModel::instance()->getConfigPath(), name + ".json");
        waitIdle();
        waitForLayout(m_window);

        const auto scene = [](QQuickItem* item) {
            return item->mapRectToScene(QRectF(0, 0, item->width(), item->height()));
        };
        QQuickItem* label = findItem(m_window, "userLabel");
        const QRectF shown = scene(findItem(label, "configButton"));
        const QRectF minimize = scene(findItem(findItem(m_window, "titleBar"), "minimize"));
        QVERIFY2(shown.right() <= scene(label).right() && shown.right() < minimize.left(),
                 qPrintable(QStringLiteral("the name reaches %1, the label ends at %2, the buttons begin at %3")
                                .arg(shown.right()).arg(scene(label).right()).arg(minimize.left())));

        click(findItem(card("Default configuration"), "cardArea"));
        WAIT_COMPARE(KAppModel::instance()->getConfigPath(), QString("Default configuration.json"));
        waitIdle();
        QVERIFY(QFile::remove(folder() + "/" + name + ".json"));
    }

    // The second click of a double click on a question's button is no click on the page behind it: the question
    // closed with the first, and the profile card lying under the button took the second and was applied.
    void doubleClickOnAQuestionReachesNothingBehind_data()
    {
        QTest::addColumn<QString>("button");
        QTest::newRow("Cancel") << "cancel";
        QTest::newRow("OK, the current profile kept") << "ok";
    }

    void doubleClickOnAQuestionReachesNothingBehind()
    {
        QFETCH(QString, button);
        waitIdle();
        showPage();
        // Cards enough to fill the rows the question's buttons lie over.
        const QStringList names{"Stack 1", "Stack 2", "Stack 3", "Stack 4", "Stack 5", "Stack 6", "Stack 7"};
        for (const QString& name : names) {
            if (!hasProfile(name))
                addProfile(name);
            WAIT_VERIFY(card(name) != nullptr);
        }
        waitIdle();
        // The first of them is made current; the question is asked about it, whose deletion is refused: OK
        // changes nothing either.
        const QString currentName = names.first();
        const QString current = currentName + ".json";
        click(findItem(card(currentName), "cardArea"));
        WAIT_COMPARE(KAppModel::instance()->getConfigPath(), current);
        waitIdle();
        clickCardButton(currentName, "deleteBtn");
        QObject* dialog = popup("HDeleteConfig");
        WAIT_VERIFY(dialog->property("visible").toBool());
        waitForLayout(m_window);
        QQuickItem* target = findItem(dialog->property("contentItem").value<QQuickItem*>(), button);
        const QPointF point = target->mapToScene(QPointF(target->width() / 2, target->height() / 2));
        // What lies behind the button: a card of another profile.
        QString behind;
        for (QQuickItem* item : findItems(findItem(m_window, "configGrid"), "cardArea")) {
            if (QRectF(item->mapToScene(QPointF(0, 0)), item->size()).contains(point))
                behind = item->parentItem()->parentItem()->objectName();
        }
        QVERIFY2(behind.startsWith("card_") && behind != "card_" + currentName, qPrintable(behind));

        QTest::mouseDClick(m_window, Qt::LeftButton, Qt::NoModifier, point.toPoint());
        WAIT_VERIFY(!dialog->property("visible").toBool());
        QTest::qWait(300);
        waitIdle();
        QCOMPARE(KAppModel::instance()->getConfigPath(), current);
        QVERIFY(findItem(card(currentName), "currentMark")->isVisible());
        QVERIFY(!findItem(findItem(m_window, behind), "currentMark")->isVisible());
        QVERIFY(hasProfile(currentName));
    }

    // The profile remembered for the keyboard was damaged while the program was not running: the next start
    // says so and takes the default profile in its place, leaving the damaged file as it is.
    void damagedRememberedProfileAtStart()
    {
        waitIdle();
        // A profile of the user's, current and remembered.
        const QString current = QStringLiteral("Remembered.json");
        QVERIFY(QFile::copy(folder() + "/Default configuration.json", folder() + "/" + current));
        restartWithDamaged(current);
        if (QTest::currentTestFailed())
            return;
        QFile file(folder() + "/" + current);
        QVERIFY(file.open(QIODevice::ReadOnly));
        QCOMPARE(file.readAll(), kDamagedProfile);
    }

    // The default profile itself damaged while the program was not running: the next start says so and leaves
    // the file as it is, and a setting changed then is told as not kept with the reason (each change said
    // "Failed to keep the current device configuration" and nothing more, the start said nothing at all).
    // Restoring the factory settings writes the profile anew, and changes are kept again.
    void damagedDefaultProfileAtStart()
    {
        waitIdle();
        restartWithDamaged("Default configuration.json");
        if (QTest::currentTestFailed())
            return;
        QFile file(folder() + "/Default configuration.json");

        // A light effect chosen: the keyboard takes it, the damaged profile is not written, and the tip says why.
        const auto chooseEffect = [this](int index) {
            QVERIFY(QMetaObject::invokeMethod(m_window, "updatewindow", Q_ARG(QVariant, 5)));
            WAIT_VERIFY(findItem(m_window, "pageKbLight")->isVisible());
            waitForLayout(m_window);
            click(madeItem(findItem(m_window, "lightMode"), "effect" + QString::number(index)));
            waitIdle();
        };
        TipRecorder tips;
        chooseEffect(2);
        const QString refused = "Failed to keep the current device configuration: The configuration Default "
                                "configuration cannot be used: the file is damaged (";
        QVERIFY2(QTest::qWaitFor([&] { return tips.shown().join('|').contains(refused); }, TestWait::kBoundMs),
                 qPrintable(tips.shown().join(" | ")));
        QVERIFY(file.open(QIODevice::ReadOnly));
        QCOMPARE(file.readAll(), kDamagedProfile);
        file.close();

        // The factory settings restored from the profile's card write it anew.
        showPage();
        clickCardButton("Default configuration", "restoreBtn");
        QObject* dialog = popup("HRestoreConfig");
        WAIT_VERIFY(dialog->property("visible").toBool());
        TipRecorder restored;
        click(findItem(dialog->property("contentItem").value<QQuickItem*>(), "ok"));
        QVERIFY(restored.waitFor("Factory settings restored successfully"));
        waitIdle();
        QString reason;
        WAIT_VERIFY(KConfigFileController::canUseProfileFor(file.fileName(), DeviceIds::kKeyboardWired, &reason));

        TipRecorder kept;
        chooseEffect(3);
        QVERIFY2(kept.waitFor("Successfully reserved the current device configuration"),
                 qPrintable(kept.shown().join(" | ")));
    }

    // A profile's picture that takes seconds to decode even at the card's size (a small file whose header claims
    // 16000 x 16000 pixels) does not stop the window: the page is drawn while the picture is read, and the
    // picture shows once it has been.
    void costlyPictureDoesNotStopTheWindow()
    {
        waitIdle();
        const QString name = QStringLiteral("Heavy picture");
        addProfileWithPicture(name, CompressionBomb::png(16000, 16000));
        if (QTest::currentTestFailed())
            return;

        std::optional<GuiStall> stall;
        QQuickItem* shown = showCardPicture(name, &stall);
        QVERIFY(shown);
        const int status = shown->property("status").toInt();
        const qint64 longestMs = stall->longestMs();
        // What the decode at the card's size takes on this machine, now: a window that decoded it itself would
        // have stopped at least as long. (A fixed bound would be crossed on a machine busy enough.)
        QElapsedTimer decoding;
        decoding.start();
        QImageReader reader(folder() + "/" + name + ".png");
        reader.setScaledSize(QSize(qRound(shown->width()), qRound(shown->height())));
        reader.read();
        const qint64 decodeMs = decoding.elapsed();
        QVERIFY(QFile::remove(folder() + "/" + name + ".json"));
        QVERIFY(QFile::remove(folder() + "/" + name + ".png"));
        QCOMPARE(status, 1);
        QVERIFY2(longestMs < decodeMs / 2,
                 qPrintable(QStringLiteral("the window stopped for %1 ms; the picture takes %2 ms to decode")
                                .arg(longestMs)
                                .arg(decodeMs)));
    }
};

QTEST_MAIN(TestProfilePages)
#include "tst_profilepages.moc"
