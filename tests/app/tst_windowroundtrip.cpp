#include "EmulatedDevices.h"
#include "JsonFiles.h"
#include "LogCapture.h"
#include "ProgramSession.h"
#include "SimBusFixture.h"
#include "TestWait.h"
#include "TipRecorder.h"
#include "WindowTestSupport.h"

#include "app/KAppCommon.h"
#include "app/KAppManager.h"
#include "app/KAppModel.h"
#include "common/DeviceIds.h"
#include "common/ProgramFolders.h"
#include "devices/SimulatedModels.h"
#include "hid/KDeviceController.h"
#include "online/KNetCommon.h"
#include "profiles/KConfigFileController.h"

#include <QColor>
#include <QDir>
#include <QFileInfo>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QKeyEvent>
#include <QQuickItem>
#include <QQuickWindow>
#include <QStandardPaths>
#include <QtMath>
#include <QtTest>

#include <algorithm>
#include <functional>
#include <memory>

using namespace WindowTestSupport;

namespace {

// The buttons the test sets, by kind: the KKey codes of a family's keys (a code the device has no button for
// is skipped).
struct Buttons {
    int plainKey = -1;     // a keyboard key: X
    int combination = -1;  // Ctrl+B
    int macro = -1;        // the macro "Round trip"
    int basic = -1;        // a basic function of the list
    int disabled = -1;     // no function at all
};

// Qt key, the XKB keycode X11 reports as the native scan code, and the HID usage of the keys typed.
constexpr int kXKey = Qt::Key_X, kXNative = 53, kXUsage = 0x1B;
constexpr int kBKey = Qt::Key_B, kBNative = 56, kBUsage = 0x05;

QString pageOfLight(bool keyboard) { return keyboard ? "pageKbLight" : "pageLight"; }

QJsonObject withoutRenewed(QJsonObject profile)
{
    for (const char* renewed : {"updateAt", "createAt", "fwVersion"})
        profile.remove(QLatin1String(renewed));
    return profile;
}

QJsonObject keyEntry(const QJsonObject& profile, int key)
{
    for (const QJsonValue& value : profile.value("key").toArray()) {
        if (value.toObject().value("key").toInt(-1) == key)
            return value.toObject();
    }
    return QJsonObject();
}

} // namespace

Q_DECLARE_METATYPE(std::shared_ptr<Emulated>)
Q_DECLARE_METATYPE(Buttons)

// Quits the program; a fault it logged on the way fails the test.
#define VERIFY_QUIT()                                                                                              \
    do {                                                                                                           \
        const QStringList faults = quit();                                                                         \
        QVERIFY2(faults.isEmpty(), qPrintable(faults.join('\n')));                                                 \
    } while (false)

// Every setting each page offers, set through the window as a user does (clicks on what is drawn, keys typed,
// dials turned), on one model of every family; the program quits and starts again. The device still holds
// every setting, the profile file keeps each one in its place, and each page shows them when it is first
// visited. A device at its factory state then takes the whole profile back ("Not Retained") and ends up as the
// first one was.
class TestWindowRoundTrip : public QObject
{
    Q_OBJECT

private:
    ProgramSession m_program;

    KConfigFileController* profiles() const { return KAppManager::instance()->getConfigFileController(); }
    QObject* model(const char* name) const { return contextObject(QString::fromLatin1(name)); }
    bool busy() const { return m_program.busy(); }
    void waitIdle() { QTRY_VERIFY_WITH_TIMEOUT(!busy(), TestWait::kBoundMs); }
    bool start() { return m_program.start(); }
    QStringList quit() { return m_program.quit(); }
    QString logTail() const { return m_program.logTail(); }



    QString profilePath() const { return profiles()->currentProfilePath(); }

    // Answers the question a start asks when the device and its profile differ with "Not Retained" (the profile
    // goes onto the device). False when no question came, or it did not close.
    bool answerNotRetained()
    {
        if (!QTest::qWaitFor([&] { return isShown(m_program.window(), "FSelectMouseConfig_new"); },
                             TestWait::kBoundMs))
            return false;
        QObject* choice = findOfType(m_program.window(), "FSelectMouseConfig_new");
        clickItem(m_program.window(), findItem(choice->property("contentItem").value<QQuickItem*>(), "notRetained"));
        return QTest::qWaitFor([&] { return !choice->property("visible").toBool(); }, TestWait::kBoundMs);
    }

    // The mouse was used before, so it keeps a profile of its own (*mouseProfile); then the keyboard alone is
    // opened, and the program shows it.
    void openKeyboardAfterTheMouse(SimBusFixture& bus, EmulatedKeyboard& keyboard, EmulatedRegisterMouse& mouse,
                                   QString* mouseProfile)
    {
        QCoreApplication::setApplicationName(KAppCommon::instance()->getAppName());
        QDir(ProgramFolders::profileRoot()).removeRecursively();
        QVERIFY(mouse.plugFresh(bus.bus()));
        QVERIFY2(start(), qPrintable("the program did not open the mouse" + logTail()));
        *mouseProfile = profilePath();
        VERIFY_QUIT();
        mouse.unplug();
        QVERIFY(keyboard.plugFresh(bus.bus()));
        QVERIFY2(start(), qPrintable("the program did not open the keyboard" + logTail()));
    }

    // While a question about the keyboard is open, the mouse is plugged, the keyboard goes, and the mouse is
    // opened in its place; *factory, when asked for, is what the mouse held when plugged.
    void mouseTakesTheKeyboardsPlace(SimBusFixture& bus, EmulatedKeyboard& keyboard, EmulatedRegisterMouse& mouse,
                                     QVariantMap* factory = nullptr)
    {
        QVERIFY(mouse.plugFresh(bus.bus()));
        if (factory)
            *factory = mouse.decoded();
        keyboard.unplug();
        QTRY_VERIFY_WITH_TIMEOUT(KDeviceController::instance()->getPid() == DeviceIds::kAbberly
                                     && KDeviceController::instance()->online(),
                                 TestWait::kBoundMs);
        waitIdle();
    }


    QQuickItem* itemIn(const QString& page, const QString& name) const
    {
        return findItem(findItem(m_program.window(), page), name);
    }

    void showPage(int number, const QString& name)
    {
        QVERIFY(QMetaObject::invokeMethod(m_program.window(), "updatewindow", Q_ARG(QVariant, number)));
        QTRY_VERIFY_WITH_TIMEOUT(findItem(m_program.window(), name) && findItem(m_program.window(), name)->isVisible(),
                                 TestWait::kBoundMs);
        waitForLayout(m_program.window());
    }

    void click(QQuickItem* item)
    {
        QVERIFY(item);
        clickItem(m_program.window(), item);
    }

    // A key as X11 delivers it to the focused item.
    void key(int qtKey, int native, Qt::KeyboardModifiers modifiers = Qt::NoModifier)
    {
        for (QEvent::Type type : {QEvent::KeyPress, QEvent::KeyRelease}) {
            QKeyEvent event(type, qtKey, modifiers, quint32(native), 0, 0);
            QGuiApplication::sendEvent(m_program.window(), &event);
        }
    }

    // Types text into a field as the user does: click, everything selected, the digits, Enter.
    void typeInto(QQuickItem* field, const QString& text)
    {
        QVERIFY(field);
        QQuickItem* input = field->inherits("QQuickTextInput") ? field : nullptr;
        if (!input) {
            for (QQuickItem* child : field->findChildren<QQuickItem*>()) {
                if (child->inherits("QQuickTextInput") && child->isVisible())
                    input = child;
            }
        }
        QVERIFY(input);
        click(input);
        QTRY_VERIFY(input->hasActiveFocus());
        QTest::keyClick(m_program.window(), Qt::Key_A, Qt::ControlModifier);
        for (const QChar c : text)
            QTest::keyClick(m_program.window(), c.toLatin1());
        QTest::keyClick(m_program.window(), Qt::Key_Return);
    }

    // Turns a dial (the light dials) to value: pressed and let go at the angle of that value.
    void turnDial(QQuickItem* dial, int value)
    {
        QVERIFY(dial && dial->isVisible());
        const double min = dial->property("minValue").toDouble();
        const double max = dial->property("maxValue").toDouble();
        const double minAngle = dial->property("minAngleValue").toDouble();
        const double maxAngle = dial->property("maxAngleValue").toDouble();
        const double share = max > min ? (value - min) / (max - min) : 0;
        const double angle = qDegreesToRadians(minAngle + share * (maxAngle - minAngle));
        const double r = dial->width() / 3;
        pressAt(dial, QPointF(dial->width() / 2 + r * qSin(angle), dial->height() / 2 - r * qCos(angle)));
    }

    // A click at a point of an item, once the window is idle and laid out.
    void pressAt(QQuickItem* item, const QPointF& local)
    {
        waitIdle();
        waitForLayout(m_program.window());
        const QPoint at = item->mapToScene(local).toPoint();
        QTest::mousePress(m_program.window(), Qt::LeftButton, Qt::NoModifier, at);
        QTest::mouseRelease(m_program.window(), Qt::LeftButton, Qt::NoModifier, at);
    }

    // Puts a slider (the RGB keyboard's) at value by a click where that value lies.
    void clickSlider(QQuickItem* slider, int value)
    {
        QVERIFY(slider && slider->isVisible());
        const double from = slider->property("from").toDouble();
        const double to = slider->property("to").toDouble();
        const double share = to > from ? (value - from) / (to - from) : 0;
        const double left = slider->property("leftPadding").toDouble();
        const double width = slider->property("availableWidth").toDouble();
        QQuickItem* handle = slider->property("handle").value<QQuickItem*>();
        const double handleWidth = handle ? handle->width() : 0;
        pressAt(slider, QPointF(left + handleWidth / 2 + share * (width - handleWidth), slider->height() / 2));
    }

    static void writeMacroFile()
    {
        QJsonArray list;
        list << QJsonObject{{"type", 0}, {"value1", 0x04}, {"value2", 0}, {"isUp", false}, {"text", "A"}}
             << QJsonObject{{"type", 2}, {"value1", 30}, {"value2", 0}, {"isUp", false}, {"text", ""}}
             << QJsonObject{{"type", 0}, {"value1", 0x04}, {"value2", 0}, {"isUp", true}, {"text", "A"}};
        const QJsonObject macro{{"list", list}, {"playType", "1"}, {"ignoreTime", false}, {"times", 1},
                                {"macroName", "Round trip"}};
        QDir().mkpath(ProgramFolders::macroRoot());
        QFile file(ProgramFolders::macroRoot() + "/Round trip.json");
        if (file.open(QIODevice::WriteOnly))
            file.write(QJsonDocument(macro).toJson());
    }

    // The key-setting dialog of the page, opened on key by a click on its button.
    QObject* openKeyDialog(bool keyboard, int key)
    {
        const QString page = keyboard ? "pageKbSetting" : "page2";
        showPage(keyboard ? 3 : 2, page);
        QQuickItem* panel = itemIn(page, keyboard ? "kbDevicePanel" : "msDevicePanel");
        QQuickItem* button = findItem(panel, "key" + QString::number(key));
        if (!button)
            return nullptr;
        waitIdle();
        clickItem(m_program.window(), button);
        // The keyboard's dialog is made the first time, in slices after the click.
        QObject* dialog = nullptr;
        if (!QTest::qWaitFor(
                [&] {
                    dialog = findObject(findItem(m_program.window(), page),
                                        keyboard ? "keySettingDialog" : "mouseKeySettingDialog");
                    return dialog && dialog->property("visible").toBool();
                },
                TestWait::kBoundMs))
            return nullptr;
        return dialog;
    }

    static QQuickItem* inDialog(QObject* dialog, const QString& name)
    {
        return findItem(dialog->property("contentItem").value<QQuickItem*>(), name);
    }

    // Every kind of button function, each through the dialog; what the device decodes of its keys changes
    // with each.
    void setButtons(bool keyboard, const Buttons& b, Emulated* device)
    {
        auto changed = [&](const QString& what, const std::function<void()>& act) {
            const QVariant before = device->decoded().value("keys");
            act();
            QTRY_VERIFY2_WITH_TIMEOUT(device->decoded().value("keys") != before,
                                      qPrintable(what + ": the device's keys stayed as they were" + logTail()),
                                      TestWait::kBoundMs);
            waitIdle();
        };
        // A key typed into the combination tab, with the modifier ticked first if any.
        auto typed = [&](int button, const QString& modifier, int qtKey, int native) {
            QObject* dialog = openKeyDialog(keyboard, button);
            QVERIFY(dialog);
            click(inDialog(dialog, modifier.isEmpty() ? QStringLiteral("1") : modifier));
            click(inDialog(dialog, "keyField"));
            key(qtKey, native);
            click(inDialog(dialog, "ok"));
        };
        if (b.plainKey >= 0)
            changed("plain key", [&] { typed(b.plainKey, QString(), kXKey, kXNative); });
        if (b.combination >= 0)
            changed("combination", [&] { typed(b.combination, "ctrl", kBKey, kBNative); });
        if (b.macro >= 0) {
            changed("macro", [&] {
                QObject* dialog = openKeyDialog(keyboard, b.macro);
                QVERIFY(dialog);
                click(inDialog(dialog, "2"));
                QQuickItem* entry = nullptr;
                QTRY_VERIFY((entry = inDialog(dialog, "macro_Round trip")) != nullptr && entry->isVisible());
                click(entry);
                click(inDialog(dialog, "ok"));
            });
        }
        if (b.basic >= 0) {
            changed("basic function", [&] {
                QObject* dialog = openKeyDialog(keyboard, b.basic);
                QVERIFY(dialog);
                click(inDialog(dialog, "3"));
                // The last function the list offers (the first ones are the buttons' own).
                QQuickItem* list = inDialog(dialog, "functionListView");
                QVERIFY(list);
                QQuickItem* chosen = nullptr;
                const QVariantList codes = inDialog(dialog, "functionList")->property("mCodes").toList();
                QVERIFY(!codes.isEmpty());
                QTRY_VERIFY((chosen = inDialog(dialog, "function" + codes.last().toString())) != nullptr);
                QMetaObject::invokeMethod(list, "positionViewAtEnd");
                waitForLayout(m_program.window());
                click(chosen);
                click(inDialog(dialog, "ok"));
            });
        }
        if (b.disabled >= 0) {
            changed("no function", [&] {
                QObject* dialog = openKeyDialog(keyboard, b.disabled);
                QVERIFY(dialog);
                click(inDialog(dialog, "disableKey"));
            });
        }
    }

    // The key texts the page shows, by key.
    QMap<int, QString> keyTexts(bool keyboard) const
    {
        QMap<int, QString> texts;
        const QString page = keyboard ? "pageKbSetting" : "page2";
        QQuickItem* panel = itemIn(page, keyboard ? "kbDevicePanel" : "msDevicePanel");
        for (const QVariant& value : model("g_keyModel")->property("keyList").toList()) {
            const QObject* keyItem = value.value<QObject*>();
            const int key = keyItem ? keyItem->property("key").toInt() : -1;
            if (QQuickItem* item = findItem(panel, "key" + QString::number(key)))
                texts.insert(key, item->property(keyboard ? "mName" : "mText").toString());
        }
        return texts;
    }

    // Every stage a value of its own (the largest allowed ones, stepping down), stages 2 and 6 (or the
    // second-last) switched off, and a current stage where the mouse keeps one.
    void setDpiStages(QVector<int>* values, QVector<bool>* enable, int* current)
    {
        showPage(2, "page2");
        QObject* dpi = model("g_dpiModel");
        const int number = dpi->property("number").toInt();
        QVERIFY(number >= 2);
        const QVector<int> allowed = dpi->property("optionalValue").value<QVector<int>>();
        QVERIFY(allowed.size() > number);
        for (int row = 0; row < number; ++row) {
            const int value = allowed.at(allowed.size() - 2 - 3 * row % (allowed.size() - 1));
            QQuickItem* field = itemIn("page2", "dpiRow" + QString::number(row + 1));
            typeInto(findItem(field, "field"), QString::number(value));
            waitIdle();
            QTRY_COMPARE(dpi->property("values").value<QVector<int>>().value(row), value);
        }
        QList<int> off{1, number - 2};
        if (number <= 3)
            off = {1};
        for (int row : off) {
            click(findItem(itemIn("page2", "dpiRow" + QString::number(row + 1)), "enable"));
            waitIdle();
            QTRY_VERIFY(!dpi->property("enable").value<QVector<bool>>().value(row));
        }
        *values = dpi->property("values").value<QVector<int>>();
        *enable = dpi->property("enable").value<QVector<bool>>();
        *current = dpi->property("currentIndex").toInt();
        if (*current >= 0) {
            // A stage on after one switched off: its place among the stages on is not its own.
            int chosen = -1;
            for (int stage = 2; stage < number && chosen < 0; ++stage) {
                if (enable->value(stage) && stage != *current)
                    chosen = stage;
            }
            QVERIFY(chosen > 1);
            click(findItem(itemIn("page2", "dpiRow" + QString::number(chosen + 1)), "select"));
            waitIdle();
            QTRY_VERIFY2(dpi->property("currentIndex").toInt() == chosen,
                         qPrintable(QString("current stage %1").arg(dpi->property("currentIndex").toInt()) + logTail()));
            *current = chosen;
        }
    }

    // Each effect in turn with its brightness, speed and colour where the page offers them; the last effect
    // chosen is one with a brightness. Returns what the lighting model holds at the end.
    void setLight(bool keyboard, Emulated* device, QVariantMap* held)
    {
        const QString page = pageOfLight(keyboard);
        showPage(5, page);
        QObject* logo = model("g_lightModel")->property("logo").value<QObject*>();
        const QVariant names = logo->property(keyboard ? "modelStrList" : "text");
        const int effects = names.canConvert<QVector<QString>>() ? names.value<QVector<QString>>().size()
                                                                 : names.toStringList().size();
        QVERIFY2(effects > 1, qPrintable(QString("%1 light effects").arg(effects)));
        const QVector<bool> withBrightness = logo->property("brightnessState").value<QVector<bool>>();
        const QVector<bool> withSpeed = logo->property("speedState").value<QVector<bool>>();
        int last = -1;
        for (int effect = 0; effect < effects; ++effect) {
            if (withBrightness.value(effect))
                last = effect;
        }
        QList<int> order;
        for (int effect = 0; effect < effects; ++effect) {
            if (effect != last)
                order << effect;
        }
        if (last >= 0)
            order << last;
        int step = 0;
        for (int effect : order) {
            ++step;
            const QVariant lightBefore = device->decoded().value("light");
            if (keyboard) {
                // The list scrolls: the effect is brought into view first, as the user does.
                QQuickItem* list = itemIn(page, "lightModeList");
                QVERIFY(QMetaObject::invokeMethod(list, "positionViewAtIndex", Q_ARG(int, effect), Q_ARG(int, 4)));
                waitForLayout(m_program.window());
                click(findItem(list, "effect" + QString::number(effect)));
            } else {
                click(itemIn(page, "lightMode" + QString::number(effect)));
            }
            waitIdle();
            QTRY_COMPARE(logo->property("model").toInt(), effect);
            if (withBrightness.value(effect)) {
                const int target = step % 2 ? logo->property("brightnessMax").toInt()
                                            : logo->property("brightnessMin").toInt() + 1;
                if (keyboard && model("g_image")->property("deviceName").toString().contains("RGB"))
                    clickSlider(itemIn(page, "brightnessSlider"), target);
                else
                    turnDial(itemIn(page, keyboard ? "brightnessGauge" : "brightness"), target);
                waitIdle();
            }
            if (withSpeed.value(effect)) {
                const int target = step % 2 ? logo->property("speedMin").toInt() : logo->property("speedMax").toInt();
                if (keyboard && model("g_image")->property("deviceName").toString().contains("RGB"))
                    clickSlider(itemIn(page, "speedSlider"), target);
                else
                    turnDial(itemIn(page, keyboard ? "speedGauge" : "speed"), target);
                waitIdle();
            }
            QQuickItem* colour = keyboard ? itemIn(page, "lightColor") : itemIn(page, "sendColor");
            if (colour && colour->isVisible() && colour->isEnabled()) {
                const int r = (37 * step) % 256, g = 200 - step, b = (91 + 13 * step) % 256;
                if (keyboard) {
                    typeInto(findItem(colour, "fieldR"), QString::number(r));
                    typeInto(findItem(colour, "fieldG"), QString::number(g));
                    typeInto(findItem(colour, "fieldB"), QString::number(b));
                    click(findItem(colour, "send"));
                } else {
                    typeInto(itemIn(page, "red"), QString::number(r));
                    typeInto(itemIn(page, "green"), QString::number(g));
                    typeInto(itemIn(page, "blue"), QString::number(b));
                    click(colour);
                }
                waitIdle();
            }
            Q_UNUSED(lightBefore)
        }
        // The RGB keyboard's switches of the light: both turned over.
        for (const char* name : {"lightDirection", "monochromatic"}) {
            QQuickItem* toggle = keyboard ? findItem(itemIn(page, "lightMode"), name) : nullptr;
            if (!toggle || !toggle->isVisible())
                continue;
            const QVariant before = device->decoded().value("light");
            click(toggle);
            QTRY_VERIFY_WITH_TIMEOUT(device->decoded().value("light") != before, TestWait::kBoundMs);
            waitIdle();
        }
        *held = {{"model", logo->property("model")},
                 {"brightness", logo->property("brightness")},
                 {"speed", logo->property("speed")},
                 {"color", logo->property("color")},
                 {"direction", logo->property("lightDirection")},
                 {"monochromatic", logo->property("lightMonochromatic")}};
    }

    // What the light page shows on its first visit.
    void shownLight(bool keyboard, QVariantMap* shown)
    {
        const QString page = pageOfLight(keyboard);
        showPage(5, page);
        QObject* logo = model("g_lightModel")->property("logo").value<QObject*>();
        const int mode = logo->property("model").toInt();
        shown->insert("model", mode);
        QQuickItem* selected = keyboard ? findItem(itemIn(page, "lightModeList"), "effect" + QString::number(mode))
                                        : itemIn(page, "lightMode" + QString::number(mode));
        shown->insert("selected", selected && selected->property(keyboard ? "mCurrent" : "mIsSelect").toBool());
        const bool rgb = model("g_image")->property("deviceName").toString().contains("RGB");
        auto valueOf = [&](const char* dial, const char* slider) {
            QQuickItem* item = rgb ? itemIn(page, slider) : itemIn(page, dial);
            return item && item->isVisible() ? item->property(rgb ? "value" : "currentValue") : QVariant();
        };
        shown->insert("brightness", valueOf(keyboard ? "brightnessGauge" : "brightness", "brightnessSlider"));
        shown->insert("speed", valueOf(keyboard ? "speedGauge" : "speed", "speedSlider"));
        // The colour fields, where the page shows them.
        QQuickItem* red = keyboard ? findItem(itemIn(page, "lightColor"), "fieldR") : itemIn(page, "red");
        QQuickItem* green = keyboard ? findItem(itemIn(page, "lightColor"), "fieldG") : itemIn(page, "green");
        QQuickItem* blue = keyboard ? findItem(itemIn(page, "lightColor"), "fieldB") : itemIn(page, "blue");
        if (red && red->isVisible())
            shown->insert("color", QColor(red->property("text").toInt(), green->property("text").toInt(),
                                          blue->property("text").toInt())
                                       .name());
        for (const char* name : {"lightDirection", "monochromatic"}) {
            QQuickItem* toggle = keyboard ? findItem(itemIn(page, "lightMode"), name) : nullptr;
            if (toggle && toggle->isVisible())
                shown->insert(name, toggle->property("mChecked"));
        }
    }

private slots:
    void initTestCase()
    {
        QStandardPaths::setTestModeEnabled(true);
        qRegisterMetaType<std::shared_ptr<Emulated>>();
        KNetCommon::setCheckHost(QStringLiteral("localhost"));
    }

    void cleanupTestCase() { WAIT_COMPARE(KNetCommon::instance()->pendingLookups(), 0); }

    void cleanup()
    {
        if (m_program.running())
            quit();
    }

    void everySettingThroughTheWindow_data()
    {
        QTest::addColumn<int>("pid");
        QTest::addColumn<std::shared_ptr<Emulated>>("device");
        QTest::addColumn<Buttons>("buttons");

        // Keyboard keys: Q, A, W, S and E; a mouse's buttons are taken from its layout (-1).
        const Buttons keys{24, 25, 32, 40, 33};
        const Buttons mouse{};
        QTest::newRow("keyboard") << int(DeviceIds::kKeyboardWired)
                                  << std::shared_ptr<Emulated>(new EmulatedKeyboard(DeviceIds::kKeyboardWired)) << keys;
        QTest::newRow("RGB keyboard") << int(DeviceIds::kRgbKeyboard)
                                      << std::shared_ptr<Emulated>(new EmulatedKeyboard(DeviceIds::kRgbKeyboard)) << keys;
        QTest::newRow("register mouse") << int(DeviceIds::kAbberly)
                                        << std::shared_ptr<Emulated>(new EmulatedRegisterMouse(DeviceIds::kAbberly))
                                        << mouse;
        QTest::newRow("wireless register mouse")
            << int(DeviceIds::kAbberlyWireless)
            << std::shared_ptr<Emulated>(new EmulatedRegisterMouse(DeviceIds::kAbberlyWireless)) << mouse;
        QTest::newRow("two-page mouse") << int(DeviceIds::kUlverd)
                                        << std::shared_ptr<Emulated>(new EmulatedTwoPageMouse(DeviceIds::kUlverd))
                                        << mouse;
        QTest::newRow("two-collection mouse")
            << int(DeviceIds::kEdris) << std::shared_ptr<Emulated>(new EmulatedTwoCollectionMouse(DeviceIds::kEdris))
            << mouse;
        QTest::newRow("feature-report mouse")
            << int(DeviceIds::kDunmor) << std::shared_ptr<Emulated>(new EmulatedFeatureReportMouse(DeviceIds::kDunmor))
            << mouse;
    }

    void everySettingThroughTheWindow()
    {
        QFETCH(int, pid);
        QFETCH(std::shared_ptr<Emulated>, device);
        QFETCH(Buttons, buttons);
        const bool keyboard = pid == DeviceIds::kKeyboardWired || pid == DeviceIds::kRgbKeyboard;

        QCoreApplication::setApplicationName(KAppCommon::instance()->getAppName());
        QDir(ProgramFolders::profileRoot()).removeRecursively();
        QDir(ProgramFolders::macroRoot()).removeRecursively();
        writeMacroFile();
        SimBusFixture bus;
        useSimulatedModels({quint16(pid)});
        QVERIFY(device->plugFresh(bus.bus()));
        QVERIFY2(start(), qPrintable("the program did not open the device" + logTail()));
        const QString path = profilePath();
        if (!keyboard) {
            // The first start: the DPI page marks the stage the new profile names, where the mouse keeps one.
            showPage(2, "page2");
            const QJsonObject first = readJsonObject(path).value("dpi").toObject();
            const bool keepsStage = contextObject("g_image")->property("hasCurrentDpi").toBool();
            const int named = first.value("currentIndex").toInt(-1);
            for (int stage = 0; keepsStage && stage < model("g_dpiModel")->property("number").toInt(); ++stage) {
                QQuickItem* row = itemIn("page2", "dpiRow" + QString::number(stage + 1));
                QVERIFY2(row->property("mIsSelected").toBool() == (stage == named),
                         qPrintable(QString("stage %1, the profile names %2").arg(stage).arg(named)));
            }
        }
        if (!keyboard) {
            // Every button but the left and right ones, Forward, Back and the middle one first.
            QList<int> free;
            for (const QVariant& value : model("g_keyModel")->property("keyList").toList()) {
                const int key = value.value<QObject*>()->property("key").toInt();
                if (key > 1)
                    free << key;
            }
            std::sort(free.begin(), free.end(), [](int a, int b) {
                const QList<int> first{3, 4, 2};
                const int ra = first.contains(a) ? first.indexOf(a) : 3 + a;
                const int rb = first.contains(b) ? first.indexOf(b) : 3 + b;
                return ra < rb;
            });
            QVERIFY2(free.size() >= 5, qPrintable(QString("%1 free buttons").arg(free.size())));
            buttons = Buttons{free.at(0), free.at(1), free.at(2), free.at(3), free.at(4)};
        }

        // --- every setting, through the window --------------------------------------------------------------
        setButtons(keyboard, buttons, device.get());
        QVector<int> dpiValues;
        QVector<bool> dpiEnable;
        int current = -1;
        if (!keyboard) {
            setDpiStages(&dpiValues, &dpiEnable, &current);
            showPage(3, "pageParameter");
            const int report = model("g_reportModel")->property("currentReport").toInt() == 1 ? 2 : 1;
            click(itemIn("pageParameter", "report" + QString::number(report)));
            waitIdle();
            QTRY_COMPARE(model("g_reportModel")->property("currentReport").toInt(), report);
        }
        QVariantMap light;
        setLight(keyboard, device.get(), &light);
        int oledMode = -1;
        if (model("g_image")->property("hasOLED").toBool()) {
            showPage(4, "page4");
            oledMode = model("f_oledModel")->property("oledMode").toInt() == 2 ? 3 : 2;
            click(itemIn("page4", "oledMode" + QString::number(oledMode)));
            waitIdle();
            QTRY_COMPARE(model("f_oledModel")->property("oledMode").toInt(), oledMode);
        }
        bool power = false;
        if (model("g_image")->property("isWireLess").toBool()) {
            showPage(5, pageOfLight(false));
            const QVariant before = device->decoded().value("power");
            click(itemIn(pageOfLight(false), "powerSaveSwitch"));
            QTRY_VERIFY_WITH_TIMEOUT(device->decoded().value("power") != before, TestWait::kBoundMs);
            waitIdle();
            power = model("f_battreyModel")->property("power").toBool();
        }
        QVERIFY2(!m_program.log()->contains("Failed to keep the current device configuration"), qPrintable(logTail()));
        const QMap<int, QString> texts = keyTexts(keyboard);
        const QVariantMap held = device->decoded();
        const QJsonObject saved = withoutRenewed(readJsonObject(path));
        VERIFY_QUIT();

        // --- the profile keeps each setting in its place -----------------------------------------------------
        // A keyboard keeps a plain key as the key's own function (58 and on: the usage plus 54), a mouse as the
        // keyboard-key function with the usage.
        const QJsonObject plain = keyEntry(saved, buttons.plainKey);
        if (keyboard) {
            QCOMPARE(plain.value("funcIndex").toInt(), kXUsage + 54);
        } else {
            QCOMPARE(plain.value("funcIndex").toInt(), 42);
            QCOMPARE(plain.value("value1").toInt(), kXUsage);
        }
        const QJsonObject combination = keyEntry(saved, buttons.combination);
        // Ctrl, with B (a mouse that stores its modifiers swapped keeps the profile in the user's terms).
        QCOMPARE(QJsonDocument::fromJson(combination.value("value1").toString().toUtf8()).object().value("value1").toInt(),
                 1);
        QCOMPARE(QJsonDocument::fromJson(combination.value("value1").toString().toUtf8()).object().value("value2").toInt(),
                 kBUsage);
        QCOMPARE(keyEntry(saved, buttons.macro).value("funcIndex").toInt(), 29);
        QVERIFY(keyEntry(saved, buttons.macro).value("value1").toObject().value("list").toArray().size() == 3);
        QCOMPARE(keyEntry(saved, buttons.disabled).value("funcIndex").toInt(), -1);
        if (!keyboard) {
            const QJsonObject dpi = saved.value("dpi").toObject();
            const QJsonArray levels = dpi.value("dpiValue").toArray();
            for (int stage = 0; stage < dpiValues.size(); ++stage) {
                const QJsonObject level = levels.at(stage).toObject();
                QVERIFY2(level.value("currentValue").toInt() == dpiValues.at(stage)
                             && level.value("enable").toBool() == dpiEnable.at(stage),
                         qPrintable(QString("stage %1: %2").arg(stage + 1).arg(QString(QJsonDocument(dpi).toJson()))));
            }
            if (current >= 0)
                QCOMPARE(dpi.value("currentIndex").toInt(), current);
        }

        // --- a second start on the same device: nothing to ask, every page shows what was set ----------------
        QVERIFY2(start(), qPrintable("the program did not open the device again" + logTail()));
        QCOMPARE(profilePath(), path);
        QVERIFY2(!isShown(m_program.window(), "FSelectMouseConfig_new"),
                 qPrintable(QJsonDocument(QJsonObject{{"lightModel", saved.value("lightModel")},
                                                      {"light", saved.value("light")}})
                                .toJson(QJsonDocument::Compact)
                            + " device " + held.value("light").toString() + logTail()));
        QCOMPARE(device->decoded(), held);
        if (!keyboard) {
            showPage(2, "page2");
            for (int stage = 0; stage < dpiValues.size(); ++stage) {
                QQuickItem* row = itemIn("page2", "dpiRow" + QString::number(stage + 1));
                QCOMPARE(findItem(row, "field")->property("mValue").toInt(), dpiValues.at(stage));
                QCOMPARE(row->property("mEnable").toBool(), bool(dpiEnable.at(stage)));
                if (current >= 0)
                    QCOMPARE(row->property("mIsSelected").toBool(), stage == current);
            }
            showPage(3, "pageParameter");
            const int report = model("g_reportModel")->property("currentReport").toInt();
            QVERIFY(itemIn("pageParameter", "report" + QString::number(report))->property("mIsSelect").toBool());
            QCOMPARE(saved.value("report").toObject().value("index").toInt(), report);
        }
        QTRY_COMPARE(keyTexts(keyboard), texts);
        QCOMPARE(keyTexts(keyboard).value(buttons.plainKey), texts.value(buttons.plainKey));
        QVERIFY2(texts.value(buttons.plainKey).contains("X"), qPrintable(QStringList(texts.values()).join(" | ") + QString(" keys %1").arg(texts.size())));
        QVariantMap shown;
        shownLight(keyboard, &shown);
        QCOMPARE(shown.value("model"), light.value("model"));
        QVERIFY(shown.value("selected").toBool());
        if (shown.value("brightness").isValid())
            QCOMPARE(shown.value("brightness").toInt(), light.value("brightness").toInt());
        if (shown.value("speed").isValid())
            QCOMPARE(shown.value("speed").toInt(), light.value("speed").toInt());
        if (shown.contains("color"))
            QCOMPARE(shown.value("color").toString(), QColor(light.value("color").toString()).name());
        if (shown.contains("lightDirection")) {
            QCOMPARE(shown.value("lightDirection").toBool(), light.value("direction").toBool());
            QCOMPARE(shown.value("monochromatic").toBool(), light.value("monochromatic").toBool());
        }
        if (oledMode >= 0) {
            showPage(4, "page4");
            QTRY_COMPARE(model("f_oledModel")->property("oledMode").toInt(), oledMode);
            QVERIFY(itemIn("page4", "oledMode" + QString::number(oledMode))->property("mIsSelect").toBool());
        }
        if (model("g_image")->property("isWireLess").toBool())
            QCOMPARE(model("f_battreyModel")->property("power").toBool(), power);
        VERIFY_QUIT();

        // --- the same model at its factory state takes the whole profile back ------------------------------
        device->unplug();
        QVERIFY(device->plugFresh(bus.bus()));
        QVERIFY2(start(), qPrintable("the program did not open the fresh device" + logTail()));
        QVERIFY2(answerNotRetained(), qPrintable(logTail()));
        waitIdle();
        const QVariantMap applied = device->decoded();
        // What the device keeps of its own (a picture, power saving) is not the profile's.
        for (const QString& field : {QString("dpi"), QString("stage"), QString("report"), QString("light"),
                                     QString("keys"), QString("keyColours")}) {
            QVERIFY2(applied.value(field) == held.value(field),
                     qPrintable(field + ": " + applied.value(field).toString() + " / " + held.value(field).toString()
                                + logTail()));
        }
        if (oledMode >= 0) {
            // "Restore factory settings" on the profile page: the screen page, made before, marks the factory
            // mode again.
            showPage(4, "page4");
            click(itemIn("page4", "oledMode" + QString::number(oledMode)));
            waitIdle();
            QTRY_VERIFY(itemIn("page4", "oledMode" + QString::number(oledMode))->property("mIsSelect").toBool());
            showPage(1, "page1");
            QQuickItem* card = nullptr;
            QTRY_VERIFY((card = findItem(m_program.window(), "card_" + QFileInfo(path).completeBaseName())) != nullptr);
            click(findItem(card, "restoreBtn"));
            QObject* dialog = findOfType(m_program.window(), "HRestoreConfig");
            QTRY_VERIFY(dialog && dialog->property("visible").toBool());
            click(findItem(dialog->property("contentItem").value<QQuickItem*>(), "ok"));
            waitIdle();
            QTRY_COMPARE(model("f_oledModel")->property("oledMode").toInt(), 1);
            showPage(4, "page4");
            QVERIFY(itemIn("page4", "oledMode1")->property("mIsSelect").toBool());
            QVERIFY(!itemIn("page4", "oledMode" + QString::number(oledMode))->property("mIsSelect").toBool());
        }
        VERIFY_QUIT();
        device->unplug();
    }

    // The lighting page marks the effect the lighting model holds whenever it is made: after a restart on a device
    // at its factory state that took the profile back ("Not Retained"), on every family with light effects (the
    // round trip above restarts on a device that kept the effect).
    void lightingPageAfterARestart_data()
    {
        QTest::addColumn<int>("pid");
        QTest::addColumn<std::shared_ptr<Emulated>>("device");
        const auto rows = [](const char* family, int pid, const std::function<Emulated*()>& make) {
            QTest::addRow("%s", family) << pid << std::shared_ptr<Emulated>(make());
        };
        rows("keyboard", DeviceIds::kKeyboardWired, [] { return new EmulatedKeyboard(DeviceIds::kKeyboardWired); });
        rows("RGB keyboard", DeviceIds::kRgbKeyboard, [] { return new EmulatedKeyboard(DeviceIds::kRgbKeyboard); });
        rows("register mouse", DeviceIds::kAbberly, [] { return new EmulatedRegisterMouse(DeviceIds::kAbberly); });
        rows("two-page mouse", DeviceIds::kUlverd, [] { return new EmulatedTwoPageMouse(DeviceIds::kUlverd); });
        rows("two-collection mouse", DeviceIds::kEdris,
             [] { return new EmulatedTwoCollectionMouse(DeviceIds::kEdris); });
        rows("feature-report mouse", DeviceIds::kDunmor,
             [] { return new EmulatedFeatureReportMouse(DeviceIds::kDunmor); });
    }

    void lightingPageAfterARestart()
    {
        QFETCH(int, pid);
        QFETCH(std::shared_ptr<Emulated>, device);
        const bool keyboard = pid == DeviceIds::kKeyboardWired || pid == DeviceIds::kRgbKeyboard;
        QCoreApplication::setApplicationName(KAppCommon::instance()->getAppName());
        QDir(ProgramFolders::profileRoot()).removeRecursively();
        SimBusFixture bus;
        useSimulatedModels({quint16(pid)});
        QVERIFY(device->plugFresh(bus.bus()));
        QVERIFY2(start(), qPrintable("the program did not open the device" + logTail()));

        // Another effect than the factory's, clicked on the page.
        const QString page = pageOfLight(keyboard);
        showPage(5, page);
        QObject* logo = model("g_lightModel")->property("logo").value<QObject*>();
        const int factory = logo->property("model").toInt();
        const QVariant names = logo->property(keyboard ? "modelStrList" : "text");
        const int effects = names.canConvert<QVector<QString>>() ? names.value<QVector<QString>>().size()
                                                                 : names.toStringList().size();
        QVERIFY2(effects > 2, qPrintable(QString("%1 light effects").arg(effects)));
        const int chosen = (factory + 2) % effects;
        if (keyboard) {
            QQuickItem* list = itemIn(page, "lightModeList");
            QVERIFY(QMetaObject::invokeMethod(list, "positionViewAtIndex", Q_ARG(int, chosen), Q_ARG(int, 4)));
            waitForLayout(m_program.window());
            click(findItem(list, "effect" + QString::number(chosen)));
        } else {
            click(itemIn(page, "lightMode" + QString::number(chosen)));
        }
        waitIdle();
        QTRY_COMPARE(logo->property("model").toInt(), chosen);
        VERIFY_QUIT();

        device->unplug();
        QVERIFY(device->plugFresh(bus.bus()));
        QVERIFY2(start(), qPrintable("the program did not open the device again" + logTail()));
        QVERIFY2(answerNotRetained(), qPrintable(logTail()));
        waitIdle();
        QVariantMap shown;
        shownLight(keyboard, &shown);
        QCOMPARE(shown.value("model").toInt(), chosen);
        QVERIFY2(shown.value("selected").toBool(), qPrintable(QString("effect %1 not marked").arg(chosen)));
        VERIFY_QUIT();
        device->unplug();
    }

    // A two-collection mouse keeps 0 for a stage switched off; a profile's stage switched on with 0 stands for the
    // model's default value of that stage. The apply writes that default, the DPI page shows it, and the next start
    // finds the profile and the mouse alike (it asked which to keep at every start, as the profile's 0 never
    // matched the default the mouse held).
    void twoCollectionStageOfZero()
    {
        QCoreApplication::setApplicationName(KAppCommon::instance()->getAppName());
        QDir(ProgramFolders::profileRoot()).removeRecursively();
        SimBusFixture bus;
        useSimulatedModels({quint16(DeviceIds::kEdris)});
        EmulatedTwoCollectionMouse device(DeviceIds::kEdris);
        QVERIFY(device.plugFresh(bus.bus()));
        QVERIFY2(start(), qPrintable("the program did not open the mouse" + logTail()));
        const QString path = profilePath();
        VERIFY_QUIT();

        // Stage 2 switched on with 0, stage 1 another value than the mouse's.
        QJsonObject profile = readJsonObject(path);
        QJsonObject dpi = profile.value("dpi").toObject();
        QJsonArray stages = dpi.value("dpiValue").toArray();
        stages.replace(0, QJsonObject{{"currentValue", 400}, {"enable", true}});
        stages.replace(1, QJsonObject{{"currentValue", 0}, {"enable", true}});
        dpi.insert("dpiValue", stages);
        profile.insert("dpi", dpi);
        QVERIFY(writeFileBytes(path, QJsonDocument(profile).toJson()));

        QVERIFY2(start(), qPrintable("the program did not open the mouse again" + logTail()));
        QVERIFY2(answerNotRetained(), qPrintable(logTail()));
        waitIdle();
        const QStringList held = device.decoded().value("dpi").toString().split(',');
        QCOMPARE(held.mid(0, 2), (QStringList{"400", "1000"}));
        showPage(2, "page2");
        QQuickItem* row = itemIn("page2", "dpiRow2");
        QCOMPARE(findItem(row, "field")->property("mValue").toInt(), 1000);
        QVERIFY(row->property("mEnable").toBool());
        VERIFY_QUIT();

        // Started again on the same mouse: nothing to ask.
        QVERIFY2(start(), qPrintable("the program did not open the mouse a third time" + logTail()));
        QTest::qWait(200);
        QVERIFY2(!isShown(m_program.window(), "FSelectMouseConfig_new"), qPrintable(logTail()));
        VERIFY_QUIT();
        device.unplug();
    }

    // A two-page mouse's button set to no function ("Disable key") and one put back to what the mouse does of
    // its own ("Restore default" on Custom button 1, whose entry the mouse then holds empty, function 0): the
    // save keeps each as the page set it, the profile applies back to the same model at its factory state as it
    // was held, and no button is said to keep a macro it never had.
    void twoPageButtonsWithoutFunction_data()
    {
        QTest::addColumn<int>("pid");
        QTest::newRow("root") << int(DeviceIds::kUlverd);
        QTest::newRow("locked variant") << int(DeviceIds::kUlverdLow);
    }

    void twoPageButtonsWithoutFunction()
    {
        QFETCH(int, pid);
        constexpr int kForward = 3, kCustomButton1 = 7;
        QCoreApplication::setApplicationName(KAppCommon::instance()->getAppName());
        QDir(ProgramFolders::profileRoot()).removeRecursively();
        SimBusFixture bus;
        useSimulatedModels({quint16(pid)});
        EmulatedTwoPageMouse device(pid);
        QVERIFY(device.plugFresh(bus.bus()));
        QVERIFY2(start(), qPrintable("the program did not open the mouse" + logTail()));
        const QString path = profilePath();
        Buttons disabled;
        disabled.disabled = kForward;
        setButtons(false, disabled, &device);
        const QVariant before = device.decoded().value("keys");
        QObject* dialog = openKeyDialog(false, kCustomButton1);
        QVERIFY(dialog);
        click(inDialog(dialog, "restoreDefault"));
        QTRY_VERIFY_WITH_TIMEOUT(device.decoded().value("keys") != before, TestWait::kBoundMs);
        waitIdle();
        const QVariant held = device.decoded().value("keys");
        QVERIFY2(held.toString().contains("3=-1:") && held.toString().contains("7=0:"), qPrintable(held.toString()));
        VERIFY_QUIT();

        const QJsonObject saved = readJsonObject(path);
        QCOMPARE(keyEntry(saved, kForward).value("funcIndex").toInt(), -1);
        QCOMPARE(keyEntry(saved, kCustomButton1).value("funcIndex").toInt(), 0);

        device.unplug();
        QVERIFY(device.plugFresh(bus.bus()));
        QVERIFY2(start(), qPrintable("the program did not open the fresh mouse" + logTail()));
        TipRecorder tips;
        QVERIFY2(answerNotRetained(), qPrintable(logTail()));
        QVERIFY2(tips.waitFor("Successfully read the current configuration page"),
                 qPrintable(tips.shown().join(" | ") + logTail()));
        waitIdle();
        QCOMPARE(device.decoded().value("keys"), held);
        for (const QString& tip : tips.shown())
            QVERIFY2(!tip.contains("holds no macro"), qPrintable(tip));
        showPage(2, "page2");
        QTRY_COMPARE(keyTexts(false).value(kForward), QString("Disable"));
        VERIFY_QUIT();
        device.unplug();
    }

    // A macro button whose profile entry holds no macro (a save that found no macro file for it, or a restore
    // writes {"funcIndex": 29, "value1": ""}): the profile still applies back to the device it came from, the
    // button keeps the macro the device holds, and the user is told which button was left as it was.
    void profileMacroWithoutItsMacro_data()
    {
        QTest::addColumn<int>("pid");
        QTest::addColumn<std::shared_ptr<Emulated>>("device");
        QTest::addColumn<int>("button");
        QTest::addColumn<QString>("name");
        QTest::newRow("two-page mouse") << int(DeviceIds::kUlverd)
                                        << std::shared_ptr<Emulated>(new EmulatedTwoPageMouse(DeviceIds::kUlverd))
                                        << 3 << "Forward";
        QTest::newRow("register mouse") << int(DeviceIds::kAbberly)
                                        << std::shared_ptr<Emulated>(new EmulatedRegisterMouse(DeviceIds::kAbberly))
                                        << 2 << "Middle";
        QTest::newRow("two-collection mouse")
            << int(DeviceIds::kEdris) << std::shared_ptr<Emulated>(new EmulatedTwoCollectionMouse(DeviceIds::kEdris))
            << 3 << "Forward";
        QTest::newRow("keyboard") << int(DeviceIds::kKeyboardWired)
                                  << std::shared_ptr<Emulated>(new EmulatedKeyboard(DeviceIds::kKeyboardWired)) << 25
                                  << "A Key";
    }

    void profileMacroWithoutItsMacro()
    {
        QFETCH(int, pid);
        QFETCH(std::shared_ptr<Emulated>, device);
        QFETCH(int, button);
        QFETCH(QString, name);
        const bool keyboard = pid == DeviceIds::kKeyboardWired;
        QCoreApplication::setApplicationName(KAppCommon::instance()->getAppName());
        QDir(ProgramFolders::profileRoot()).removeRecursively();
        QDir(ProgramFolders::macroRoot()).removeRecursively();
        writeMacroFile();
        SimBusFixture bus;
        useSimulatedModels({quint16(pid)});
        QVERIFY(device->plugFresh(bus.bus()));
        QVERIFY2(start(), qPrintable("the program did not open the device" + logTail()));
        const QString path = profilePath();
        Buttons macroOnly;
        macroOnly.macro = button;
        setButtons(keyboard, macroOnly, device.get());
        const QVariant held = device->decoded().value("keys");
        VERIFY_QUIT();

        // The entry as such a save leaves it.
        QJsonObject profile = readJsonObject(path);
        QJsonArray keys = profile.value("key").toArray();
        for (int i = 0; i < keys.size(); ++i) {
            if (keys.at(i).toObject().value("key").toInt() == button)
                keys.replace(i, QJsonObject{{"key", button}, {"funcIndex", 29}, {"value1", ""}});
        }
        profile.insert("key", keys);
        QVERIFY(writeFileBytes(path, QJsonDocument(profile).toJson()));

        QVERIFY2(start(), qPrintable("the program did not open the device again" + logTail()));
        if (isShown(m_program.window(), "FSelectMouseConfig_new"))
            QMetaObject::invokeMethod(findOfType(m_program.window(), "FSelectMouseConfig_new"), "close");
        TipRecorder tips;
        showPage(1, "page1");
        QQuickItem* card = nullptr;
        QTRY_VERIFY((card = findItem(m_program.window(), "card_" + QFileInfo(path).completeBaseName())) != nullptr);
        click(findItem(card, "cardArea"));
        const QString kept = "The configuration holds no macro for " + name + ": it keeps the one on the device";
        QVERIFY2(QTest::qWaitFor([&] { return tips.shown().contains(kept); }, TestWait::kBoundMs),
                 qPrintable(tips.shown().join(" | ") + logTail()));
        QVERIFY(tips.shown().contains("Successfully read the current configuration page"));
        waitIdle();
        QCOMPARE(device->decoded().value("keys"), held);
        VERIFY_QUIT();
        device->unplug();
    }

    // The question after a compare is about the profile compared: "Not Retained" puts that profile on the device,
    // whatever the window's models name as current when the question shows (they follow the device in turns of
    // their own). The dialog once made its path from them, and applied another profile than the one it asked about.
    void questionActsOnTheProfileCompared()
    {
        QCoreApplication::setApplicationName(KAppCommon::instance()->getAppName());
        QDir(ProgramFolders::profileRoot()).removeRecursively();
        SimBusFixture bus;
        useSimulatedModels({DeviceIds::kAbberly});
        EmulatedRegisterMouse mouse(DeviceIds::kAbberly);
        QVERIFY(mouse.plugFresh(bus.bus()));
        QVERIFY2(start(), qPrintable("the program did not open the mouse" + logTail()));
        const QString current = profilePath();
        // Another profile of the mouse: the current one at another report rate.
        QJsonObject other = readJsonObject(current);
        const int rate = other.value("report").toObject().value("index").toInt();
        other.insert("report", QJsonObject{{"index", rate == 1 ? 2 : 1}});
        const QString otherPath = QFileInfo(current).absolutePath() + "/Other.json";
        QVERIFY(writeFileBytes(otherPath, QJsonDocument(other).toJson()));
        const QVariant before = mouse.decoded().value("report");

        profiles()->contrastMouseData(otherPath);
        QObject* question = nullptr;
        QTRY_VERIFY_WITH_TIMEOUT((question = findOfType(m_program.window(), "FSelectMouseConfig_new"))
                                     && question->property("visible").toBool(),
                                 TestWait::kBoundMs);
        clickItem(m_program.window(), findItem(question->property("contentItem").value<QQuickItem*>(), "notRetained"));
        QTRY_VERIFY(!question->property("visible").toBool());
        waitIdle();
        QVERIFY2(mouse.decoded().value("report") != before, qPrintable("the mouse kept its report rate" + logTail()));
        // The mouse agrees with the profile asked about.
        QSignalSpy differs(profiles(), &KConfigFileController::sendSignalToUser);
        profiles()->contrastMouseData(otherPath);
        waitIdle();
        QVERIFY2(differs.isEmpty(), qPrintable(logTail()));
        VERIFY_QUIT();
        mouse.unplug();
    }

    // A profile question (delete, rename, restore) is about the card it was opened on. The keyboard goes while the question
    // is open and the mouse plugged beside it takes its place, with a profile list of its own: the answer then
    // changes nothing of either device, and a tip says why. The page once took the card at the same place in the
    // new list, and deleted or renamed one of the mouse's profiles that nobody had asked about, or put the mouse
    // back to its factory state.
    void profileQuestionOutlivesItsDevice_data()
    {
        QTest::addColumn<QString>("question");
        QTest::newRow("delete") << "HDeleteConfig";
        QTest::newRow("rename") << "HEditConfig";
        QTest::newRow("restore") << "HRestoreConfig";
    }

    void profileQuestionOutlivesItsDevice()
    {
        QFETCH(QString, question);
        QCoreApplication::setApplicationName(KAppCommon::instance()->getAppName());
        const QString root = ProgramFolders::profileRoot();
        QDir(root).removeRecursively();
        // The mouse was used before: it has profiles of its own, listed at the places the keyboard's are.
        QFile mouseFactory(":/common/Abberly/AbberlyDefaultConfig.json");
        QVERIFY(mouseFactory.open(QIODevice::ReadOnly));
        const QByteArray mouseProfile = mouseFactory.readAll();
        const QString mouseFolder = root + "/ABBERLY";
        const QStringList mouseProfiles{"Default configuration", "Mouse A", "Mouse B"};
        for (const QString& name : mouseProfiles)
            QVERIFY(writeFileBytes(mouseFolder + "/" + name + ".json", mouseProfile));

        SimBusFixture bus;
        useSimulatedModels({DeviceIds::kKeyboardWired, DeviceIds::kAbberly});
        EmulatedKeyboard keyboard(DeviceIds::kKeyboardWired);
        EmulatedRegisterMouse mouse(DeviceIds::kAbberly);
        QVERIFY(keyboard.plugFresh(bus.bus()));
        QVERIFY2(start(), qPrintable("the program did not open the keyboard" + logTail()));
        const QString keyboardFolder = QFileInfo(profilePath()).absolutePath();
        for (const char* name : {"Gaming", "Work"})
            QVERIFY(QFile::copy(profilePath(), keyboardFolder + "/" + name + ".json"));

        showPage(1, "page1");
        QQuickItem* card = nullptr;
        QTRY_VERIFY_WITH_TIMEOUT((card = findItem(m_program.window(), "card_Work")) != nullptr, TestWait::kBoundMs);
        waitForLayout(m_program.window());
        const QMap<QString, QString> buttons{
            {"HDeleteConfig", "deleteBtn"}, {"HEditConfig", "editBtn"}, {"HRestoreConfig", "restoreBtn"}};
        click(findItem(card, buttons.value(question)));
        QObject* dialog = nullptr;
        QTRY_VERIFY_WITH_TIMEOUT((dialog = findOfType(m_program.window(), question))
                                     && dialog->property("visible").toBool(),
                                 TestWait::kBoundMs);

        // Meanwhile: the mouse is plugged, the keyboard goes, and the mouse is opened in its place.
        mouseTakesTheKeyboardsPlace(bus, keyboard, mouse);
        if (QTest::currentTestFailed())
            return;
        QTRY_VERIFY_WITH_TIMEOUT(findItem(m_program.window(), "card_Mouse B") != nullptr, TestWait::kBoundMs);
        QVERIFY2(dialog->property("visible").toBool(), "the question closed by itself");

        TipRecorder tips;
        QQuickItem* content = dialog->property("contentItem").value<QQuickItem*>();
        if (question == "HEditConfig") {
            click(findItem(content, "nameField"));
            QTest::keyClick(m_program.window(), Qt::Key_A, Qt::ControlModifier);
            for (const char c : QByteArray("Renamed"))
                QTest::keyClick(m_program.window(), c);
        }
        click(findItem(content, "ok"));
        QTRY_VERIFY(!dialog->property("visible").toBool());
        waitIdle();

        // Nothing of the mouse's changed, and the keyboard's profile is where it was.
        QStringList mouseFiles = QDir(mouseFolder).entryList({"*.json"}, QDir::Files, QDir::Name);
        QStringList wanted;
        for (const QString& name : mouseProfiles)
            wanted << name + ".json";
        QCOMPARE(mouseFiles, wanted);
        for (const char* name : {"Gaming", "Work"})
            QVERIFY2(QFile::exists(keyboardFolder + "/" + name + ".json"), name);
        QVERIFY(!QFile::exists(keyboardFolder + "/Renamed.json"));
        QVERIFY(findItem(m_program.window(), "card_Mouse B"));
        QVERIFY2(tips.waitFor("The device changed while the question was open: the profile was left as it was"),
                 qPrintable(tips.shown().join(" | ")));
        QVERIFY2(!tips.shown().contains("Factory settings restored successfully"), qPrintable(tips.shown().join(" | ")));
        VERIFY_QUIT();
        mouse.unplug();
    }

    // The "which to keep" question about the keyboard's profile is answered after the keyboard went and the mouse
    // plugged beside it took its place (agreeing with its own profile, so nothing asked about it): the answer
    // changes neither device's profile nor the mouse, and a tip says why. "Not Retained" once put the keyboard's
    // profile on the mouse; "Retain" tried to keep the mouse's settings in the keyboard's profile and failed with
    // a tip that did not say why.
    void keepQuestionOutlivesItsDevice_data()
    {
        QTest::addColumn<QString>("answer");
        QTest::newRow("retain") << "retain";
        QTest::newRow("not retained") << "notRetained";
    }

    void keepQuestionOutlivesItsDevice()
    {
        QFETCH(QString, answer);
        SimBusFixture bus;
        useSimulatedModels({DeviceIds::kKeyboardWired, DeviceIds::kAbberly});
        EmulatedKeyboard keyboard(DeviceIds::kKeyboardWired);
        EmulatedRegisterMouse mouse(DeviceIds::kAbberly);
        QString mouseProfile;
        openKeyboardAfterTheMouse(bus, keyboard, mouse, &mouseProfile);
        if (QTest::currentTestFailed())
            return;
        const QByteArray mouseBefore = readFileBytes(mouseProfile);
        const QString keyboardProfile = profilePath();
        const QByteArray keyboardBefore = readFileBytes(keyboardProfile);
        // The keyboard has drifted from its profile: the compare asks.
        keyboard.emulator()->setKeyFunctionAt(0, SimQuenbyKeyboard::defaultKeyFunctionAt(1));
        profiles()->contrastMouseData(keyboardProfile);
        QObject* question = nullptr;
        QTRY_VERIFY_WITH_TIMEOUT((question = findOfType(m_program.window(), "FSelectMouseConfig_new"))
                                     && question->property("visible").toBool(),
                                 TestWait::kBoundMs);
        waitIdle();

        QVariantMap factory;
        mouseTakesTheKeyboardsPlace(bus, keyboard, mouse, &factory);
        if (QTest::currentTestFailed())
            return;
        QVERIFY2(question->property("visible").toBool(), "the question closed by itself");

        TipRecorder tips;
        clickItem(m_program.window(), findItem(question->property("contentItem").value<QQuickItem*>(), answer));
        QTRY_VERIFY(!question->property("visible").toBool());
        waitIdle();
        QCOMPARE(readFileBytes(keyboardProfile), keyboardBefore);
        QCOMPARE(readFileBytes(mouseProfile), mouseBefore);
        QCOMPARE(mouse.decoded(), factory);
        QVERIFY2(tips.waitFor("The device changed while the question was open: the profile was left as it was"),
                 qPrintable(tips.shown().join(" | ")));
        VERIFY_QUIT();
        mouse.unplug();
    }

    // The support page's "Restore factory settings" question is about the keyboard shown when it was asked. The
    // keyboard goes while it is open, and either no device is left or the mouse plugged beside it takes its
    // place: "OK" then resets nothing and makes no profile, and the tip says why. The question once reset the
    // mouse nobody had asked about, or, with no device, failed with a tip that did not say why.
    void factoryResetQuestionOutlivesItsDevice_data()
    {
        QTest::addColumn<bool>("mouseTakesItsPlace");
        QTest::addColumn<QString>("tip");
        QTest::newRow("another device") << true
                                        << "The device changed while the question was open: the profile was left as it was";
        QTest::newRow("no device") << false << "The device is not connected";
    }

    void factoryResetQuestionOutlivesItsDevice()
    {
        QFETCH(bool, mouseTakesItsPlace);
        QFETCH(QString, tip);
        const QString root = ProgramFolders::profileRoot();
        SimBusFixture bus;
        useSimulatedModels({DeviceIds::kKeyboardWired, DeviceIds::kAbberly});
        EmulatedKeyboard keyboard(DeviceIds::kKeyboardWired);
        EmulatedRegisterMouse mouse(DeviceIds::kAbberly);
        QString mouseProfile;
        openKeyboardAfterTheMouse(bus, keyboard, mouse, &mouseProfile);
        if (QTest::currentTestFailed())
            return;
        const QString keyboardProfile = profilePath();
        showPage(8, "page8");
        click(itemIn("page8", "restoreFactory"));
        QObject* question = nullptr;
        QTRY_VERIFY_WITH_TIMEOUT((question = findOfType(m_program.window(), "HRestoreSetting_new"))
                                     && question->property("visible").toBool(),
                                 TestWait::kBoundMs);
        const QStringList profilesBefore = QDir(root).entryList(QDir::AllEntries | QDir::NoDotAndDotDot);
        const QByteArray keyboardBefore = readFileBytes(keyboardProfile);
        const QByteArray mouseBefore = readFileBytes(mouseProfile);

        // Meanwhile the keyboard goes, and the mouse may be opened in its place.
        QVariantMap mouseFactory;
        if (mouseTakesItsPlace) {
            mouseTakesTheKeyboardsPlace(bus, keyboard, mouse, &mouseFactory);
        } else {
            keyboard.unplug();
            QTRY_VERIFY_WITH_TIMEOUT(!KDeviceController::instance()->online(), TestWait::kBoundMs);
            waitIdle();
        }
        if (QTest::currentTestFailed())
            return;
        QVERIFY2(question->property("visible").toBool(), "the question closed by itself");

        TipRecorder tips;
        click(findItem(question->property("contentItem").value<QQuickItem*>(), "ok"));
        QTRY_VERIFY(!question->property("visible").toBool());
        waitIdle();
        QVERIFY2(tips.waitFor(tip), qPrintable(tips.shown().join(" | ")));
        QVERIFY2(!tips.shown().contains("Factory settings restored successfully"), qPrintable(tips.shown().join(" | ")));
        QCOMPARE(QDir(root).entryList(QDir::AllEntries | QDir::NoDotAndDotDot), profilesBefore);
        QCOMPARE(readFileBytes(keyboardProfile), keyboardBefore);
        QCOMPARE(readFileBytes(mouseProfile), mouseBefore);
        if (mouseTakesItsPlace)
            QCOMPARE(mouse.decoded(), mouseFactory);
        VERIFY_QUIT();
        mouse.unplug();
    }
};

QTEST_MAIN(TestWindowRoundTrip)
#include "tst_windowroundtrip.moc"
