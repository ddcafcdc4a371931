#include "app/IncubationSlices.h"

#include "TestWait.h"

#include <QQmlComponent>
#include <QQmlEngine>
#include <QQmlIncubator>
#include <QQuickItem>
#include <QtTest>

// What the documents make asynchronously is made over several turns of the event loop, each a short slice, until
// all of it is there; then no slice waits any more (an idle program keeps no timer).
class TestIncubationSlices : public QObject
{
    Q_OBJECT

private slots:
    void makesInSlicesUntilDone()
    {
        QQmlEngine engine;
        IncubationSlices slices;
        engine.setIncubationController(&slices);
        QQmlComponent component(&engine);
        // Many items, each with bindings: far more than one slice makes.
        component.setData("import QtQuick 2.12\n"
                          "Item {\n"
                          "  Repeater {\n"
                          "    model: 20000\n"
                          "    Rectangle { x: index % 100; y: Math.floor(index / 100); width: parent ? 2 : 1; height: width }\n"
                          "  }\n"
                          "}",
                          QUrl());
        QVERIFY2(component.isReady(), qPrintable(component.errorString()));
        QQmlIncubator incubator(QQmlIncubator::Asynchronous);
        component.create(incubator);
        QVERIFY(!incubator.isReady());
        QVERIFY(slices.isSlicing());
        // One turn of the event loop makes a slice of it, not all.
        QCoreApplication::processEvents();
        QVERIFY(!incubator.isReady());
        WAIT_VERIFY(incubator.isReady());
        std::unique_ptr<QObject> root(incubator.object());
        QVERIFY(root);
        auto* item = qobject_cast<QQuickItem*>(root.get());
        QVERIFY(item);
        // The repeater's items are made with their parent (asynchronously too).
        WAIT_COMPARE(item->childItems().size(), 20001);
        // The last slice may still be finishing what it made; then none waits any more.
        WAIT_VERIFY(!slices.isSlicing());
        QCOMPARE(slices.incubatingObjectCount(), 0);
    }
};

QTEST_MAIN(TestIncubationSlices)
#include "tst_incubationslices.moc"
