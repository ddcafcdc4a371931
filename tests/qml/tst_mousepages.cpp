#include "app/KAppManager.h"
#include "app/UIManager.h"
#include "common/ProgramFolders.h"
#include "common/DeviceIds.h"
#include "devices/SimulatedModels.h"
#include "models/device/FOledModel.h"
#include "platform/sys/PlatformTime.h"
#include "sim/mouse/register/SimRegisterMouse.h"
#include "sim/mouse/twopage/SimTwoPageMouse.h"

#include "LogCapture.h"
#include "SimBusFixture.h"
#include "TipRecorder.h"
#include "WindowTestSupport.h"
#include "TestWait.h"

#include <QJsonArray>
#include <QJsonObject>
#include <QPointer>
#include <QQmlApplicationEngine>
#include <QQmlContext>
#include <QQuickItem>
#include <QQuickWindow>
#include <QScopeGuard>
#include <QStandardPaths>
#include <QtTest>

#include <functional>
#include <memory>

using namespace WindowTestSupport;

// The mouse pages in the real window on simulated mice of each family built: a register mouse with a screen
// (Abberly) and a two-page mouse (Ulverd), plugged together so that the device picker chooses between them.
// The emulators decode what they receive, so the tests check what reached the mouse.
class TestMousePages : public QObject
{
    Q_OBJECT

private:
    std::unique_ptr<SimBusFixture> m_bus;
    std::unique_ptr<SimRegisterMouse> m_register;
    std::unique_ptr<SimTwoPageMouse> m_twoPage;
    std::unique_ptr<LogCapture> m_log;
    QQuickWindow* m_window = nullptr;

    QQuickItem* item(const QString& name) const { return findItem(m_window, name); }
    QQuickItem* itemIn(const QString& page, const QString& name) const
    {
        return findItem(findItem(m_window, page), name);
    }
    bool idle() const { return !isShown(m_window, "HLoadDialog_new"); }
    void showPage(const QString& name, int number)
    {
        QVERIFY(QMetaObject::invokeMethod(m_window, "updatewindow", Q_ARG(QVariant, number)));
        WAIT_VERIFY(item(name)->isVisible());
    }
    // Chooses a plugged mouse in the device picker, opened with "Switch devices" unless it is open already, and
    // waits for its first reading.
    void choose(quint16 pid, const QString& name)
    {
        // The picker is made the first time it is asked for.
        if (!isShown(m_window, "HSelectEquipment")) {
            QQuickItem* change = item("changeEquipment");
            QVERIFY2(change->isVisible(), "no \"Switch devices\" with two devices connected");
            clickItem(m_window, change);
        }
        WAIT_VERIFY(isShown(m_window, "HSelectEquipment"));
        QObject* picker = findObject(m_window, "selectEquipment");
        QQuickItem* entry = nullptr;
        WAIT_VERIFY((entry = item("equipment_" + QString::number(pid))) != nullptr);
        clickItem(m_window, entry);
        WAIT_VERIFY(!picker->property("visible").toBool());
        QObject* image = contextObject("g_image");
        WAIT_COMPARE(image->property("deviceName").toString().toUpper(), name);
        WAIT_VERIFY(idle());
        WAIT_VERIFY(contextObject("g_dpiModel")->property("number").toInt() > 0);
        // The window's switch ends once the mouse's page shows.
        WAIT_COMPARE(m_window->property("mSwitchingTo").toInt(), 0);
        // The other mouse stays within reach.
        WAIT_VERIFY(item("changeEquipment")->isVisible());
    }
    // Presses a slider at a fraction of its width and lets go there, as a user who clicks on its groove.
    void releaseSliderAt(QQuickItem* slider, qreal fraction)
    {
        QVERIFY(slider && slider->isVisible());
        waitForLayout(m_window);
        // Within the item at its ends (its own padding lies before the groove's ends).
        const qreal x = qBound(qreal(1), slider->width() * fraction, slider->width() - 1);
        const QPoint at = slider->mapToScene(QPointF(x, slider->height() / 2)).toPoint();
        QTest::mousePress(m_window, Qt::LeftButton, Qt::NoModifier, at);
        QTest::mouseRelease(m_window, Qt::LeftButton, Qt::NoModifier, at);
    }
    int visibleDpiRows() const
    {
        int shown = 0;
        for (int row = 1; row <= 7; ++row) {
            QQuickItem* r = itemIn("page2", "dpiRow" + QString::number(row));
            if (r && r->isVisible())
                ++shown;
        }
        return shown;
    }

private slots:
    void initTestCase()
    {
        QStandardPaths::setTestModeEnabled(true);
        m_bus = std::make_unique<SimBusFixture>();
        m_register = std::make_unique<SimRegisterMouse>(DeviceIds::kAbberly);
        m_twoPage = std::make_unique<SimTwoPageMouse>(DeviceIds::kUlverd);
        QVERIFY(m_register->plug(m_bus->bus()));
        QVERIFY(m_twoPage->plug(m_bus->bus()));
        useSimulatedModels({DeviceIds::kAbberly, DeviceIds::kUlverd});
        m_log = std::make_unique<LogCapture>();
        m_window = startMainWindow();
        QVERIFY(m_window);
        // Two mice: the picker asks which one to set.
        choose(DeviceIds::kAbberly, "ABBERLY");
        WAIT_COMPARE(m_window->property("mShownPage").toInt(), 2);
    }

    void cleanupTestCase()
    {
        m_window = nullptr;
        const QStringList faults = m_log ? stopProgram(*m_log) : QStringList();
        m_log.reset();
        m_register.reset();
        m_twoPage.reset();
        m_bus.reset();
        QVERIFY2(faults.isEmpty(), qPrintable(faults.join('\n')));
    }

    void cleanup() { QVERIFY2(qmlFaults(*m_log).isEmpty(), qPrintable(qmlFaults(*m_log).join('\n'))); }

    // A page reached at once (as a downloaded profile or the user label's profile menu reach the profile page) while
    // the navigation bar's click on it still reads its document, then let go before that reading ended: asked for
    // again, it is the only page of its name. The reading, once done, made a second page that nobody held, alive
    // under the page area for good (and a test looking for the page by its name found that one, never shown).
    void pageReachedWhileItsDocumentIsReadIsMadeOnce()
    {
        const auto call = [this](const char* function, int n) {
            QVERIFY(QMetaObject::invokeMethod(m_window, function, Q_ARG(QVariant, n)));
        };
        const auto making = [this] {
            QVariant answer;
            QMetaObject::invokeMethod(m_window, "makingSoon", Q_RETURN_ARG(QVariant, answer));
            return answer.toBool();
        };
        QQuickItem* area = item("pageArea");
        QVERIFY(area);
        // The support page made and let go: its document is read again when it is next asked for.
        showPage("page8", 8);
        showPage("page2", 2);
        call("releaseHiddenPages", -1);
        WAIT_VERIFY(findItems(area, "page8").isEmpty());

        // A few turns after the click (the page shown goes first, after the frame that follows the click), the
        // page is being made, its document read off the window's thread. On a loaded machine the read and the
        // making can both end between two looks: the page is then let go and asked for again, until a look finds
        // it still being made.
        bool caught = false;
        for (int attempt = 0; attempt < 20 && !caught; ++attempt) {
            call("updatewindow", 8);
            for (int turn = 0; turn < 500 && !making() && findItems(area, "page8").isEmpty(); ++turn)
                QTest::qWait(1);
            caught = making();
            if (!caught) {
                call("updatewindow", 2);
                call("releaseHiddenPages", -1);
                WAIT_VERIFY(!making() && findItems(area, "page8").isEmpty());
            }
        }
        QVERIFY2(caught, "no click found the page still being made");
        QVariant made;
        QVERIFY(QMetaObject::invokeMethod(m_window, "page", Q_RETURN_ARG(QVariant, made), Q_ARG(QVariant, 8)));
        call("updatewindow", 2);
        call("releaseHiddenPages", -1);
        WAIT_VERIFY(!making() && findItems(area, "page8").isEmpty());

        call("updatewindow", 8);
        WAIT_VERIFY(!making() && findItems(area, "page8").size() >= 1 && findItems(area, "page8").last()->isVisible());
        QTest::qWait(200);
        QCOMPARE(findItems(area, "page8").size(), 1);
        QVERIFY(findItems(area, "page8").first()->isVisible());
    }

    // The DPI page shows as many stage rows as the mouse has; choosing a row makes its stage current on the
    // mouse, and a typed value is snapped by the model and written.
    void dpiRows()
    {
        showPage("page2", 2);
        QObject* dpi = contextObject("g_dpiModel");
        const int number = dpi->property("number").toInt();
        QVERIFY(number > 0 && number < 7);
        QCOMPARE(visibleDpiRows(), number);

        QQuickItem* row = itemIn("page2", "dpiRow2");
        clickItem(m_window, findItem(row, "select"));
        WAIT_COMPARE(dpi->property("currentIndex").toInt(), 1);
        WAIT_COMPARE(m_register->dpiIndex(), 1);

        QQuickItem* field = findItem(itemIn("page2", "dpiRow1"), "field");
        QVERIFY(QMetaObject::invokeMethod(field, "inputValue", Q_ARG(QVariant, 1234)));
        WAIT_VERIFY(idle());
        const int written = dpi->property("values").value<QVector<int>>().value(0);
        QVERIFY(written != 0);
        WAIT_COMPARE(m_register->dpiStages().value(0), written);
        QCOMPARE(field->property("mValue").toInt(), written);
        WAIT_VERIFY(item("cpiTip")->isVisible());
        QCOMPARE(item("cpiTipText")->property("text").toString(), "Set dpi to " + QString::number(written));
    }

    // A mouse whose layout lists the values it takes: a stage's slider, which moves in the range's steps, writes
    // the listed value nearest to where it was let go (not a step between two listed values, which such a mouse
    // refuses), and the row and the tip show that value.
    void dpiSliderTakesAListedValue()
    {
        showPage("page2", 2);
        QObject* dpi = contextObject("g_dpiModel");
        const QVector<int> listed{200, 400, 800, 1600, 3200, 5000};
        QJsonArray values;
        for (int value : listed)
            values << value;
        const QJsonObject layout{{"dpi", QJsonObject{{"number", 5}, {"minValue", 200}, {"maxValue", 5000},
                                                     {"stepValue", 100}, {"type", 0}, {"optionalValue", values}}}};
        QVERIFY(QMetaObject::invokeMethod(dpi, "slot_uiModelChange", Q_ARG(QJsonObject, layout)));

        QQuickItem* row = itemIn("page2", "dpiRow1");
        const int before = m_register->dpiStages().value(0);
        QVERIFY(!listed.contains(before));
        TipRecorder tips;
        // Near the middle: a step of the range between two listed values.
        releaseSliderAt(findItem(row, "slider"), 0.45);
        WAIT_VERIFY(idle());
        WAIT_VERIFY(m_register->dpiStages().value(0) != before);
        const int written = m_register->dpiStages().value(0);
        QVERIFY2(listed.contains(written), qPrintable(QString::number(written)));
        QCOMPARE(dpi->property("values").value<QVector<int>>().value(0), written);
        QCOMPARE(findItem(row, "field")->property("mValue").toInt(), written);
        QCOMPARE(item("cpiTipText")->property("text").toString(), "Set dpi to " + QString::number(written));
        QVERIFY2(tips.shown().filter("failed").isEmpty(), qPrintable(tips.shown().join(" | ")));

        // The mouse's own layout again.
        QVERIFY(QMetaObject::invokeMethod(dpi, "deviceDataChange"));
        WAIT_COMPARE(dpi->property("type").toInt(), 1);
    }

    // A click on a mouse button opens the key-setting dialog over the mask; closing it frees the window.
    void buttonDialog()
    {
        showPage("page2", 2);
        QQuickItem* panel = itemIn("page2", "msDevicePanel");
        QQuickItem* button = nullptr;
        WAIT_VERIFY((button = findItem(panel, "key0")) != nullptr);
        clickItem(m_window, button);
        QObject* dialog = findObject(item("page2"), "mouseKeySettingDialog");
        WAIT_VERIFY(dialog->property("visible").toBool());
        QCOMPARE(panel->property("mCurrentKey").toInt(), 0);
        QVERIFY(QMetaObject::invokeMethod(item("page2"), "closeDialog"));
        WAIT_VERIFY(!dialog->property("visible").toBool());
        QCOMPARE(panel->property("mCurrentKey").toInt(), -1);
    }

    // Each report-rate button writes its rate to the mouse.
    void reportRate_data()
    {
        QTest::addColumn<int>("index");
        for (int i = 0; i < 4; ++i)
            QTest::newRow(qPrintable(QString::number(i))) << i;
    }

    void reportRate()
    {
        QFETCH(int, index);
        showPage("pageParameter", 3);
        clickItem(m_window, itemIn("pageParameter", "report" + QString::number(index)));
        QObject* report = contextObject("g_reportModel");
        WAIT_COMPARE(report->property("currentReport").toInt(), index);
        WAIT_VERIFY(idle());
        QVERIFY(itemIn("pageParameter", "report" + QString::number(index))->property("mIsSelect").toBool());
        QCOMPARE(m_register->reportRateChoice(), index);
    }

    // A desktop without the system mouse settings (as every test run is): the page says so in their place and
    // offers no control that would change nothing.
    void systemSettingsNotOffered()
    {
        showPage("pageParameter", 3);
        QObject* system = contextObject("g_sysparameter");
        QVERIFY(!system->property("MouseSpeedOffered").toBool());
        QVERIFY(!system->property("WheelScrollLineOffered").toBool());
        for (const char* note : {"pointerSpeedUnavailable", "wheelLinesUnavailable"}) {
            QQuickItem* shown = itemIn("pageParameter", note);
            QVERIFY2(shown && shown->isVisible(), note);
            QVERIFY(!shown->property("mTextName").toString().contains("Windows"));
        }
        for (const char* control : {"pointerSpeed", "scrollLines", "scrollByLines", "scrollByPages"})
            QVERIFY2(!itemIn("pageParameter", control)->isVisible(), control);
    }

    // The lighting page writes the chosen effect to the mouse; a wired mouse has no power-saving row.
    void lighting()
    {
        showPage("pageLight", 5);
        QVERIFY(!itemIn("pageLight", "powerSaving")->isVisible());
        QObject* logo = contextObject("g_lightModel")->property("logo").value<QObject*>();
        QVERIFY(logo);
        const int modes = logo->property("text").value<QVector<QString>>().size();
        QVERIFY(modes >= 2);
        const int target = logo->property("model").toInt() == 1 ? 2 : 1;
        clickItem(m_window, itemIn("pageLight", "lightMode" + QString::number(target)));
        WAIT_COMPARE(logo->property("model").toInt(), target);
        WAIT_VERIFY(idle());
        QCOMPARE(m_register->lightMode(), target);
    }

    // A quick setting chosen in its box reaches the mouse, which switches its light, screen and power saving
    // as the setting says, and the page follows. The box once stored the choice before writing it, so the write
    // found nothing to change and the mouse was never told.
    void quickSettingReachesTheMouse()
    {
        showPage("pageLight", 5);
        QObject* logo = contextObject("g_lightModel")->property("logo").value<QObject*>();
        QCOMPARE(logo->property("shortCutStrList").toStringList().value(1), QString("Power saving mode"));
        QQuickItem* box = itemIn("pageLight", "shortCut");
        QVERIFY(box && box->isVisible());
        clickItem(m_window, box);
        QObject* list = box->property("popup").value<QObject*>();
        WAIT_VERIFY(list->property("opened").toBool());
        std::function<QQuickItem*(QQuickItem*)> entryIn = [&entryIn](QQuickItem* parent) -> QQuickItem* {
            for (QQuickItem* child : parent->childItems()) {
                if (child->isVisible() && child->property("text").toString() == QLatin1String("Power saving mode"))
                    return child;
                if (QQuickItem* found = entryIn(child))
                    return found;
            }
            return nullptr;
        };
        QQuickItem* view = list->property("contentItem").value<QQuickItem*>();
        QQuickItem* entry = nullptr;
        WAIT_VERIFY((entry = entryIn(view)) != nullptr);
        clickItem(m_window, entry);
        WAIT_VERIFY(!list->property("visible").toBool());
        WAIT_VERIFY(idle());
        WAIT_COMPARE(m_register->powerSaving(), true);
        QCOMPARE(m_register->oledIntensity(), 80);
        QCOMPARE(m_register->lightBrightness(), 8 - 1);
        QCOMPARE(logo->property("shortCutModel").toInt(), 1);
        QCOMPARE(logo->property("brightness").toInt(), 8);
        QCOMPARE(box->property("currentIndex").toInt(), 1);
        QCOMPARE(contextObject("f_battreyModel")->property("power").toBool(), true);
    }

    // The logo colour typed into R, G and B goes to the mouse with "Send", also after a preset was picked first
    // (the new colour then stopped following the fields, and "Send" sent the preset while the fields showed
    // the typed colour).
    void typedColourAfterAPresetReachesTheMouse()
    {
        showPage("pageLight", 5);
        QQuickItem* presets = itemIn("pageLight", "presets");
        QVERIFY(presets && presets->isVisible());
        std::function<QQuickItem*(QQuickItem*)> swatchIn = [&swatchIn](QQuickItem* parent) -> QQuickItem* {
            for (QQuickItem* child : parent->childItems()) {
                if (child->inherits("QQuickMouseArea") && child->isVisible())
                    return child;
                if (QQuickItem* found = swatchIn(child))
                    return found;
            }
            return nullptr;
        };
        QQuickItem* swatch = swatchIn(presets);
        QVERIFY(swatch);
        clickItem(m_window, swatch);
        const QList<QPair<QString, int>> typed{{"red", 10}, {"green", 20}, {"blue", 30}};
        for (const auto& field : typed) {
            QQuickItem* input = itemIn("pageLight", field.first);
            clickItem(m_window, input);
            WAIT_VERIFY(input->hasActiveFocus());
            QTest::keyClick(m_window, Qt::Key_A, Qt::ControlModifier);
            for (const QChar c : QString::number(field.second))
                QTest::keyClick(m_window, c.toLatin1());
            QTest::keyClick(m_window, Qt::Key_Return);
        }
        clickItem(m_window, itemIn("pageLight", "sendColor"));
        WAIT_VERIFY(idle());
        WAIT_VERIFY(m_register->zoneColour(0).r == 10 && m_register->zoneColour(0).g == 20
                    && m_register->zoneColour(0).b == 30);
        QObject* logo = contextObject("g_lightModel")->property("logo").value<QObject*>();
        QCOMPARE(QColor(logo->property("color").toString()), QColor(10, 20, 30));
    }

    // A colour field emptied before "Send" is refused with the tip the keyboard's colour panel gives, and nothing
    // reaches the mouse (the empty field once went out as 0).
    void emptiedColourFieldIsRefused_data()
    {
        QTest::addColumn<QString>("field");
        QTest::newRow("red") << "red";
        QTest::newRow("blue") << "blue";
    }
    void emptiedColourFieldIsRefused()
    {
        QFETCH(QString, field);
        showPage("pageLight", 5);
        QQuickItem* page = item("pageLight");
        QVERIFY(QMetaObject::invokeMethod(page, "selectedColor", Q_ARG(QVariant, "405060")));
        WAIT_VERIFY(idle());
        WAIT_VERIFY(m_register->zoneColour(0).r == 0x40 && m_register->zoneColour(0).b == 0x60);

        QQuickItem* input = itemIn("pageLight", field);
        clickItem(m_window, input);
        WAIT_VERIFY(input->hasActiveFocus());
        QTest::keyClick(m_window, Qt::Key_A, Qt::ControlModifier);
        QTest::keyClick(m_window, Qt::Key_Delete);
        QCOMPARE(input->property("text").toString(), QString());
        m_register->clearCommands();
        clickItem(m_window, itemIn("pageLight", "sendColor"));
        QQuickItem* tip = item("suspension");
        WAIT_VERIFY(tip->isVisible() && tip->property("mText").toString().contains("0 to 255"));
        WAIT_VERIFY(idle());
        QVERIFY(input->hasActiveFocus());
        QCOMPARE(m_register->commands().size(), 0);
        QVERIFY(m_register->zoneColour(0).r == 0x40 && m_register->zoneColour(0).g == 0x50
                && m_register->zoneColour(0).b == 0x60);
        // A value typed again is sent.
        for (const QChar c : QString("7"))
            QTest::keyClick(m_window, c.toLatin1());
        clickItem(m_window, itemIn("pageLight", "sendColor"));
        WAIT_VERIFY(idle());
        WAIT_VERIFY((field == "red" ? m_register->zoneColour(0).r : m_register->zoneColour(0).b) == 7);
    }

    // The picture of the lighting page shows the light as the mouse shows it: the logo lit in the colour chosen
    // while an effect lights it, nothing lit when the light is off or black (it once showed the same cyan glow
    // whatever was chosen). Read from the window's pixels at the logo.
    void lightingPictureShowsTheLight_data()
    {
        QTest::addColumn<int>("effect");
        QTest::addColumn<QString>("colour");
        QTest::addColumn<QColor>("seen"); // invalid: unlit
        QTest::newRow("always on, red") << 1 << "ff0000" << QColor(Qt::red);
        QTest::newRow("always on, blue") << 1 << "0000ff" << QColor(Qt::blue);
        QTest::newRow("always on, black") << 1 << "000000" << QColor();
        QTest::newRow("off, red") << 0 << "ff0000" << QColor();
    }
    void lightingPictureShowsTheLight()
    {
        QFETCH(int, effect);
        QFETCH(QString, colour);
        QFETCH(QColor, seen);
        showPage("pageLight", 5);
        QObject* logo = contextObject("g_lightModel")->property("logo").value<QObject*>();
        QCOMPARE(logo->property("modelStrList").toStringList().value(0), QString("Lights off"));
        QVERIFY(QMetaObject::invokeMethod(item("pageLight"), "selectedColor", Q_ARG(QVariant, colour)));
        WAIT_COMPARE(QColor(logo->property("color").toString()), QColor("#" + colour));
        WAIT_VERIFY(idle());
        if (logo->property("model").toInt() != effect)
            clickItem(m_window, itemIn("pageLight", "lightMode" + QString::number(effect)));
        WAIT_COMPARE(logo->property("model").toInt(), effect);
        WAIT_VERIFY(idle());
        waitForLayout(m_window);

        // The logo's place in the window: the light's centre, or where the picture draws the logo.
        QQuickItem* light = itemIn("pageLight", "logoLight");
        QVERIFY(light);
        const QPoint at = light->mapToScene(QPointF(0, 0)).toPoint();
        QQuickItem* picture = itemIn("pageLight", "zonePicture");
        QVERIFY(picture->mapRectToScene(QRectF(0, 0, picture->width(), picture->height())).contains(at));
        const QColor pixel = m_window->grabWindow().pixelColor(at * m_window->devicePixelRatio());
        const QString what = QStringLiteral("the logo drawn %1").arg(pixel.name());
        if (!seen.isValid()) {
            QVERIFY2(!light->isVisible(), qPrintable(what));
            QVERIFY2(qMax(pixel.red(), qMax(pixel.green(), pixel.blue())) < 90, qPrintable(what + ", lit"));
            return;
        }
        QVERIFY2(light->isVisible(), qPrintable(what));
        // The channel of the colour chosen stands well above the others.
        const int mine = seen == QColor(Qt::red) ? pixel.red() : pixel.blue();
        const int others = seen == QColor(Qt::red) ? qMax(pixel.green(), pixel.blue()) : qMax(pixel.red(), pixel.green());
        QVERIFY2(mine > 110 && mine - others > 60, qPrintable(what + ", not in " + seen.name()));
    }

    // The OLED page the user left is let go unless it holds a drawing (or other work of the user's) that no model
    // keeps; made again it shows a fresh editor, as before. With a stroke drawn it stays, stroke and all.
    void oledPageGoesUnlessItHoldsADrawing_data()
    {
        QTest::addColumn<bool>("drawn");
        QTest::newRow("nothing drawn: released") << false;
        QTest::newRow("a stroke drawn: kept") << true;
    }
    void oledPageGoesUnlessItHoldsADrawing()
    {
        QFETCH(bool, drawn);
        QVERIFY(contextObject("g_image")->property("hasOLED").toBool());
        showPage("page4", 4);
        QQuickItem* editor = itemIn("page4", "paintView");
        QVERIFY(editor);
        if (drawn) {
            clickItem(m_window, itemIn("page4", "brushTool"));
            waitForLayout(m_window);
            const QPoint from = editor->mapToScene(QPointF(editor->width() / 4, editor->height() / 2)).toPoint();
            const QPoint to = editor->mapToScene(QPointF(editor->width() * 3 / 4, editor->height() / 2)).toPoint();
            QTest::mousePress(m_window, Qt::LeftButton, Qt::NoModifier, from);
            QTest::mouseMove(m_window, (from + to) / 2);
            QTest::mouseMove(m_window, to);
            QTest::mouseRelease(m_window, Qt::LeftButton, Qt::NoModifier, to);
            // Back to the text tool: what keeps the page is the stroke alone.
            clickItem(m_window, itemIn("page4", "textTool"));
        }
        bool holds = false;
        QVERIFY(QMetaObject::invokeMethod(editor, "holdsDrawing", Q_RETURN_ARG(bool, holds)));
        QCOMPARE(holds, drawn);
        const QPointer<QQuickItem> left = item("page4");

        showPage("page2", 2);
        QVERIFY(QMetaObject::invokeMethod(m_window, "releaseHiddenPages", Q_ARG(QVariant, -1)));
        QCOMPARE(m_window->property("mPages").toList().value(4).value<QObject*>() != nullptr, drawn);
        if (!drawn)
            WAIT_VERIFY(left.isNull());

        showPage("page4", 4);
        QCOMPARE(item("page4") == left.data(), drawn);
        editor = itemIn("page4", "paintView");
        QVERIFY(QMetaObject::invokeMethod(editor, "holdsDrawing", Q_RETURN_ARG(bool, holds)));
        QCOMPARE(holds, drawn);
        QCOMPARE(itemIn("page4", "oledText")->property("text").toString(), QString("Veldt"));
        QCOMPARE(editor->property("fillColor").value<QColor>(), QColor(Qt::black));
        QVERIFY(itemIn("page4", "textTool")->property("mIsSelected").toBool());
        if (drawn) {
            clickItem(m_window, itemIn("page4", "undo"));
            QVERIFY(QMetaObject::invokeMethod(editor, "holdsDrawing", Q_RETURN_ARG(bool, holds)));
            QVERIFY(!holds);
        }
    }

    // The OLED page's file dialogs are made when the user first asks for one: the picture tool and the save
    // button open theirs, and a page with a dialog open stays.
    void oledFileDialogsOpenWhenAsked_data()
    {
        QTest::addColumn<QString>("button");
        QTest::addColumn<QString>("dialog");
        QTest::newRow("picture tool") << "pictureTool" << "oledOpenDialog";
        QTest::newRow("save to a file") << "saveFile" << "oledSaveDialog";
    }
    void oledFileDialogsOpenWhenAsked()
    {
        QFETCH(QString, button);
        QFETCH(QString, dialog);
        showPage("page4", 4);
        clickItem(m_window, itemIn("page4", button));
        QObject* shown = nullptr;
        WAIT_VERIFY((shown = findObject(item("page4"), dialog)) && shown->property("visible").toBool());
        // The dialog is closed before anything is checked: left open, it would hold every test after this one.
        QVariant work;
        const bool asked = QMetaObject::invokeMethod(item("page4"), "holdsWork", Q_RETURN_ARG(QVariant, work));
        QVERIFY(QMetaObject::invokeMethod(shown, "close"));
        WAIT_VERIFY(!shown->property("visible").toBool());
        QVERIFY(asked);
        QVERIFY2(work.toBool(), "the page with a file dialog open holds no work");
        clickItem(m_window, itemIn("page4", "textTool"));
        QVERIFY(QMetaObject::invokeMethod(item("page4"), "holdsWork", Q_RETURN_ARG(QVariant, work)));
        QVERIFY(!work.toBool());
    }

    // "Save changes" of the OLED page uploads the drawn picture and switches the screen to it; a mode button
    // switches the screen to that mode.
    void oledUpload()
    {
        QVERIFY(contextObject("g_image")->property("hasOLED").toBool());
        showPage("page4", 4);
        // The editor draws on the background the page shows behind it, as the screen will light it.
        QQuickItem* editor = itemIn("page4", "paintView");
        QCOMPARE(editor->property("fillColor").value<QColor>(), QColor(Qt::black));
        clickItem(m_window, itemIn("page4", "switchBackground"));
        WAIT_COMPARE(editor->property("fillColor").value<QColor>(), QColor(Qt::white));
        clickItem(m_window, itemIn("page4", "switchBackground"));
        WAIT_COMPARE(editor->property("fillColor").value<QColor>(), QColor(Qt::black));
        clickItem(m_window, itemIn("page4", "saveChanges"));
        WAIT_COMPARE(contextObject("f_oledModel")->property("oledMode").toInt(), 8);
        WAIT_COMPARE(m_register->pictureIndex(), 8);
        WAIT_VERIFY(idle());
        QVERIFY(!m_register->picture().isEmpty());

        clickItem(m_window, itemIn("page4", "oledMode0"));
        WAIT_COMPARE(contextObject("f_oledModel")->property("oledMode").toInt(), 0);
        WAIT_VERIFY(idle());
        QCOMPARE(m_register->pictureIndex(), 0);
    }

    // A picture chosen in the OLED page is read off the window's thread: the call returns before the largest
    // picture the editor takes is decoded, "Save changes" sends nothing meanwhile, and once the picture is shown
    // it is what "Save changes" puts on the mouse's screen.
    void oledPictureOpensOffTheWindowThread()
    {
        QVERIFY(contextObject("g_image")->property("hasOLED").toBool());
        showPage("page4", 4);
        clickItem(m_window, itemIn("page4", "oledMode0"));
        WAIT_COMPARE(contextObject("f_oledModel")->property("oledMode").toInt(), 0);
        WAIT_VERIFY(idle());
        const QByteArray before = m_register->picture();

        // White all over: the screen, lit everywhere, shows no trace of the text drawn on it in white.
        QTemporaryDir dir;
        QImage white(4096, 4096, QImage::Format_RGB32);
        white.fill(Qt::white);
        const QString file = dir.filePath(QStringLiteral("large.png"));
        QVERIFY(white.save(file));

        QQuickItem* editor = itemIn("page4", "paintView");
        QQuickItem* save = itemIn("page4", "saveChanges");
        QSignalSpy outcome(editor, SIGNAL(pictureOpened(bool)));
        QVERIFY(QMetaObject::invokeMethod(editor, "openPicture",
                                          Q_ARG(QString, QUrl::fromLocalFile(file).toString())));
        QVERIFY(editor->property("opening").toBool());
        QCOMPARE(outcome.count(), 0);
        QVERIFY(!save->isEnabled());
        clickItem(m_window, save);

        QVERIFY(outcome.count() == 1 || outcome.wait(20000));
        QCOMPARE(outcome.first().first().toBool(), true);
        WAIT_VERIFY(save->isEnabled());
        WAIT_VERIFY(idle());
        QCOMPARE(m_register->pictureIndex(), 0);
        QCOMPARE(m_register->picture(), before);

        clickItem(m_window, save);
        WAIT_COMPARE(contextObject("f_oledModel")->property("oledMode").toInt(), 8);
        WAIT_COMPARE(m_register->pictureIndex(), 8);
        WAIT_VERIFY(idle());
        const QByteArray sent = m_register->picture();
        QVERIFY(!sent.isEmpty());
        QCOMPARE(sent, QByteArray(sent.size(), sent.at(0)));
    }

    // The brightness slider's ends are the screen's: let go at its low end, the mouse takes its lowest brightness
    // instead of refusing a value below it (which a wireless mouse's silence would have turned into the question
    // whether it sleeps).
    void oledBrightnessEnds_data()
    {
        QTest::addColumn<qreal>("fraction");
        QTest::addColumn<int>("brightness");
        QTest::newRow("low end") << 0.0 << 5;
        QTest::newRow("high end") << 1.0 << 100;
    }

    void oledBrightnessEnds()
    {
        QFETCH(qreal, fraction);
        QFETCH(int, brightness);
        showPage("page4", 4);
        QObject* oled = contextObject("f_oledModel");
        // From the middle, so that either end is a change.
        QVERIFY(QMetaObject::invokeMethod(oled, "setOledLight", Q_ARG(int, 50)));
        WAIT_COMPARE(m_register->oledIntensity(), 50);
        WAIT_VERIFY(idle());

        TipRecorder tips;
        releaseSliderAt(itemIn("page4", "oledLight"), fraction);
        WAIT_COMPARE(oled->property("oledLight").toInt(), brightness);
        WAIT_VERIFY(idle());
        QCOMPARE(m_register->oledIntensity(), brightness);
        QCOMPARE(itemIn("page4", "oledLight")->property("value").toReal(), qreal(brightness));
        QVERIFY2(tips.shown().filter("failed").isEmpty(), qPrintable(tips.shown().join(" | ")));
    }

    // When the picture cannot be written where the mouse's upload reads it (here a folder lies under its name),
    // "Save changes" says so and why; nothing is sent and the screen keeps its mode.
    void oledPictureNotWritten()
    {
        QVERIFY(contextObject("g_image")->property("hasOLED").toBool());
        showPage("page4", 4);
        clickItem(m_window, itemIn("page4", "oledMode0"));
        WAIT_COMPARE(contextObject("f_oledModel")->property("oledMode").toInt(), 0);
        WAIT_VERIFY(idle());
        QFile::remove(FOledModel::pictureFilePath());
        QVERIFY(QDir().mkpath(FOledModel::pictureFilePath()));
        TipRecorder tips;
        clickItem(m_window, itemIn("page4", "saveChanges"));
        const bool told = tips.waitFor("test.bmp could not be written: Filename refers to a directory");
        QVERIFY(QDir(FOledModel::pictureFilePath()).removeRecursively());
        QVERIFY2(told, qPrintable(tips.shown().join(" | ")));
        WAIT_VERIFY(idle());
        QCOMPARE(contextObject("f_oledModel")->property("oledMode").toInt(), 0);
        QCOMPARE(m_register->pictureIndex(), 0);
    }

    // A click on a tool takes the focus from the text field, as a click on any button does: the size, locked while
    // the text is being typed, can be changed again.
    void oledToolTakesTheFocus()
    {
        QVERIFY(contextObject("g_image")->property("hasOLED").toBool());
        showPage("page4", 4);
        QQuickItem* size = itemIn("page4", "fontSize");
        clickItem(m_window, itemIn("page4", "oledText"));
        WAIT_VERIFY(!size->isEnabled());
        clickItem(m_window, itemIn("page4", "undo"));
        WAIT_VERIFY(size->isEnabled());
    }

    // The OLED editor draws the text its field holds from the first look, before anything is typed (what "Save
    // changes" would send is what the user sees); Clear empties the field with the drawing.
    void oledEditorDrawsTheFieldFromTheStart()
    {
        QVERIFY(contextObject("g_image")->property("hasOLED").toBool());
        showPage("page4", 4);
        QQuickItem* editor = itemIn("page4", "paintView");
        QQuickItem* field = itemIn("page4", "oledText");
        QVERIFY(!field->property("text").toString().isEmpty());
        QCOMPARE(editor->property("fillColor").value<QColor>(), QColor(Qt::black));
        waitForLayout(m_window);
        // The lit pixels of the editor as the window draws it: bright ink on the black screen.
        const qreal ratio = m_window->devicePixelRatio();
        const QRect area = editor->mapRectToScene(QRectF(0, 0, editor->width(), editor->height())).toAlignedRect();
        const auto lit = [&] {
            const QImage shot = m_window->grabWindow().copy(QRect(area.topLeft() * ratio, area.size() * ratio));
            int count = 0;
            for (int y = 0; y < shot.height(); ++y) {
                for (int x = 0; x < shot.width(); ++x)
                    count += shot.pixelColor(x, y).lightness() > 128 ? 1 : 0;
            }
            return count;
        };
        WAIT_VERIFY2(lit() > 0, "the editor shows nothing of the field's text");
        clickItem(m_window, itemIn("page4", "clear"));
        WAIT_COMPARE(field->property("text").toString(), QString());
        WAIT_COMPARE(lit(), 0);

        // Text typed on the empty screen, then a smaller size: it shows at once, as "Save changes" would draw it.
        clickItem(m_window, field);
        for (const char c : {'W', 'W', 'W'})
            QTest::keyClick(m_window, c);
        WAIT_COMPARE(field->property("text").toString(), QString("WWW"));
        WAIT_VERIFY(lit() > 0);
        QObject* oled = contextObject("f_oledModel");
        const int size = oled->property("fontSize").toInt();
        const int litBefore = lit();
        QVERIFY(QMetaObject::invokeMethod(item("page4"), "setFontSize", Q_ARG(QVariant, size / 2)));
        QCOMPARE(oled->property("fontSize").toInt(), size / 2);
        WAIT_VERIFY2(lit() < litBefore * 2 / 3, qPrintable(QString("%1 lit before, %2 now").arg(litBefore).arg(lit())));
        QVERIFY(QMetaObject::invokeMethod(item("page4"), "setFontSize", Q_ARG(QVariant, size)));
        WAIT_COMPARE(lit(), litBefore);
        clickItem(m_window, itemIn("page4", "clear"));
        WAIT_COMPARE(lit(), 0);
    }

    // The two-page mouse through the picker: all seven stage rows, a typed value, a report rate and a light
    // effect that reach it, and its buttons' dialog on the parameter page.
    // From the picker to the other mouse and back, both ways, as often as the user likes: the pages follow the
    // mouse chosen, and the picker marks neither mouse wireless and asks for no cable.
    void switchDevicesBothWays()
    {
        QObject* image = contextObject("g_image");
        for (const auto& target : {qMakePair(DeviceIds::kUlverd, QString("ULVERD")),
                                   qMakePair(DeviceIds::kAbberly, QString("ABBERLY")),
                                   qMakePair(DeviceIds::kUlverd, QString("ULVERD")),
                                   qMakePair(DeviceIds::kAbberly, QString("ABBERLY"))}) {
            clickItem(m_window, item("changeEquipment"));
            QObject* picker = findObject(m_window, "selectEquipment");
            WAIT_VERIFY(picker->property("visible").toBool());
            QVERIFY(!item("cableNote")->isVisible());
            WAIT_VERIFY(item("equipment_" + QString::number(target.first)) != nullptr);
            for (quint16 pid : {DeviceIds::kAbberly, DeviceIds::kUlverd})
                QCOMPARE(findItem(item("equipment_" + QString::number(pid)), "badge")->property("source").toString(),
                         QString("qrc:/common/newUI/equipment_wired.png"));
            choose(target.first, target.second);
            QCOMPARE(image->property("deviceName").toString().toUpper(), target.second);
        }
    }

    // A mouse that keeps no current stage has none to choose: its stage buttons look off, a click on one changes
    // nothing, and the pointer resting on one says why. On a mouse that keeps one they choose the stage.
    void stageChoiceOnlyWhereTheMouseKeepsOne_data()
    {
        QTest::addColumn<int>("pid");
        QTest::addColumn<QString>("name");
        QTest::addColumn<bool>("keepsOne");
        QTest::newRow("two-page mouse") << int(DeviceIds::kUlverd) << "ULVERD" << false;
        QTest::newRow("register mouse") << int(DeviceIds::kAbberly) << "ABBERLY" << true;
    }
    void stageChoiceOnlyWhereTheMouseKeepsOne()
    {
        QFETCH(int, pid);
        QFETCH(QString, name);
        QFETCH(bool, keepsOne);
        if (contextObject("g_image")->property("deviceName").toString().toUpper() != name)
            choose(quint16(pid), name);
        showPage("page2", 2);
        QObject* dpi = contextObject("g_dpiModel");
        QQuickItem* row = itemIn("page2", "dpiRow3");
        QQuickItem* select = findItem(row, "select");
        QVERIFY(select && select->isVisible());
        QCOMPARE(select->isEnabled(), keepsOne);
        const int before = dpi->property("currentIndex").toInt();
        const int target = before == 2 ? 1 : 2;
        QQuickItem* targetSelect = findItem(itemIn("page2", "dpiRow" + QString::number(target + 1)), "select");
        clickItem(m_window, targetSelect);
        WAIT_VERIFY(idle());
        if (keepsOne) {
            WAIT_COMPARE(dpi->property("currentIndex").toInt(), target);
            WAIT_COMPARE(m_register->dpiIndex(), target);
        } else {
            QTest::qWait(100);
            QCOMPARE(dpi->property("currentIndex").toInt(), before);
        }

        // The reason shows while the pointer rests on the stage button, only where it is off.
        QQuickItem* reason = findItem(findItem(row, "selectReason"), "reason");
        QVERIFY(reason);
        if (keepsOne) {
            pointerRestsOn(m_window, select);
            QTest::qWait(100);
            QVERIFY(!reason->isVisible());
        } else {
            WAIT_VERIFY(pointerRestsOn(m_window, select) && reason->isVisible());
            QVERIFY(reason->property("text").toString().contains("own button"));
        }
        QTest::mouseMove(m_window, QPoint(1, m_window->height() - 2));
        WAIT_VERIFY(!reason->isVisible());
    }

    // The profile page shown while the user switches mice lists the profiles of the mouse chosen: the picture's
    // name, which names the folder, settles a while after the open.
    void profilePageFollowsTheSwitch()
    {
        choose(DeviceIds::kAbberly, "ABBERLY");
        const auto folder = [] {
            return ProgramFolders::profileRoot() + "/" + contextObject("g_image")->property("deviceName").toString();
        };
        const auto profiles = [](const QString& path) {
            QStringList names;
            for (const QString& file : QDir(path).entryList({"*.json"}, QDir::Files, QDir::Name))
                names << QFileInfo(file).completeBaseName();
            return names;
        };
        const auto cards = [this] {
            QStringList names;
            std::function<void(QQuickItem*)> walk = [&](QQuickItem* parent) {
                for (QQuickItem* child : parent->childItems()) {
                    if (child->objectName().startsWith("card_") && child->isVisible())
                        names << child->objectName().mid(5);
                    walk(child);
                }
            };
            if (QQuickItem* grid = item("configGrid"))
                walk(grid);
            names.sort();
            return names;
        };
        const QString abberly = folder();
        QVERIFY(!profiles(abberly).isEmpty());
        QFile only(abberly + "/OnlyAbberly.json");
        QVERIFY(only.open(QIODevice::WriteOnly) && only.write("{}") == 2);
        only.close();
        showPage("page1", 1);
        WAIT_COMPARE(cards(), profiles(abberly));

        const auto restore = qScopeGuard([scale = Platform::sleepScale()] { Platform::setSleepScale(scale); });
        Platform::setSleepScale(1.0);
        choose(DeviceIds::kUlverd, "ULVERD");
        WAIT_VERIFY(folder() != abberly && !profiles(folder()).isEmpty());
        WAIT_COMPARE(cards(), profiles(folder()));
        QTest::qWait(300);
        QCOMPARE(cards(), profiles(folder()));
        QVERIFY(!cards().contains("OnlyAbberly"));
        QFile::remove(abberly + "/OnlyAbberly.json");
    }

    void twoPageMouse()
    {
        choose(DeviceIds::kUlverd, "ULVERD");
        showPage("page2", 2);
        QObject* dpi = contextObject("g_dpiModel");
        WAIT_COMPARE(visibleDpiRows(), dpi->property("number").toInt());
        // This mouse keeps no current stage; a stage's typed value reaches it.
        QQuickItem* field = findItem(itemIn("page2", "dpiRow3"), "field");
        QVERIFY(QMetaObject::invokeMethod(field, "inputValue", Q_ARG(QVariant, 2000)));
        WAIT_VERIFY(idle());
        const int written = dpi->property("values").value<QVector<int>>().value(2);
        WAIT_COMPARE(m_twoPage->dpiValues().value(2), written);
        QCOMPARE(field->property("mValue").toInt(), written);

        showPage("pageParameter", 3);
        const int before = m_twoPage->reportRate();
        const int choice = contextObject("g_reportModel")->property("currentReport").toInt() == 0 ? 3 : 0;
        clickItem(m_window, itemIn("pageParameter", "report" + QString::number(choice)));
        WAIT_COMPARE(contextObject("g_reportModel")->property("currentReport").toInt(), choice);
        WAIT_VERIFY(m_twoPage->reportRate() != before);

        showPage("pageLight", 5);
        QObject* logo = contextObject("g_lightModel")->property("logo").value<QObject*>();
        const int target = logo->property("model").toInt() == 1 ? 2 : 1;
        const int lightBefore = m_twoPage->lightMode();
        clickItem(m_window, itemIn("pageLight", "lightMode" + QString::number(target)));
        WAIT_COMPARE(logo->property("model").toInt(), target);
        WAIT_VERIFY(idle());
        WAIT_VERIFY(m_twoPage->lightMode() != lightBefore);

        showPage("pageParameter", 3);
        QQuickItem* button = nullptr;
        WAIT_VERIFY((button = findItem(itemIn("pageParameter", "msDevicePanel"), "key1")) != nullptr);
        clickItem(m_window, button);
        QObject* dialog = findObject(item("pageParameter"), "mouseKeySettingDialog");
        WAIT_VERIFY(dialog->property("visible").toBool());
        QCOMPARE(dialog->property("mSelectedKey").toInt(), 1);
        QVERIFY(QMetaObject::invokeMethod(item("pageParameter"), "closeDialog"));
        WAIT_VERIFY(!dialog->property("visible").toBool());
    }
};

QTEST_MAIN(TestMousePages)
#include "tst_mousepages.moc"
