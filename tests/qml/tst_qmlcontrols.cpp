#include "app/KAppManager.h"
#include "app/UIManager.h"
#include "models/device/KLightModel.h"
#include "models/device/KLightModelItem.h"

#include "LogCapture.h"
#include "QuickTree.h"
#include "TestWait.h"
#include "WindowTestSupport.h"

#include <QElapsedTimer>
#include <QJSValue>
#include <QQmlApplicationEngine>
#include <QQmlComponent>
#include <QQmlContext>
#include <QQmlProperty>
#include <QPainter>
#include <QQuickItem>
#include <QQuickItemGrabResult>
#include <QQuickWindow>
#include <QSignalSpy>
#include <QStandardPaths>
#include <QtTest>

#include <algorithm>
#include <cmath>
#include <memory>

namespace {

const char kShown[] = "qrc:/common/TrayIcon-show.png";
const char kClosed[] = "qrc:/common/TrayIcon-close.png";

QQmlApplicationEngine* engine()
{
    return KAppManager::instance()->getUIManager()->getEngine();
}

// Makes one control from a snippet that imports the control folders, on the program's own context.
std::unique_ptr<QObject> make(const QByteArray& body)
{
    QQmlComponent component(engine());
    component.setData("import QtQuick 2.12\nimport \"qrc:/common\"\nimport \"qrc:/control\"\n"
                      "import \"qrc:/widgets\"\nimport \"qrc:/panel\"\n" + body,
                      QUrl("qrc:/probe/Probe.qml"));
    std::unique_ptr<QObject> object(component.create(engine()->rootContext()));
    if (!object)
        qWarning().noquote() << component.errorString();
    return object;
}

QList<QObject*> childrenOf(QObject* root, const char* className)
{
    QList<QObject*> found;
    for (QObject* object : quickTreeBelow(root)) {
        if (object->inherits(className))
            found << object;
    }
    return found;
}

} // namespace

// One row for each kind of number field of the pages.
static void numberFieldRows()
{
    QTest::addColumn<QString>("type");
    for (const char* type : {"HNumField", "FNumField", "FNumField_macro"})
        QTest::newRow(type) << type;
}

// The shared controls as their users see them: which picture a button shows, what a number field reports, what
// a menu emits. Fixtures are one-line documents over the real controls and the program's context properties.
class TestQmlControls : public QObject
{
    Q_OBJECT

private:
    std::unique_ptr<LogCapture> m_log;

private slots:
    void initTestCase()
    {
        QStandardPaths::setTestModeEnabled(true);
        QVERIFY(KAppManager::instance()->init());
        m_log = std::make_unique<LogCapture>();
    }

    void cleanupTestCase()
    {
        m_log.reset();
        KAppManager::instance()->shutdown();
    }

    void init() { m_log->clear(); }

    void cleanup() { QVERIFY2(m_log->warnings().isEmpty(), qPrintable(m_log->warnings().join('\n'))); }

    // The choice of the four-state controls: a state without its own picture falls back to a plainer one.
    void pictureChoice_data()
    {
        QTest::addColumn<bool>("selected");
        QTest::addColumn<bool>("hovered");
        QTest::addColumn<QString>("hoveredPicture");
        QTest::addColumn<QString>("selectedPicture");
        QTest::addColumn<QString>("hoveredSelectedPicture");
        QTest::addColumn<QString>("expected");
        QTest::newRow("normal") << false << false << "h" << "s" << "hs" << "n";
        QTest::newRow("hovered") << false << true << "h" << "s" << "hs" << "h";
        QTest::newRow("selected") << true << false << "h" << "s" << "hs" << "s";
        QTest::newRow("hovered selected") << true << true << "h" << "s" << "hs" << "hs";
        QTest::newRow("selected without picture") << true << false << "h" << "" << "" << "n";
        QTest::newRow("hovered without picture") << false << true << "" << "s" << "hs" << "n";
        QTest::newRow("hovered selected: selected") << true << true << "h" << "s" << "" << "s";
        QTest::newRow("hovered selected: hovered") << true << true << "h" << "" << "" << "h";
        QTest::newRow("hovered selected: normal") << true << true << "" << "" << "" << "n";
    }

    void pictureChoice()
    {
        QFETCH(bool, selected);
        QFETCH(bool, hovered);
        QFETCH(QString, hoveredPicture);
        QFETCH(QString, selectedPicture);
        QFETCH(QString, hoveredSelectedPicture);
        QFETCH(QString, expected);
        const auto object = make(QStringLiteral("import \"qrc:/common/pictures.js\" as P\n"
                                                "QtObject { property string chosen: P.choose(%1, %2, \"n\", \"%3\", "
                                                "\"%4\", \"%5\") }")
                                     .arg(selected ? "true" : "false", hovered ? "true" : "false", hoveredPicture,
                                          selectedPicture, hoveredSelectedPicture)
                                     .toUtf8());
        QVERIFY(object);
        QCOMPARE(object->property("chosen").toString(), expected);
    }

    // The window names a model as its card shows it, whatever the layout's name carries (it once showed
    // "JARROW_WIRELESS" on the card and "DUNMOR HOLLIS" on the lighting picture).
    void shownDeviceName_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("shown");
        QTest::newRow("plain") << "ZEPHRA" << "ZEPHRA";
        QTest::newRow("link in capitals") << "JARROW_WIRELESS" << "JARROW";
        QTest::newRow("link") << "Abberly_Wireless" << "Abberly";
        QTest::newRow("variant") << "Dunmor_Hollis" << "Dunmor";
        QTest::newRow("variant and link") << "Ulverd_LOW_Wireless" << "Ulverd";
        QTest::newRow("words") << "JARROW_NORDIC_WIRELESS" << "JARROW NORDIC";
        QTest::newRow("dash kept") << "Quenby-RGB" << "Quenby-RGB";
    }
    void shownDeviceName()
    {
        QFETCH(QString, name);
        QFETCH(QString, shown);
        const auto object = make(QStringLiteral("import \"qrc:/common/deviceNames.js\" as D\n"
                                                "QtObject { property string shown: D.shown(\"%1\") }")
                                     .arg(name)
                                     .toUtf8());
        QVERIFY(object);
        QCOMPARE(object->property("shown").toString(), shown);
    }

    // Each image button, selected with no selected picture, shows its normal picture, and its selected one once
    // it has one.
    void imageButtonSelectedFallsBack_data()
    {
        QTest::addColumn<QString>("type");
        for (const char* type : {"FImgBtn", "KImgBtn", "KTxtImgBtn", "FSelectVerticalBtn"})
            QTest::newRow(type) << type;
    }

    void imageButtonSelectedFallsBack()
    {
        QFETCH(QString, type);
        const auto button =
            make(QStringLiteral("%1 { mImg: \"%2\"; mIsSelected: true }").arg(type, kShown).toUtf8());
        QVERIFY(button);
        // The pictures drawn: decoded off the window's thread, each shown once it is (the one before stays until
        // then).
        auto sources = [&] {
            QStringList list;
            for (QObject* image : childrenOf(button.get(), "QQuickImage")) {
                auto* item = qobject_cast<QQuickItem*>(image);
                if (item && item->isVisible() && !image->property("source").toUrl().isEmpty())
                    list << image->property("source").toUrl().toString();
            }
            return list;
        };
        QTRY_COMPARE(sources(), QStringList{kShown});
        button->setProperty("mImgSel", kClosed);
        QTRY_COMPARE(sources(), QStringList{kClosed});
        button->setProperty("mIsSelected", false);
        QTRY_COMPARE(sources(), QStringList{kShown});
    }

    // A number field reports what is typed, bounds and all, and changes nothing itself: the user applies the
    // bounds and sets the value back.
    void numberFieldReportsTypedValue_data()
    {
        numberFieldRows();
    }

    void numberFieldReportsTypedValue()
    {
        QFETCH(QString, type);
        const auto field = make(QStringLiteral("%1 { mValue: 800 }").arg(type).toUtf8());
        QVERIFY(field);
        const QList<QObject*> inputs = childrenOf(field.get(), "QQuickTextField");
        QCOMPARE(inputs.size(), 1);
        QObject* input = inputs.first();
        QCOMPARE(input->property("text").toString(), QString("800"));

        QSignalSpy typed(field.get(), SIGNAL(inputValue(QVariant)));
        QSignalSpy added(field.get(), SIGNAL(addBtnClicked()));
        QSignalSpy reduced(field.get(), SIGNAL(reduceBtnClicked()));

        input->setProperty("text", "99999");
        QMetaObject::invokeMethod(input, "editingFinished");
        QCOMPARE(typed.count(), 1);
        QCOMPARE(typed.at(0).at(0).toInt(), 99999);
        QCOMPARE(field->property("mValue").toInt(), 800);

        // Leaving the field untouched, or empty, or with a lone sign, reports nothing, and an emptied field shows
        // the value in effect again (it stayed empty while the value held).
        input->setProperty("text", "800");
        QMetaObject::invokeMethod(input, "editingFinished");
        for (const char* text : {"", "-"}) {
            input->setProperty("text", text);
            QMetaObject::invokeMethod(input, "editingFinished");
            QCOMPARE(input->property("text").toString(), QString("800"));
        }
        QCOMPARE(typed.count(), 1);

        // The user's answer is shown.
        field->setProperty("mValue", 1200);
        QCOMPARE(input->property("text").toString(), QString("1200"));

        const QList<QObject*> buttons = childrenOf(field.get(), "QQuickButton");
        QCOMPARE(buttons.size(), 2);
        for (QObject* button : buttons)
            QMetaObject::invokeMethod(button, "clicked");
        QCOMPARE(added.count(), 1);
        QCOMPARE(reduced.count(), 1);
        QCOMPARE(field->property("mValue").toInt(), 1200);
    }

    // The check boxes carry their flag both ways: set by the user of the box, and by a click.
    void checkBoxFlagFollowsBothWays_data()
    {
        QTest::addColumn<QString>("type");
        QTest::addColumn<QString>("flag");
        QTest::newRow("FCheckBox") << "FCheckBox" << "mIsSelected";
        QTest::newRow("FCheckBox2") << "FCheckBox2" << "mIsSelected";
        QTest::newRow("FCheckBoxKeySet") << "FCheckBoxKeySet" << "mChecked";
    }

    void checkBoxFlagFollowsBothWays()
    {
        QFETCH(QString, type);
        QFETCH(QString, flag);
        const auto box = make(QStringLiteral("%1 { %2: true }").arg(type, flag).toUtf8());
        QVERIFY(box);
        QCOMPARE(box->property("checked").toBool(), true);
        box->setProperty(qPrintable(flag), false);
        QCOMPARE(box->property("checked").toBool(), false);
        QMetaObject::invokeMethod(box.get(), "toggle");
        QMetaObject::invokeMethod(box.get(), "toggled");
        QCOMPARE(box->property(qPrintable(flag)).toBool(), true);
        box->setProperty(qPrintable(flag), false);
        QCOMPARE(box->property("checked").toBool(), false);
    }

    // What the window draws, its ground included. The window's own grab where the scene graph gives one (with
    // OpenGL, as in the address build); a grab of its items would render there through a layer whose nodes Qt
    // does not free with the window, which LeakSanitizer reports at exit. The software scene graph of the
    // ordinary build grabs only items: their picture is laid on the window's ground.
    QImage drawnOnGround(QQuickWindow* window)
    {
        const QImage whole = window->grabWindow();
        if (!whole.isNull())
            return whole.convertToFormat(QImage::Format_RGB32);
        const QSharedPointer<QQuickItemGrabResult> grab = window->contentItem()->grabToImage();
        if (!grab)
            return QImage();
        bool ready = false;
        connect(grab.data(), &QQuickItemGrabResult::ready, this, [&] { ready = true; });
        if (!QTest::qWaitFor([&] { return ready; }, TestWait::kBoundMs))
            return QImage();
        QImage drawn(grab->image().size(), QImage::Format_RGB32);
        drawn.fill(window->color());
        QPainter painter(&drawn);
        painter.drawImage(0, 0, grab->image());
        return drawn;
    }

    // A number field held off by what holds it (the macro page's play settings with no macro chosen) looks off,
    // its input as well as its buttons: the input stayed a white field with dark digits among faded controls.
    void numberFieldLooksOffInAnOffHolder_data()
    {
        numberFieldRows();
    }

    void numberFieldLooksOffInAnOffHolder()
    {
        QFETCH(QString, type);
        const auto object = make(QStringLiteral("import QtQuick.Window 2.12\n"
                                                "Window { width: 300; height: 80; visible: true; color: \"#EEF2F6\"\n"
                                                "  Item { objectName: \"holder\"; anchors.fill: parent\n"
                                                "    %1 { x: 10; y: 10; mValue: 1 } } }").arg(type).toUtf8());
        auto* window = qobject_cast<QQuickWindow*>(object.get());
        QVERIFY(window);
        QVERIFY(QTest::qWaitForWindowExposed(window, TestWait::kBoundMs));
        QQuickItem* holder = WindowTestSupport::findItem(window->contentItem(), "holder");
        auto* input = qobject_cast<QQuickItem*>(childrenOf(window->contentItem(), "QQuickTextField").value(0));
        QVERIFY(holder && input);
        // The input's ground, inside its frame, and its digits.
        const QRect area = input->mapRectToScene(QRectF(3, 3, input->width() - 6, input->height() - 6)).toAlignedRect();
        const QImage on = drawnOnGround(window);
        holder->setEnabled(false);
        QVERIFY(!input->isEnabled());
        const QImage off = drawnOnGround(window);
        QVERIFY(on.rect().contains(area) && off.rect().contains(area));
        const QRgb groundOn = on.pixel(area.topLeft());
        const QRgb groundOff = off.pixel(area.topLeft());
        QVERIFY2(groundOn != groundOff, qPrintable(QString("the input's ground stays %1").arg(QColor(groundOn).name())));
        // The digits fade too: the darkest pixel of the input is lighter off.
        const auto darkest = [&](const QImage& picture) {
            int least = 255;
            for (int y = area.top(); y <= area.bottom(); ++y)
                for (int x = area.left(); x <= area.right(); ++x)
                    least = qMin(least, qGray(picture.pixel(x, y)));
            return least;
        };
        QVERIFY2(darkest(off) > darkest(on) + 20, qPrintable(QString("darkest pixel %1 on, %2 off")
                                                                  .arg(darkest(on)).arg(darkest(off))));
    }

    // A ticked box reads as ticked: where its look changes with the tick, most of what it draws then stands out
    // from what was there before at 3:1 or more (what a control's parts need to be seen). The shared boxes, and
    // the support page's (a pale cyan on the white box read as a glow, not as a tick).
    void checkedMarkStandsOut_data()
    {
        QTest::addColumn<QByteArray>("content");
        QTest::addColumn<QString>("box");
        QTest::newRow("check box") << QByteArray("FCheckBox { objectName: \"box\"; text: \"One\" }") << "box";
        QTest::newRow("key setting box") << QByteArray("FCheckBoxKeySet { objectName: \"box\"; text: \"One\" }")
                                         << "box";
        QTest::newRow("key setting box 2") << QByteArray("FCheckBoxKeySet2 { objectName: \"box\"; text: \"One\" }")
                                           << "box";
        QTest::newRow("support page, automatic update") << QByteArray("HPageSupport { width: 1000; height: 760 }")
                                                        << "disableUpdate";
        QTest::newRow("support page, usage data") << QByteArray("HPageSupport { width: 1000; height: 760 }")
                                                  << "gaEnable";
    }

    void checkedMarkStandsOut()
    {
        QFETCH(QByteArray, content);
        QFETCH(QString, box);
        const auto object = make("import QtQuick.Window 2.12\nimport \"qrc:/page\"\n"
                                 "Window { width: 1000; height: 760; visible: true; color: \"#B9CBDA\"\n  " + content + " }");
        auto* window = qobject_cast<QQuickWindow*>(object.get());
        QVERIFY(window);
        QVERIFY(QTest::qWaitForWindowExposed(window, TestWait::kBoundMs));
        QQuickItem* control = nullptr;
        for (QObject* item : quickTreeBelow(window->contentItem())) {
            if (item->objectName() == box)
                control = qobject_cast<QQuickItem*>(item);
        }
        QVERIFY(control);
        auto* indicator = control->property("indicator").value<QQuickItem*>();
        QVERIFY(indicator);
        const QRect area = indicator->mapRectToScene(QRectF(0, 0, indicator->width(), indicator->height())).toAlignedRect();
        const auto picture = [&] { return drawnOnGround(window); };
        control->setProperty("checked", false);
        const QImage off = picture();
        control->setProperty("checked", true);
        const QImage on = picture();
        QVERIFY(off.rect().contains(area) && on.rect().contains(area));
        // Relative luminance and contrast ratio as the web's accessibility guidelines define them.
        const auto luminance = [](QRgb pixel) {
            const auto channel = [](int value) {
                const double c = value / 255.0;
                return c <= 0.03928 ? c / 12.92 : std::pow((c + 0.055) / 1.055, 2.4);
            };
            return 0.2126 * channel(qRed(pixel)) + 0.7152 * channel(qGreen(pixel)) + 0.0722 * channel(qBlue(pixel));
        };
        int changed = 0;
        int standing = 0;
        for (int y = area.top(); y <= area.bottom(); ++y) {
            for (int x = area.left(); x <= area.right(); ++x) {
                const QRgb before = off.pixel(x, y);
                const QRgb after = on.pixel(x, y);
                if (before == after)
                    continue;
                ++changed;
                const double a = luminance(before);
                const double b = luminance(after);
                if ((std::max(a, b) + 0.05) / (std::min(a, b) + 0.05) >= 3.0)
                    ++standing;
            }
        }
        QVERIFY2(changed > 0, "the box looks the same ticked");
        QVERIFY2(standing * 2 > changed, qPrintable(QString("%1 of the %2 pixels the tick changed stand out")
                                                        .arg(standing).arg(changed)));
    }

    // Each macro folder menu entry emits its own signal once and closes the menu.
    void folderMenuEntries_data()
    {
        QTest::addColumn<QString>("menu");
        QTest::addColumn<QString>("entry");
        QTest::addColumn<QByteArray>("signal");
        QTest::newRow("new macro") << "FMacroFolderMenu1" << "New macro" << QByteArray(SIGNAL(clickedCreateFile()));
        QTest::newRow("new folder") << "FMacroFolderMenu1" << "New folder" << QByteArray(SIGNAL(clickedCreateFolder()));
        QTest::newRow("folder rename") << "FMacroFolderMenu2" << "Rename" << QByteArray(SIGNAL(clickedRename()));
        QTest::newRow("folder delete") << "FMacroFolderMenu2" << "Delete" << QByteArray(SIGNAL(clickDelete()));
        QTest::newRow("file rename") << "FMacroFolderMenu3" << "Rename" << QByteArray(SIGNAL(clickedRename()));
        QTest::newRow("file delete") << "FMacroFolderMenu3" << "Delete" << QByteArray(SIGNAL(clickDelete()));
    }

    void folderMenuEntries()
    {
        QFETCH(QString, menu);
        QFETCH(QString, entry);
        QFETCH(QByteArray, signal);
        // A popup opens in a window.
        const auto popup = make(
            QStringLiteral("import QtQuick.Window 2.12\nWindow { property var menu: m; %1 { id: m } }").arg(menu).toUtf8());
        QVERIFY(popup);
        QObject* menuObject = popup->property("menu").value<QObject*>();
        QVERIFY(menuObject);
        QMetaObject::invokeMethod(menuObject, "open");
        QVERIFY(menuObject->property("visible").toBool());
        QSignalSpy spy(menuObject, signal.constData());
        QObject* button = nullptr;
        for (QObject* child : menuObject->findChildren<QObject*>()) {
            if (child->property("mText").toString() == entry)
                button = child;
        }
        QVERIFY(button);
        QMetaObject::invokeMethod(button, "clicked");
        QCOMPARE(spy.count(), 1);
        QCOMPARE(menuObject->property("visible").toBool(), false);
    }

    // A colour set from outside moves the wheel's marker to its hue and saturation and the brightness bar's to its
    // value: black sits in the middle at the dark end, magenta on the rim at its own hue, not at full red.
    void wheelMarkersShowTheColourSet_data()
    {
        QTest::addColumn<QColor>("colour");
        QTest::newRow("black") << QColor(0, 0, 0);
        QTest::newRow("magenta") << QColor(255, 0, 255);
        QTest::newRow("dark magenta") << QColor(128, 0, 128);
        QTest::newRow("grey") << QColor(128, 128, 128);
        QTest::newRow("blue-green, half saturated") << QColor(64, 160, 128);
    }
    void wheelMarkersShowTheColourSet()
    {
        QFETCH(QColor, colour);
        const auto wheel = make("HColorInfo { width: 180 }");
        QVERIFY(wheel);
        auto* root = qobject_cast<QQuickItem*>(wheel.get());
        QVERIFY(root);
        wheel->setProperty("colorValue", colour);
        QQuickItem* marker = nullptr;
        QQuickItem* bright = nullptr;
        for (QObject* object : quickTreeBelow(root)) {
            if (object->objectName() == QLatin1String("wheelMarker"))
                marker = qobject_cast<QQuickItem*>(object);
            else if (object->objectName() == QLatin1String("brightnessMarker"))
                bright = qobject_cast<QQuickItem*>(object);
        }
        QVERIFY(marker && bright);
        const qreal radius = root->width() / 2;
        const QPointF centre = marker->mapToItem(root, QPointF(marker->width() / 2, marker->height() / 2));
        const qreal hue = colour.hsvHueF() < 0 ? 0 : colour.hsvHueF();
        const qreal reach = colour.hsvSaturationF() * radius;
        const QPointF expected(radius + std::cos(hue * 2 * M_PI) * reach, radius + std::sin(hue * 2 * M_PI) * reach);
        QVERIFY2(QLineF(centre, expected).length() < 1.5,
                 qPrintable(QString("wheel marker at %1,%2, not %3,%4").arg(centre.x()).arg(centre.y())
                                .arg(expected.x()).arg(expected.y())));
        QQuickItem* bar = bright->parentItem();
        const qreal along = bright->mapToItem(bar, QPointF(bright->width() / 2, 0)).x() / bar->width();
        QVERIFY2(std::abs(along - colour.valueF()) < 0.01,
                 qPrintable(QString("brightness marker at %1 of the bar, not %2").arg(along).arg(colour.valueF())));
    }

    // The wheel draws at each point the colour a click there chooses: the hue round the ring the way the click reads
    // it (clockwise from 3 o'clock), white at the centre and the full hue at the rim.
    void wheelDrawsTheColourItsClickChooses_data()
    {
        QTest::addColumn<qreal>("hue");
        QTest::addColumn<qreal>("saturation");
        QTest::newRow("red, on the rim") << 0.0 << 0.9;
        QTest::newRow("yellow") << 1.0 / 6 << 0.9;
        QTest::newRow("between green and cyan") << 0.42 << 0.9;
        QTest::newRow("blue, above the centre") << 0.75 << 0.9;
        QTest::newRow("magenta, half way out") << 5.0 / 6 << 0.5;
        QTest::newRow("orange, near the centre") << 0.08 << 0.2;
    }
    void wheelDrawsTheColourItsClickChooses()
    {
        QFETCH(qreal, hue);
        QFETCH(qreal, saturation);
        const auto object = make("import QtQuick.Window 2.12\n"
                                 "Window { width: 200; height: 200; visible: true; color: \"#000000\"\n"
                                 "  HColorInfo { objectName: \"wheel\"; x: 10; y: 10; width: 180 } }");
        auto* window = qobject_cast<QQuickWindow*>(object.get());
        QVERIFY(window);
        QVERIFY(QTest::qWaitForWindowExposed(window, TestWait::kBoundMs));
        QQuickItem* wheel = WindowTestSupport::findItem(window->contentItem(), "wheel");
        QVERIFY(wheel);
        const qreal radius = wheel->width() / 2;
        const QPointF at(radius + std::cos(hue * 2 * M_PI) * saturation * radius,
                         radius + std::sin(hue * 2 * M_PI) * saturation * radius);
        const QPoint pixel = wheel->mapToScene(at).toPoint();
        // The canvas draws in a later frame than the window's first.
        QImage drawn;
        WAIT_VERIFY((drawn = drawnOnGround(window)).pixel(pixel) != qRgb(0, 0, 0));
        QMetaObject::invokeMethod(wheel, "pickAt", Q_ARG(QVariant, at.x()), Q_ARG(QVariant, at.y()));
        const QColor chosen = wheel->property("colorValue").value<QColor>();
        const QColor shown = QColor(drawn.pixel(pixel));
        const int apart = qMax(qAbs(chosen.red() - shown.red()),
                               qMax(qAbs(chosen.green() - shown.green()), qAbs(chosen.blue() - shown.blue())));
        QVERIFY2(apart <= 16,
                 qPrintable(QString("drawn %1 where a click chooses %2").arg(shown.name(), chosen.name())));
    }

    // A cut text is shown whole in a bubble while the pointer rests on it, and the bubble goes when the pointer
    // leaves; a text that is not cut has none.
    void cutTextShownWholeUnderPointer_data()
    {
        QTest::addColumn<int>("width");
        QTest::addColumn<bool>("cut");
        QTest::newRow("cut") << 40 << true;
        QTest::newRow("whole") << 400 << false;
    }

    void cutTextShownWholeUnderPointer()
    {
        QFETCH(int, width);
        QFETCH(bool, cut);
        const QString whole = QStringLiteral("A profile with a long name");
        const auto object = make(QStringLiteral("import QtQuick.Window 2.12\n"
                                                "Window { width: 460; height: 120; visible: true\n"
                                                "  Text { objectName: \"cutText\"; x: 10; y: 10; width: %1;"
                                                " elide: Text.ElideRight; text: \"%2\"; HTextTip {} } }")
                                     .arg(width)
                                     .arg(whole)
                                     .toUtf8());
        auto* window = qobject_cast<QQuickWindow*>(object.get());
        QVERIFY(window && QTest::qWaitForWindowExposed(window, TestWait::kBoundMs));
        QQuickItem* text = nullptr;
        for (QObject* item : quickTreeBelow(window->contentItem())) {
            if (item->objectName() == QLatin1String("cutText"))
                text = qobject_cast<QQuickItem*>(item);
        }
        QVERIFY(text);
        QCOMPARE(text->property("truncated").toBool(), cut);
        // The text the bubble shows, empty while none is shown.
        auto shown = [&] {
            for (QObject* item : quickTreeBelow(window->contentItem())) {
                auto* bubble = qobject_cast<QQuickItem*>(item);
                if (bubble && bubble->objectName() == QLatin1String("textTipBubble") && bubble->isVisible()) {
                    for (QObject* inner : quickTreeBelow(bubble)) {
                        if (inner->inherits("QQuickText"))
                            return inner->property("text").toString();
                    }
                }
            }
            return QString();
        };
        if (cut) {
            WAIT_VERIFY(WindowTestSupport::pointerRestsOn(window, text) && shown() == whole);
            QTest::mouseMove(window, QPoint(window->width() - 5, window->height() - 5));
            WAIT_VERIFY(shown().isEmpty());
        } else {
            WindowTestSupport::pointerRestsOn(window, text);
            QVERIFY(text->childItems().size() == 1);
            QCOMPARE(shown(), QString());
        }
    }

    // A key light of a preview flashes when its key is pressed: the light goes out and comes back to its level,
    // pressed again it flashes again; one whose preview wants no flash stays lit.
    void keyLightFlashesOnPress_data()
    {
        QTest::addColumn<bool>("flashes");
        QTest::newRow("flashing") << true;
        QTest::newRow("steady") << false;
    }

    void keyLightFlashesOnPress()
    {
        QFETCH(bool, flashes);
        const auto light = make(QStringLiteral("FKbKeyLightItem { width: 40; height: 40; mColor: \"#FF0000\";"
                                               " mBrightness: 50; mDuration: 600; mFlashes: %1 }")
                                    .arg(flashes ? "true" : "false")
                                    .toUtf8());
        QVERIFY(light);
        const auto alpha = [&] { return light->property("color").value<QColor>().alphaF(); };
        const auto atLevel = [&] { return qAbs(alpha() - 0.5) < 0.01; };
        QVERIFY(atLevel());
        for (int press = 0; press < 2; ++press) {
            qreal lowest = 1;
            light->setProperty("mIsDown", true);
            QElapsedTimer watched;
            watched.start();
            while (watched.elapsed() < 800) {
                lowest = qMin(lowest, alpha());
                QTest::qWait(10);
            }
            light->setProperty("mIsDown", false);
            if (flashes)
                QVERIFY2(lowest < 0.2, qPrintable(QString::number(lowest)));
            else
                QVERIFY2(qAbs(lowest - 0.5) < 0.01, qPrintable(QString::number(lowest)));
            WAIT_VERIFY(atLevel());
        }
    }

    // The ring of the keyboard's focus shows on a control Tab reached and never on one a click focused, and Space
    // acts only where it shows: a click, then the user switching to another window and back (or a popup opening
    // and closing over the control), leaves no ring and Space does nothing; Tab back onto it brings the ring and
    // Space clicks it. Each of the three control bases.
    void focusRingOnlyByKeyboard_data()
    {
        QTest::addColumn<QByteArray>("control");
        QTest::newRow("button") << QByteArray("HButton { mTextName: \"One\"");
        QTest::newRow("click area") << QByteArray("HClickArea { width: 80; height: 30");
        QTest::newRow("check box") << QByteArray("FCheckBox { text: \"One\"");
    }

    void focusRingOnlyByKeyboard()
    {
        QFETCH(QByteArray, control);
        const auto object = make("import QtQuick.Window 2.12\n"
                                 "Window { width: 320; height: 200; visible: true\n"
                                 "  property int clicks: 0\n"
                                 "  " + control + "; objectName: \"one\"; x: 10; y: 10; onClicked: clicks += 1 }\n"
                                 "  HButton { objectName: \"two\"; x: 10; y: 100; mTextName: \"Two\" }\n"
                                 "  HPopupBase { objectName: \"popup\"; x: 150; y: 10; width: 100; height: 60 } }");
        auto* window = qobject_cast<QQuickWindow*>(object.get());
        QVERIFY(window);
        window->requestActivate();
        QVERIFY(QTest::qWaitForWindowActive(window, TestWait::kBoundMs));
        QQuickItem* one = nullptr;
        QObject* popup = nullptr;
        for (QObject* item : quickTreeBelow(window->contentItem())) {
            if (item->objectName() == QLatin1String("one"))
                one = qobject_cast<QQuickItem*>(item);
        }
        popup = object->findChild<QObject*>(QStringLiteral("popup"));
        QVERIFY(one && popup);
        const auto ring = [&] { return one->property("mShowsFocus").toBool(); };
        const auto clicks = [&] { return object->property("clicks").toInt(); };

        // Clicked: focused, no ring; Space does nothing.
        QTest::mouseClick(window, Qt::LeftButton, Qt::NoModifier, one->mapToScene(QPointF(8, 8)).toPoint());
        QCOMPARE(clicks(), 1);
        QVERIFY(one->hasActiveFocus());
        QVERIFY(!ring());

        // Another window comes and goes.
        QWindow other;
        other.resize(100, 100);
        other.show();
        other.requestActivate();
        QVERIFY(QTest::qWaitForWindowActive(&other, TestWait::kBoundMs));
        window->requestActivate();
        QVERIFY(QTest::qWaitForWindowActive(window, TestWait::kBoundMs));
        WAIT_VERIFY(one->hasActiveFocus());
        QVERIFY2(!ring(), "a ring after the window came back");
        QTest::keyClick(window, Qt::Key_Space);
        QCOMPARE(clicks(), 1);

        // A popup opens over it and closes.
        QMetaObject::invokeMethod(popup, "open");
        WAIT_VERIFY(popup->property("opened").toBool());
        QMetaObject::invokeMethod(popup, "close");
        WAIT_VERIFY(!popup->property("visible").toBool());
        WAIT_VERIFY(one->hasActiveFocus());
        QVERIFY2(!ring(), "a ring after the popup closed");
        QTest::keyClick(window, Qt::Key_Space);
        QCOMPARE(clicks(), 1);

        // Tab away and back: the ring, and Space clicks.
        QTest::keyClick(window, Qt::Key_Tab);
        QVERIFY(!one->hasActiveFocus());
        QTest::keyClick(window, Qt::Key_Backtab, Qt::ShiftModifier);
        QVERIFY(one->hasActiveFocus());
        QVERIFY(ring());
        QTest::keyClick(window, Qt::Key_Space);
        QCOMPARE(clicks(), 2);

        // Reached by Tab, it keeps its ring through a window switch and a popup.
        other.requestActivate();
        QVERIFY(QTest::qWaitForWindowActive(&other, TestWait::kBoundMs));
        window->requestActivate();
        QVERIFY(QTest::qWaitForWindowActive(window, TestWait::kBoundMs));
        WAIT_VERIFY(one->hasActiveFocus());
        QVERIFY2(ring(), "the ring lost with the window switch");
        QMetaObject::invokeMethod(popup, "open");
        WAIT_VERIFY(popup->property("opened").toBool());
        QMetaObject::invokeMethod(popup, "close");
        WAIT_VERIFY(!popup->property("visible").toBool());
        WAIT_VERIFY(one->hasActiveFocus());
        QVERIFY2(ring(), "the ring lost with the popup");
    }

    // A popup opened is drawn over the window, the window under its grey layer where it has one, each time it
    // opens; it takes a click from the moment it opens, drawn or not yet.
    void popupDrawnOverTheWindow_data()
    {
        QTest::addColumn<bool>("dim");
        QTest::newRow("under a grey layer") << true;
        QTest::newRow("without one (a menu)") << false;
    }
    void popupDrawnOverTheWindow()
    {
        QFETCH(bool, dim);
        const auto object = make("import QtQuick.Window 2.12\n"
                                 "Window { width: 320; height: 200; visible: true; color: \"#FFFFFF\"\n"
                                 "  property int clicks: 0\n"
                                 "  HPopupBase { objectName: \"popup\"; x: 100; y: 50; width: 120; height: 80; dim: "
                                 + QByteArray(dim ? "true" : "false")
                                 + "\n"
                                   "    Rectangle { anchors.fill: parent; color: \"#FF0000\"\n"
                                   "      MouseArea { anchors.fill: parent; onClicked: clicks += 1 } } } }");
        auto* window = qobject_cast<QQuickWindow*>(object.get());
        QVERIFY(window);
        QVERIFY(QTest::qWaitForWindowExposed(window, TestWait::kBoundMs));
        QObject* popup = object->findChild<QObject*>(QStringLiteral("popup"));
        QVERIFY(popup);
        const QPoint inside(160, 90);
        const QPoint beside(20, 20);
        for (int round = 1; round <= 2; ++round) {
            QMetaObject::invokeMethod(popup, "open");
            QVERIFY(popup->property("opened").toBool());
            QTest::mouseClick(window, Qt::LeftButton, Qt::NoModifier, inside);
            QCOMPARE(object->property("clicks").toInt(), round);
            QImage drawn;
            WAIT_VERIFY2(
                (drawn = drawnOnGround(window)).pixel(inside) == qRgb(255, 0, 0),
                qPrintable(
                    QString("round %1: %2 where the popup lies").arg(round).arg(QColor(drawn.pixel(inside)).name())));
            if (dim)
                QVERIFY2(drawn.pixel(beside) != qRgb(255, 255, 255), "the window beside the popup is not greyed");
            QMetaObject::invokeMethod(popup, "close");
            WAIT_VERIFY(!popup->property("visible").toBool());
        }
    }

    // The colour wheel reports a chosen colour and takes one from its user; the palette reports a preset.
    void colourChoice()
    {
        const auto wheel = make("HColorInfo { }");
        QVERIFY(wheel);
        QSignalSpy chosen(wheel.get(), SIGNAL(colorChanged(QColor)));
        wheel->setProperty("colorValue", QColor("#00FF00"));
        QCOMPARE(wheel->property("mHue").toReal(), QColor("#00FF00").hsvHueF());
        QMetaObject::invokeMethod(wheel.get(), "emitColor");
        QCOMPARE(chosen.count(), 1);
        QCOMPARE(chosen.at(0).at(0).value<QColor>().rgba(), QColor("#00FF00").rgba());

        // The palette shows the device's presets, and its own while the device has none.
        const auto palette = make("HPalettes { mDefaultColor: [\"#112233\", \"#445566\"];"
                                  " property int count: mColors.length; property string first: mColors[0] }");
        QVERIFY(palette);
        auto* lights = engine()->rootContext()->contextProperty("g_lightModel").value<KLightModel*>();
        QVERIFY(lights && lights->logo());
        const QVector<QString> presets = lights->logo()->defaultColor();
        QVERIFY(!presets.isEmpty());
        QCOMPARE(palette->property("count").toInt(), presets.size());
        QCOMPARE(palette->property("first").toString(), presets.first());
        lights->logo()->setDefaultColor({}, true);
        QCOMPARE(palette->property("count").toInt(), 2);
        QCOMPARE(palette->property("first").toString(), QString("#112233"));
        lights->logo()->setDefaultColor(presets, true);
    }
};

QTEST_MAIN(TestQmlControls)
#include "tst_qmlcontrols.moc"
