#include "app/KAppManager.h"
#include "app/UIManager.h"
#include "common/DeviceIds.h"
#include "common/ProgramFolders.h"
#include "sim/keyboard/SimQuenbyKeyboard.h"

#include "QuickTree.h"
#include "KeyboardWindowFixture.h"
#include "WindowTestSupport.h"
#include "TestWait.h"

#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QKeyEvent>
#include <QQmlApplicationEngine>
#include <QQuickItem>
#include <QQuickWindow>
#include <QSignalSpy>
#include <QStandardPaths>
#include <QtTest>

#include <memory>

Q_DECLARE_METATYPE(SimKeyFunction)

namespace {

// Keys of the keyboard's layout, by program key id.
constexpr int kEsc = 14;
constexpr int kTab = 16;
constexpr int kCaps = 17;
constexpr int kQ = 24;
constexpr int kA = 25;
constexpr int kZ = 34;

// Key functions of the key model.
constexpr int kFunctionMute = 25;
constexpr int kFunctionZoomIn = 7;

// The XKB keycode of the A key (kernel event code 30 plus 8).
constexpr quint32 kNativeA = 38;

// Whether every view of a light preview that is asked for is made: a page's preview makes its view once the page
// has shown, and that view its glows after its lights. True where there is no preview.
bool previewMade(QQuickItem* preview)
{
    if (!preview)
        return true;
    for (QObject* object : preview->findChildren<QObject*>()) {
        if (qstrcmp(object->metaObject()->className(), "QQuickLoader") == 0 && object->property("active").toBool()
            && object->property("status").toInt() != 1 /* Loader.Ready */)
            return false;
    }
    return true;
}

} // namespace

using namespace WindowTestSupport;

// The keyboard's pages as a user meets them: the real main window on the simulated keyboard, driven through
// the documents' own functions and clicks, with what reached the keyboard read back from its emulator.
class TestKeyboardPages : public QObject
{
    Q_OBJECT

private:
    KeyboardWindowFixture m_fixture;
    SimQuenbyKeyboard* m_keyboard = nullptr;
    QQuickWindow* m_window = nullptr;

    QObject* popupOfType(const QString& type) const { return findOfType(m_window, type); }

    bool shown(const QString& type) const { return isShown(m_window, type); }

    bool busy() const { return shown("HLoadDialog_new"); }

    void click(QQuickItem* item) { clickItem(m_window, item); }

    QQuickItem* keyButton(int key) const
    {
        return findItem(findItem(m_window, "kbDevicePanel"), "key" + QString::number(key));
    }

    QObject* dialog() const { return m_window->findChild<QObject*>("keySettingDialog"); }

    void showPage(int entry, const QString& page)
    {
        QVERIFY(QMetaObject::invokeMethod(m_window, "updatewindow", Q_ARG(QVariant, entry)));
        WAIT_VERIFY(findItem(m_window, page)->isVisible());
    }

    // Opens the key-setting dialog with a click on the key in the picture.
    void openDialogOn(int key)
    {
        showPage(3, "pageKbSetting");
        click(keyButton(key));
        // Made the first time, in slices after the click.
        WAIT_VERIFY(dialog() && dialog()->property("visible").toBool());
        QCOMPARE(dialog()->property("mSelectedKey").toInt(), key);
    }

    // What the key field of the combination tab says.
    static QString fieldText(QObject* group)
    {
        const QQuickItem* text = findItem(group, "keyFieldText");
        return text ? text->property("text").toString() : QStringLiteral("(no text)");
    }

    // The combination tab's key field, clicked as the user clicks it, in the window that has the keyboard (another
    // test's window on the shared display may have taken it): a key sent at once after this reaches the field.
    bool armKeyField(QObject* group)
    {
        QQuickItem* field = findItem(group, "keyField");
        return focusForKeys(m_window, field, [this, field] { click(field); });
    }

    // A key pressed into the armed key field as the window system sends it, its modifiers held first. Each of
    // those is a key of its own, handed to the event loop before the next (where the window may lose the
    // keyboard): the whole press is tried again until the field took the key.
    bool pressIntoKeyField(QObject* group, int qtKey, Qt::KeyboardModifiers modifiers = Qt::NoModifier)
    {
        for (int tries = 0; tries < 5; ++tries) {
            if (!armKeyField(group))
                return false;
            QTest::keyClick(m_window, Qt::Key(qtKey), modifiers);
            if (group->property("hQtCode").toInt() == qtKey)
                return true;
        }
        return false;
    }

    // The row of a basic function in the dialog's list.
    QQuickItem* functionRow(int code) const
    {
        return madeItem(findObject(dialog(), "functionList"), "function" + QString::number(code));
    }

    void waitIdle()
    {
        WAIT_VERIFY(!busy());
        WAIT_VERIFY(!dialog()->property("visible").toBool());
    }

    // A click on the dial sets the value under the pointer: the top of a dial is the middle of its range, its
    // right edge three quarters of the way.
    void clickDial(const QString& name, qreal xShare, qreal yShare)
    {
        QQuickItem* dial = findItem(m_window, name);
        QVERIFY(dial);
        QVERIFY(dial->isEnabled());
        WAIT_VERIFY(!busy());
        const QPointF at = dial->mapToScene(QPointF(dial->width() * xShare, dial->height() * yShare));
        QTest::mouseClick(m_window, Qt::LeftButton, Qt::NoModifier, at.toPoint());
        WAIT_VERIFY(!busy());
    }

    void chooseEffect(int index)
    {
        click(madeItem(findItem(m_window, "lightMode"), "effect" + QString::number(index)));
        WAIT_VERIFY(!busy());
    }

    // A macro of two key strokes in the library, as the macro page saves one.
    static void writeMacro()
    {
        QJsonArray events;
        for (bool up : {false, true})
            events.append(QJsonObject{{"type", 0}, {"value1", 4}, {"value2", 30}, {"isUp", up}, {"text", "A"}});
        const QJsonObject macro{{"list", events}, {"ignoreTime", false}, {"playType", "1"}, {"times", 1},
                                {"macroName", "Two keys"}};
        // What an earlier run of the rename left behind.
        QFile::remove(ProgramFolders::macroRoot() + "/Renamed.json");
        QFile file(ProgramFolders::macroRoot() + "/Two keys.json");
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write(QJsonDocument(macro).toJson());
    }

private slots:
    void initTestCase()
    {
        QStandardPaths::setTestModeEnabled(true);
        m_window = m_fixture.start(DeviceIds::kKeyboardWired);
        QVERIFY(m_window);
        m_keyboard = m_fixture.keyboard();
        writeMacro();
    }

    void cleanupTestCase()
    {
        m_window = nullptr;
        const QStringList faults = m_fixture.stop();
        QVERIFY2(faults.isEmpty(), qPrintable(faults.join('\n')));
    }

    void cleanup() { QVERIFY2(m_fixture.faults().isEmpty(), qPrintable(m_fixture.faults().join('\n'))); }

    // The dialog names the key it sets, and the window lies grey behind it while it is open.
    void dialogShowsTheKeyBehindTheMask()
    {
        openDialogOn(kCaps);
        QCOMPARE(dialog()->property("mTitle").toString(), QString("Caps Key settings"));
        WAIT_VERIFY(dimmed(m_window));
        // A click inside the dialog keeps it and the grey.
        click(findItem(m_window, "title"));
        QVERIFY(dialog()->property("visible").toBool());
        QVERIFY(dimmed(m_window));
        click(findItem(dialog(), "closeButton"));
        WAIT_VERIFY(!dialog()->property("visible").toBool());
        WAIT_VERIFY(!dimmed(m_window));
    }

    // Each choice of the dialog reaches the keyboard, and the key picture marks the key with what it does now.
    void choicesReachTheKeyboard_data()
    {
        QTest::addColumn<QString>("choice");
        QTest::addColumn<int>("key");
        QTest::addColumn<int>("kind");
        QTest::addColumn<QString>("label");
        QTest::newRow("basic function") << "function" << kQ << int(SimKeyFunction::Kind::Consumer) << "Mute";
        QTest::newRow("combination") << "combination" << kZ << int(SimKeyFunction::Kind::Combination) << "Ctrl+A";
        QTest::newRow("disable") << "disable" << kA << int(SimKeyFunction::Kind::Disabled) << "Disable";
        QTest::newRow("macro") << "macro" << kCaps << int(SimKeyFunction::Kind::Macro) << "";
    }

    void choicesReachTheKeyboard()
    {
        QFETCH(QString, choice);
        QFETCH(int, key);
        QFETCH(int, kind);
        QFETCH(QString, label);
        openDialogOn(key);
        QObject* popup = dialog();
        if (choice == "function") {
            QVERIFY(QMetaObject::invokeMethod(popup, "selectTab", Q_ARG(QVariant, 3)));
            QObject* list = findObject(popup, "functionList");
            QVERIFY(list);
            // Mute is far down the list: scrolled to, as the user does.
            QObject* view = findObject(list, "functionListView");
            view->setProperty("contentY", view->property("contentHeight").toReal() - view->property("height").toReal());
            click(functionRow(kFunctionMute));
            QCOMPARE(list->property("mSelectIndex").toInt(), kFunctionMute);
            click(findItem(popup, "ok"));
        } else if (choice == "combination") {
            QObject* group = findObject(popup, "keyGroup");
            click(findItem(group, "ctrl"));
            WAIT_COMPARE(group->property("hCompositeKey").toInt(), 1);
            QVERIFY(armKeyField(group));
            QKeyEvent press(QEvent::KeyPress, Qt::Key_A, Qt::NoModifier, kNativeA, 'a', 0, "a");
            QCoreApplication::sendEvent(m_window, &press);
            WAIT_COMPARE(group->property("hQtCode").toInt(), int(Qt::Key_A));
            QCOMPARE(group->property("hKeyCode").toInt(), 0x1E);
            click(findItem(popup, "ok"));
        } else if (choice == "disable") {
            click(findItem(popup, "disableKey"));
        } else if (choice == "macro") {
            click(findItem(popup, "2"));
            QObject* macros = findObject(popup, "macroView");
            QObject* first = nullptr;
            WAIT_VERIFY((first = findObject(macros, "macroList")) != nullptr);
            QQuickItem* entry = nullptr;
            WAIT_VERIFY((entry = findItem(first, "macro_Two keys")) != nullptr);
            click(entry);
            WAIT_VERIFY(!macros->property("mCurrentFile").toString().isEmpty());
            click(findItem(popup, "ok"));
        }
        waitIdle();
        const SimKeyFunction function = m_keyboard->keyFunctionOfKey(key);
        QCOMPARE(int(function.kind()), kind);
        if (choice == "combination") {
            QCOMPARE(function.modifiers(), int(SimKeyFunction::Ctrl));
            QCOMPARE(function.usage(), 0x04);
        }
        if (choice == "macro")
            QVERIFY(!m_keyboard->decodeMacro(function.macroSlot()).events.isEmpty());
        QQuickItem* button = keyButton(key);
        WAIT_VERIFY(button->property("isChange").toBool());
        if (!label.isEmpty())
            WAIT_COMPARE(button->property("mName").toString(), label);
        QVERIFY(findItem(button, "label")->isVisible());
    }

    // A macro renamed in place in the dialog: an empty or a taken name is refused with a tip, a new one renames
    // the file.
    void macroRenamedInPlace_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("tip");
        QTest::newRow("empty") << "" << "Macro name cannot be empty";
        QTest::newRow("taken") << "New macro" << "Macro names cannot be the same";
        QTest::newRow("new") << "Renamed" << "";
    }

    void macroRenamedInPlace()
    {
        QFETCH(QString, name);
        QFETCH(QString, tip);
        openDialogOn(kEsc);
        click(findItem(dialog(), "2"));
        QQuickItem* entry = nullptr;
        WAIT_VERIFY((entry = findItem(findObject(dialog(), "macroList"), "macro_Two keys")) != nullptr);
        const QPointF centre = entry->mapToScene(QPointF(entry->width() / 2, entry->height() / 2));
        QTest::mouseDClick(m_window, Qt::LeftButton, Qt::NoModifier, centre.toPoint());
        QTest::keyClick(m_window, Qt::Key_A, Qt::ControlModifier);
        QTest::keyClick(m_window, Qt::Key_Backspace);
        for (const QChar c : name)
            QTest::keyClick(m_window, c.toLatin1());
        QTest::keyClick(m_window, Qt::Key_Return);
        const QString folder = ProgramFolders::macroRoot();
        if (tip.isEmpty()) {
            WAIT_VERIFY(QFile::exists(folder + "/" + name + ".json"));
            QVERIFY(!QFile::exists(folder + "/Two keys.json"));
        } else {
            WAIT_COMPARE(findItem(m_window, "suspension")->property("mText").toString(), tip);
            QVERIFY(QFile::exists(folder + "/Two keys.json"));
        }
        QVERIFY(QMetaObject::invokeMethod(dialog(), "closeDialog"));
        WAIT_VERIFY(!dialog()->property("visible").toBool());
    }

    // "Restore default" gives the key its factory function back, and the mark goes.
    void restoreDefault()
    {
        openDialogOn(kA);
        click(findItem(dialog(), "restoreDefault"));
        waitIdle();
        QCOMPARE(m_keyboard->keyFunctionOfKey(kA), SimKeyFunction::key(0x04));
        WAIT_VERIFY(!keyButton(kA)->property("isChange").toBool());
    }

    // Escape, as the window system delivers it (the window's shortcuts first): a key like any other once the key
    // field was clicked, the dialog's own otherwise, and again once the key taken was let go.
    void escapeInTheKeyField()
    {
        // The dialog's shortcuts act in the window that has the keyboard, as the user's window has it (other
        // programs' windows may take it in between).
        const auto escape = [this] {
            if (!activateWindow(m_window))
                return false;
            QTest::keyClick(m_window, Qt::Key_Escape);
            return true;
        };
        openDialogOn(kTab);
        QObject* group = findObject(dialog(), "keyGroup");
        m_keyboard->clearCommands();
        QVERIFY(escape());
        WAIT_VERIFY(!dialog()->property("visible").toBool());

        openDialogOn(kTab);
        const QString unarmed = fieldText(group);
        QVERIFY(armKeyField(group));
        const QString armed = fieldText(group);
        QVERIFY(escape());
        QVERIFY(dialog()->property("visible").toBool());
        QCOMPARE(group->property("hQtCode").toInt(), int(Qt::Key_Escape));
        QCOMPARE(fieldText(group), QString("Esc"));
        // The field says whether it waits for a key.
        QCOMPARE(unarmed, QString("Click here, then press a key"));
        QCOMPARE(armed, QString("Press a key"));
        QVERIFY(escape());
        WAIT_VERIFY(!dialog()->property("visible").toBool());
        QVERIFY(m_keyboard->appliedWrites().isEmpty());

        // Taken and confirmed, the key is Esc on the keyboard.
        openDialogOn(kTab);
        QVERIFY(armKeyField(group));
        QVERIFY(escape());
        QCOMPARE(group->property("hQtCode").toInt(), int(Qt::Key_Escape));
        click(findItem(dialog(), "ok"));
        waitIdle();
        QCOMPARE(m_keyboard->keyFunctionOfKey(kTab), SimKeyFunction::key(0x29));

        openDialogOn(kTab);
        click(findItem(dialog(), "restoreDefault"));
        waitIdle();
        QCOMPARE(m_keyboard->keyFunctionOfKey(kTab), SimKeyFunction::key(0x2B));
    }

    // A key the keyboard has no code for, pressed into the combination: OK says so and keeps the dialog, with
    // nothing written (the modifier alone is not what was asked for); another key then goes through.
    void keyWithoutACodeIsRefused()
    {
        openDialogOn(kTab);
        QObject* group = findObject(dialog(), "keyGroup");
        m_keyboard->clearCommands();
        click(findItem(group, "ctrl"));
        QVERIFY(pressIntoKeyField(group, Qt::Key_VolumeUp));
        click(findItem(dialog(), "ok"));
        WAIT_COMPARE(findItem(m_window, "suspension")->property("mText").toString(),
                     QString("The key VolumeUp cannot be assigned"));
        QVERIFY(dialog()->property("visible").toBool());
        QVERIFY(!busy());
        QVERIFY(m_keyboard->appliedWrites().isEmpty());

        QVERIFY(armKeyField(group));
        // Pressed and let go: the picture's press preview must not keep it held for the tests after.
        for (QEvent::Type type : {QEvent::KeyPress, QEvent::KeyRelease}) {
            QKeyEvent event(type, Qt::Key_A, Qt::NoModifier, kNativeA, 'a', 0, "a");
            QCoreApplication::sendEvent(m_window, &event);
        }
        WAIT_COMPARE(group->property("hQtCode").toInt(), int(Qt::Key_A));
        click(findItem(dialog(), "ok"));
        waitIdle();
        QCOMPARE(m_keyboard->keyFunctionOfKey(kTab), SimKeyFunction::combination(SimKeyFunction::Ctrl, 0x04));

        openDialogOn(kTab);
        click(findItem(dialog(), "restoreDefault"));
        waitIdle();
        QCOMPARE(m_keyboard->keyFunctionOfKey(kTab), SimKeyFunction::key(0x2B));
    }

    // Keys pressed into the field as the user presses them, modifiers held: the modifiers are ticked, so that
    // the key does what the field shows ("!" is Shift with the 1 key, not the 1 key).
    void heldModifiersAreTicked_data()
    {
        QTest::addColumn<int>("qtKey");
        QTest::addColumn<int>("modifiers");
        QTest::addColumn<int>("mask");
        QTest::addColumn<SimKeyFunction>("onDevice");
        QTest::newRow("Shift+1") << int(Qt::Key_Exclam) << int(Qt::ShiftModifier) << 2
                                 << SimKeyFunction::combination(SimKeyFunction::Shift, 0x1E);
        QTest::newRow("Ctrl+Alt+A") << int(Qt::Key_A) << int(Qt::ControlModifier | Qt::AltModifier) << 5
                                    << SimKeyFunction::combination(SimKeyFunction::Ctrl | SimKeyFunction::Alt, 0x04);
        // A modifier alone is the key itself.
        QTest::newRow("Shift alone") << int(Qt::Key_Shift) << int(Qt::ShiftModifier) << 0 << SimKeyFunction();
    }

    void heldModifiersAreTicked()
    {
        QFETCH(int, qtKey);
        QFETCH(int, modifiers);
        QFETCH(int, mask);
        QFETCH(SimKeyFunction, onDevice);
        openDialogOn(kTab);
        QObject* group = findObject(dialog(), "keyGroup");
        QVERIFY(pressIntoKeyField(group, qtKey, Qt::KeyboardModifiers(modifiers)));
        QCOMPARE(group->property("hCompositeKey").toInt(), mask);
        if (mask == 0) {
            click(findItem(dialog(), "closeButton"));
            WAIT_VERIFY(!dialog()->property("visible").toBool());
            return;
        }
        click(findItem(dialog(), "ok"));
        waitIdle();
        QCOMPARE(m_keyboard->keyFunctionOfKey(kTab), onDevice);
        openDialogOn(kTab);
        click(findItem(dialog(), "restoreDefault"));
        waitIdle();
    }

    // "OK" on a tab without a choice assigns nothing.
    void okWithoutAChoiceWritesNothing_data()
    {
        QTest::addColumn<int>("tab");
        QTest::newRow("combination") << 1;
        QTest::newRow("macro") << 2;
        QTest::newRow("basic function") << 3;
    }

    void okWithoutAChoiceWritesNothing()
    {
        QFETCH(int, tab);
        openDialogOn(kEsc);
        m_keyboard->clearCommands();
        QVERIFY(QMetaObject::invokeMethod(dialog(), "selectTab", Q_ARG(QVariant, tab)));
        click(findItem(dialog(), "ok"));
        waitIdle();
        QVERIFY(m_keyboard->appliedWrites().isEmpty());
    }

    // The pointer over a keyboard picture, as the user meets it in the window: the key under the pointer is
    // tinted, deeper while pressed; nothing is tinted between keys and a click there sets no key; a click on a key
    // frames it and opens its dialog.
    void pointerOverTheKeys_data()
    {
        QTest::addColumn<int>("entry");
        QTest::addColumn<QString>("page");
        QTest::addColumn<QString>("panelName");
        QTest::addColumn<QString>("prefix");
        QTest::addColumn<QString>("dialogName");
        QTest::newRow("key page") << 3 << "pageKbSetting" << "kbDevicePanel" << "key" << "keySettingDialog";
        QTest::newRow("light page") << 5 << "pageKbLight" << "kbDeviceLightPanel" << "light" << "keyLightDialog";
    }

    void pointerOverTheKeys()
    {
        QFETCH(int, entry);
        QFETCH(QString, page);
        QFETCH(QString, panelName);
        QFETCH(QString, prefix);
        QFETCH(QString, dialogName);
        showPage(entry, page);
        QQuickItem* panel = findItem(m_window, panelName);
        QQuickItem* keyA = findItem(panel, prefix + QString::number(kA));
        QQuickItem* keyZ = findItem(panel, prefix + QString::number(kZ));
        QQuickItem* tint = findItem(panel, "pointerTint");
        QQuickItem* frame = findItem(panel, "currentFrame");
        QVERIFY(keyA && keyZ && tint && frame);
        WAIT_VERIFY(!busy());
        WAIT_VERIFY(previewMade(findItem(m_window, "lightEffectControl")));
        waitForLayout(m_window);
        const auto sceneRect = [](QQuickItem* item) {
            return item->mapRectToScene(QRectF(0, 0, item->width(), item->height()));
        };
        // What the window draws in the middle of A, clear of its legend in the top left corner.
        const QRectF rectA = sceneRect(keyA);
        const QPoint middleA = QPointF(rectA.x() + rectA.width() * 0.6, rectA.y() + rectA.height() * 0.7).toPoint();
        const auto drawnAtA = [&] { return m_window->grabWindow().pixelColor(middleA * m_window->devicePixelRatio()); };
        // A point of the picture right of A that lies on no key.
        QPoint gap;
        for (int x = int(rectA.right()) + 1; x < int(rectA.right()) + 40 && gap.isNull(); ++x) {
            const QPoint at(x, int(rectA.center().y()));
            bool onKey = false;
            for (QQuickItem* key : keyA->parentItem()->childItems())
                onKey = onKey || (key->objectName().startsWith(prefix) && sceneRect(key).contains(at));
            if (!onKey)
                gap = at;
        }
        QVERIFY2(!gap.isNull(), "no gap after A");

        QTest::mouseMove(m_window, gap);
        WAIT_VERIFY(!tint->isVisible());
        const QColor unlit = drawnAtA();
        WAIT_VERIFY(pointerRestsOn(m_window, keyA) && tint->isVisible() && sceneRect(tint) == rectA);
        WAIT_VERIFY2(drawnAtA() != unlit, "A looks the same under the pointer");
        const qreal hovered = tint->property("color").value<QColor>().alphaF();

        // Between keys: no tint, and a click there is not the picture's.
        const int current = panel->property("mCurrentKey").toInt();
        WAIT_VERIFY((QTest::mouseMove(m_window, gap), !tint->isVisible()));
        WAIT_COMPARE(drawnAtA(), unlit);
        QTest::mouseClick(m_window, Qt::LeftButton, Qt::NoModifier, gap);
        QTest::qWait(50);
        QCOMPARE(panel->property("mCurrentKey").toInt(), current);
        QObject* dialog = m_window->findChild<QObject*>(dialogName);
        QVERIFY(!dialog || !dialog->property("visible").toBool());

        // Pressed, Z is tinted deeper; the click sets it.
        const QPoint middleZ = sceneRect(keyZ).center().toPoint();
        QTest::mouseMove(m_window, middleZ);
        QTest::mousePress(m_window, Qt::LeftButton, Qt::NoModifier, middleZ);
        WAIT_VERIFY(tint->isVisible() && sceneRect(tint) == sceneRect(keyZ));
        QVERIFY(tint->property("color").value<QColor>().alphaF() > hovered);
        QTest::mouseRelease(m_window, Qt::LeftButton, Qt::NoModifier, middleZ);
        WAIT_VERIFY((dialog = m_window->findChild<QObject*>(dialogName)) && dialog->property("visible").toBool());
        QCOMPARE(dialog->property("mSelectedKey").toInt(), kZ);
        QCOMPARE(panel->property("mCurrentKey").toInt(), kZ);
        QVERIFY(frame->isVisible());
        QCOMPARE(sceneRect(frame), sceneRect(keyZ));
        click(findItem(dialog, "closeButton"));
        WAIT_VERIFY(!dialog->property("visible").toBool());
        WAIT_VERIFY(!dimmed(m_window));
    }

    // A key whose legend is cut (a long name on a narrow key): while the pointer rests on it the key stays tinted
    // and the whole name shows in its bubble; the legend's tip took the pointer from the tint.
    void cutLegendKeepsTheTint()
    {
        showPage(3, "pageKbSetting");
        QQuickItem* panel = findItem(m_window, "kbDevicePanel");
        QQuickItem* keyA = findItem(panel, "key" + QString::number(kA));
        QQuickItem* tint = findItem(panel, "pointerTint");
        QQuickItem* legend = findItem(keyA, "legend");
        QVERIFY(keyA && tint && legend);
        WAIT_VERIFY(!busy());
        const QString name = QStringLiteral("Averyverylongnamethatnokeyholds");
        legend->setProperty("text", name);
        WAIT_VERIFY(legend->property("truncated").toBool());
        waitForLayout(m_window);
        const auto sceneRect = [](QQuickItem* item) {
            return item->mapRectToScene(QRectF(0, 0, item->width(), item->height()));
        };
        // The text of the legend's bubble, empty while none shows.
        const auto bubbleText = [&] {
            QQuickItem* bubble = findItem(legend, "textTipBubble");
            if (!bubble || !bubble->isVisible())
                return QString();
            for (QObject* inner : quickTreeBelow(bubble)) {
                if (inner->inherits("QQuickText"))
                    return inner->property("text").toString();
            }
            return QString();
        };
        WAIT_VERIFY(pointerRestsOn(m_window, keyA) && bubbleText() == name);
        WAIT_VERIFY2(tint->isVisible() && sceneRect(tint) == sceneRect(keyA), "the key under the pointer is not tinted");
        // Off the picture, the tint and the bubble go.
        QTest::mouseMove(m_window, QPoint(2, m_window->height() - 2));
        WAIT_VERIFY(!tint->isVisible() && bubbleText().isEmpty());
    }

    // On the key page a key pressed in the window lights in the picture while it keeps its factory function: the
    // window's pixels on the key change while it is held and come back after.
    void pressedKeyLightsInThePicture()
    {
        showPage(3, "pageKbSetting");
        QVERIFY(activateWindow(m_window));
        QQuickItem* keys = findItem(m_window, "quenby8aKeys");
        QVERIFY(keys);
        // The light of a held key: there only while the key is held.
        const auto light = [&] { return findItem(keys, "pressed" + QString::number(kA)); };
        QVERIFY(!light());
        QQuickItem* key = findItem(findItem(m_window, "kbDevicePanel"), "key" + QString::number(kA));
        QVERIFY(key);
        waitForLayout(m_window);
        // The key's middle, clear of its legend in the top left corner.
        const QRect area = key->mapRectToScene(QRectF(key->width() / 2, key->height() / 2, key->width() / 4,
                                                       key->height() / 4)).toAlignedRect();
        const auto keyPixels = [&] { return m_window->grabWindow().copy(area); };
        const QImage before = keyPixels();
        QKeyEvent press(QEvent::KeyPress, Qt::Key_A, Qt::NoModifier, kNativeA, 'a', 0, "a");
        QCoreApplication::sendEvent(m_window, &press);
        WAIT_VERIFY(light() && light()->isVisible());
        waitForLayout(m_window);
        const QImage held = keyPixels();
        QVERIFY2(held != before, "the held key looks as it did before it was pressed");
        // Lit in the preview's colour.
        const QColor lit = light()->property("color").value<QColor>();
        const QColor middle = held.pixelColor(held.width() / 2, held.height() / 2);
        QVERIFY2(qAbs(middle.red() - lit.red()) + qAbs(middle.green() - lit.green()) + qAbs(middle.blue() - lit.blue())
                     < 60,
                 qPrintable(middle.name() + " is not the light " + lit.name()));
        QKeyEvent release(QEvent::KeyRelease, Qt::Key_A, Qt::NoModifier, kNativeA, 'a', 0, "a");
        QCoreApplication::sendEvent(m_window, &release);
        WAIT_VERIFY(!light());
        WAIT_VERIFY(keyPixels() == before);
    }

    // The effect list shows every effect at once (it cut the last, "Custom mode").
    void effectListShowsEveryEffect()
    {
        showPage(5, "pageKbLight");
        QQuickItem* list = findItem(m_window, "lightModeList");
        QVERIFY(list && list->isVisible());
        waitForLayout(m_window);
        QCOMPARE(list->property("count").toInt(), 7);
        const QStringList cut = entriesOutOfView(list, "effect");
        QVERIFY2(cut.isEmpty(), qPrintable("not shown: " + cut.join(", ")));
    }

    // Effect, brightness and speed reach the keyboard's light registers; an effect of fixed speed takes no speed.
    void lightSettingsReachTheKeyboard()
    {
        showPage(5, "pageKbLight");
        chooseEffect(3);
        chooseEffect(2); // Breathing mode
        WAIT_COMPARE(int(m_keyboard->registerValue(SimQuenby::kRegLightMode)), 3);
        QVERIFY(findItem(m_window, "lightBreath")->property("active").toBool());

        // Two values each, so the last differs from what the model held (a value it holds is not sent again).
        clickDial("brightnessGauge", 0.95, 0.5);
        clickDial("brightnessGauge", 0.5, 0.1);
        WAIT_COMPARE(int(m_keyboard->registerValue(SimQuenby::kRegLightBrightness)), 2);
        clickDial("speedGauge", 0.5, 0.1);
        clickDial("speedGauge", 0.95, 0.5);
        WAIT_COMPARE(int(m_keyboard->registerValue(SimQuenby::kRegLightSpeed)), 4 - 3);

        chooseEffect(0); // always on: its speed is fixed
        WAIT_COMPARE(int(m_keyboard->registerValue(SimQuenby::kRegLightMode)), 1);
        QVERIFY(!findItem(m_window, "speedGauge")->isEnabled());
        QVERIFY(findItem(m_window, "brightnessGauge")->isEnabled());
    }

    // A key's brightness, chosen in its dialog within the per-key range, reaches the keyboard.
    void perKeyBrightnessReachesTheKeyboard()
    {
        showPage(5, "pageKbLight");
        click(findItem(findItem(m_window, "kbDeviceLightPanel"), "light" + QString::number(kA)));
        // Made the first time, in slices after the click.
        QObject* dialog = nullptr;
        WAIT_VERIFY((dialog = m_window->findChild<QObject*>("keyLightDialog")) && dialog->property("visible").toBool());
        WAIT_VERIFY(dimmed(m_window));
        QCOMPARE(dialog->property("mSelectedKey").toInt(), kA);
        // A typed level stays within the range, and the field shows the level kept.
        auto* field = qobject_cast<QQuickItem*>(findOfType(findItem(dialog, "brightnessField"), "HTextFieldBase"));
        QVERIFY(field);
        // (Twice too large: the second time the level kept does not change.)
        for (const auto& typed : {qMakePair(QByteArray("99"), 10), qMakePair(QByteArray("99"), 10),
                                  qMakePair(QByteArray("-3"), 0), qMakePair(QByteArray("4"), 4)}) {
            // Typed as the user types: into the field once it has the focus, with no busy indicator over it, in the
            // window that has the keyboard (another test's window on the shared display may have taken it).
            WAIT_VERIFY(!busy());
            QVERIFY(activateWindow(m_window));
            click(field);
            WAIT_VERIFY(field->hasActiveFocus());
            QTest::keyClick(m_window, Qt::Key_A, Qt::ControlModifier);
            for (const char c : typed.first)
                QTest::keyClick(m_window, c);
            QTest::keyClick(m_window, Qt::Key_Return);
            WAIT_COMPARE(dialog->property("mValue").toInt(), typed.second);
            QCOMPARE(field->property("text").toString(), QString::number(typed.second));
        }
        click(findItem(dialog, "send"));
        WAIT_VERIFY(!dialog->property("visible").toBool());
        WAIT_VERIFY(!busy());
        WAIT_COMPARE(int(m_keyboard->keyBrightnessAt(m_keyboard->positionOfKey(kA))), 4 * 25);
        WAIT_VERIFY(!dimmed(m_window));
    }

    // In the single-key effect a key pressed in the window lights in the preview.
    void pressedKeyLightsThePreview()
    {
        showPage(5, "pageKbLight");
        chooseEffect(1); // Single light mode
        WAIT_COMPARE(int(m_keyboard->registerValue(SimQuenby::kRegLightMode)), 2);
        QVERIFY(activateWindow(m_window));
        QQuickItem* view = nullptr;
        WAIT_VERIFY((view = findItem(m_window, "lightSignBreath")) && findItem(view, "light" + QString::number(kA)));
        QQuickItem* key = findItem(view, "light" + QString::number(kA));
        QVERIFY(!key->property("mIsDown").toBool());
        QKeyEvent press(QEvent::KeyPress, Qt::Key_A, Qt::NoModifier, kNativeA, 'a', 0, "a");
        QCoreApplication::sendEvent(m_window, &press);
        WAIT_VERIFY(key->property("mIsDown").toBool());
        QVERIFY(key->property("mBrightness").toInt() > 0);
        QKeyEvent release(QEvent::KeyRelease, Qt::Key_A, Qt::NoModifier, kNativeA, 'a', 0, "a");
        QCoreApplication::sendEvent(m_window, &release);
        WAIT_VERIFY(!key->property("mIsDown").toBool());
    }

    // The busy indicator is up while the keyboard works and goes after it; when the keyboard is pulled in the
    // middle of a write, the indicator, the dialog and the grey all go.
    void busyIndicatorFollowsDeviceWork()
    {
        QObject* loading = popupOfType("HLoadDialog_new");
        QSignalSpy opened(loading, SIGNAL(opened()));
        openDialogOn(kEsc);
        QVERIFY(QMetaObject::invokeMethod(dialog(), "selectTab", Q_ARG(QVariant, 3)));
        click(functionRow(kFunctionZoomIn));
        click(findItem(dialog(), "ok"));
        WAIT_VERIFY(!opened.isEmpty());
        waitIdle();
        QVERIFY(!dimmed(m_window));

        // The keyboard stops answering, the user opens the dialog again, and pulls the cable.
        openDialogOn(kEsc);
        WAIT_VERIFY(dimmed(m_window));
        m_keyboard->setStuckStatus(0);
        opened.clear();
        QVERIFY(QMetaObject::invokeMethod(dialog(), "restoreDefault"));
        WAIT_VERIFY(!opened.isEmpty());
        m_keyboard->unplug();
        WAIT_VERIFY(!busy());
        WAIT_VERIFY(!dialog()->property("visible").toBool());
        WAIT_VERIFY(!dimmed(m_window));
        QQuickItem* notice = findItem(m_window, "equipmentTesting");
        WAIT_VERIFY(notice->isVisible());
        // Its buttons show their labels whole.
        for (const char* name : {"exitProgram", "firmwareRestoration"}) {
            QQuickItem* button = findItem(notice, name);
            QVERIFY2(button && button->isVisible(), name);
            auto* label = button->property("contentItem").value<QQuickItem*>();
            QVERIFY2(label && !label->property("truncated").toBool(), name);
        }
    }

    // With no device online (the keyboard was pulled above) the window offers no page: the navigation bar shows
    // only the personal centre and marks no entry. The wireless keyboard plugged alone asks for its cable in a
    // warning that stays on screen past the time a tip shows, with the page saying the keyboard was found, until
    // the keyboard goes; a device plugged then is online and offers its pages.
    void waitingForADevice()
    {
        QQuickItem* notice = findItem(m_window, "equipmentTesting");
        WAIT_VERIFY(notice->isVisible());
        QQuickItem* bar = findItem(m_window, "navigationBar");
        const auto entries = [&](bool marked) {
            QStringList found;
            for (int n = 1; n <= 9; ++n) {
                for (QQuickItem* entry : findItems(bar, QString::number(n))) {
                    if (entry->property("mText").isValid() && entry->isVisible()
                        && (!marked || entry->property("checked").toBool()))
                        found << QString::number(n);
                }
            }
            return found;
        };
        WAIT_COMPARE(entries(false), QStringList{"9"});
        QCOMPARE(entries(true), QStringList());
        // Nor a device card, which would name no device.
        QQuickItem* cardName = findItem(findItem(m_window, "titleBar"), "deviceName");
        QVERIFY(cardName && !cardName->isVisible());

        SimQuenbyKeyboard wireless(DeviceIds::kKeyboardWireless);
        QVERIFY(wireless.plug());
        QQuickItem* tip = findItem(notice, "cableTip");
        WAIT_VERIFY(tip->isVisible() && tip->opacity() > 0.99);
        QCOMPARE(tip->property("mText").toString(), QString("Please insert the USB cable to use the driver normally"));
        QCOMPARE(tip->property("mStyle").toInt(), 2);
        QQuickItem* waiting = findItem(notice, "waitingText");
        QVERIFY(waiting->property("text").toString().contains("wireless keyboard was found"));
        // Longer than any tip shows (three seconds) and fades (one).
        QTest::qWait(4500);
        QVERIFY(tip->isVisible() && tip->opacity() > 0.99);
        QVERIFY(!contextObject("g_deviceCtl")->property("online").toBool());
        // The keyboard goes: the request with it.
        wireless.unplug();
        WAIT_VERIFY(!tip->isVisible());
        QVERIFY(!waiting->property("text").toString().contains("wireless keyboard was found"));

        // The keyboard pulled above answers again once plugged.
        m_keyboard->setStuckStatus(-1);
        QVERIFY(m_keyboard->plug());
        WAIT_VERIFY(contextObject("g_deviceCtl")->property("online").toBool());
        WAIT_VERIFY(!tip->isVisible());
        WAIT_VERIFY(!notice->isVisible());
        WAIT_VERIFY(entries(false).contains("3"));
        WAIT_VERIFY(cardName->isVisible());
        waitIdle();
    }
};

QTEST_MAIN(TestKeyboardPages)
#include "tst_keyboardpages.moc"
