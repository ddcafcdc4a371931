#include "app/KAppCommon.h"
#include "common/DeviceIds.h"
#include "common/ProgramFolders.h"

#include "KeyboardWindowFixture.h"
#include "TestWait.h"
#include "WindowTestSupport.h"

#include <QDir>
#include <QFile>
#include <QQuickItem>
#include <QQuickWindow>
#include <QStandardPaths>
#include <QtTest>

using namespace WindowTestSupport;

namespace {

// Whether the process has mapped a library whose file name holds `name`.
bool mapped(const QByteArray& name)
{
    QFile maps(QStringLiteral("/proc/self/maps"));
    return maps.open(QIODevice::ReadOnly) && maps.readAll().contains(name);
}

// Every loader below `item` that is active has ended its loading.
bool loadersDone(QQuickItem* item)
{
    for (QQuickItem* child : item->findChildren<QQuickItem*>()) {
        if (child->inherits("QQuickLoader") && child->property("active").toBool()
            && child->property("status").toInt() == 2 /* Loading */)
            return false;
    }
    return true;
}

} // namespace

// A walk through every page of a keyboard, the personal centre included, reads none of the style of Qt Quick's
// controls: the pages' text fields, sliders, check boxes and scroll bars are built on the templates, and only the
// dialogs import the style (its library, plugin, types and documents: about 1 MB that the walk would keep).
class TestPageStyle : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase()
    {
        QStandardPaths::setTestModeEnabled(true);
        QCoreApplication::setApplicationName(KAppCommon::instance()->getAppName());
        QDir(ProgramFolders::profileRoot()).removeRecursively();
    }

    // Both keyboards in one process: once a row has imported the style it stays, so a fault of the first row fails
    // the second as well.
    void everyPageWithoutTheStyle_data()
    {
        QTest::addColumn<int>("productId");
        // An item of each page that only its whole making shows (its sliders for the RGB keyboard's light page).
        QTest::addColumn<QString>("lightPart");
        QTest::newRow("wired keyboard") << int(DeviceIds::kKeyboardWired) << "kbDeviceLightPanel";
        QTest::newRow("RGB keyboard") << int(DeviceIds::kRgbKeyboard) << "brightnessSlider";
    }

    void everyPageWithoutTheStyle()
    {
        QFETCH(int, productId);
        QFETCH(QString, lightPart);
        QVERIFY2(!mapped("libqtquickcontrols2plugin"), "the style was imported before the walk");
        // A build that links the controls' library into this test (a sanitizer's keeps every library it names)
        // maps it from the start: there only the style's plugin tells.
        const bool libraryLinked = mapped("libQt5QuickControls2.so");

        KeyboardWindowFixture fixture;
        // The window's finders would make every page and popup for what is not made yet: the pages are looked
        // for among what the window made.
        QQuickWindow* window = fixture.start(quint16(productId), true);
        QVERIFY(window);
        const struct {
            int entry;
            const char* page;
            QString part;
        } walk[] = {
            {1, "page1", {}},
            {5, "pageKbLight", lightPart},
            {7, "page7", {}},
            {8, "page8", {}},
            {9, "page9", QStringLiteral("nickname")},
            {3, "pageKbSetting", QStringLiteral("kbDevicePanel")},
        };
        for (const auto& step : walk) {
            QVERIFY(QMetaObject::invokeMethod(window, "updatewindow", Q_ARG(QVariant, step.entry)));
            QQuickItem* page = nullptr;
            WAIT_VERIFY((page = qobject_cast<QQuickItem*>(madeObject(window, step.page))) && page->isVisible());
            if (!step.part.isEmpty())
                WAIT_VERIFY2(findItem(page, step.part), qPrintable(step.part));
            WAIT_VERIFY(loadersDone(page));
            waitForLayout(window);
            QVERIFY2(!mapped("libqtquickcontrols2plugin"), step.page);
            QVERIFY2(libraryLinked || !mapped("libQt5QuickControls2.so"), step.page);
        }
        const QStringList faults = fixture.stop();
        QVERIFY2(faults.isEmpty(), qPrintable(faults.join('\n')));
    }
};

QTEST_MAIN(TestPageStyle)
#include "tst_pagestyle.moc"
