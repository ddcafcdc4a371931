#include "profiles/DpiStages.h"

#include <QtTest>

Q_DECLARE_METATYPE(QVector<int>)
Q_DECLARE_METATYPE(QVector<bool>)

// The DPI stages between the page's form (each stage in its place) and a mouse's (its switched-on stages first):
// read back from the mouse's list, and checked against it.
class TestDpiStages : public QObject
{
    Q_OBJECT

private slots:
    void fromDevice_data()
    {
        QTest::addColumn<QVector<int>>("device");
        QTest::addColumn<int>("deviceOn");
        QTest::addColumn<QVector<bool>>("enable");
        QTest::addColumn<QVector<int>>("shown");
        QTest::addColumn<QVector<int>>("values");
        QTest::addColumn<QVector<bool>>("stages");
        const QVector<int> shown{800, 1600, 2400, 3200, 4000};
        const QVector<bool> second{true, false, true, true, true};
        // The stage switched off came last on the mouse with its value, or as 0 where the mouse keeps none.
        QTest::newRow("value kept last") << QVector<int>{800, 2400, 3200, 4000, 1600} << 4 << second << shown
                                         << shown << second;
        QTest::newRow("0 kept last") << QVector<int>{800, 2400, 3200, 4000, 0} << -1 << second << shown << shown
                                     << second;
        QTest::newRow("all on") << shown << 5 << QVector<bool>(5, true) << shown << shown << QVector<bool>(5, true);
        // Two off, the mouse keeping their values in their order.
        QTest::newRow("two off") << QVector<int>{2400, 4000, 800, 3200} << 2
                                 << QVector<bool>{false, true, false, true} << QVector<int>{1, 2, 3, 4}
                                 << QVector<int>{800, 2400, 3200, 4000} << QVector<bool>{false, true, false, true};
        // The mouse has another number on than the page (set elsewhere): its own order stands.
        QTest::newRow("the mouse's count") << QVector<int>{800, 2400, 3200, 4000, 1600} << 3 << second << shown
                                           << QVector<int>{800, 2400, 3200, 4000, 1600}
                                           << QVector<bool>{true, true, true, false, false};
        // A stage without a switch on the page counts as on.
        QTest::newRow("more stages than switches") << QVector<int>{800, 1600, 2400} << -1
                                                   << QVector<bool>{true, true} << QVector<int>{}
                                                   << QVector<int>{800, 1600, 2400} << QVector<bool>(3, true);
    }

    void fromDevice()
    {
        QFETCH(QVector<int>, device);
        QFETCH(int, deviceOn);
        QFETCH(QVector<bool>, enable);
        QFETCH(QVector<int>, shown);
        const DpiStages::Stages stages = DpiStages::fromDevice(device, deviceOn, enable, shown);
        QTEST(stages.values, "values");
        QTEST(stages.enable, "stages");
        // What was read back is what the mouse holds.
        QVERIFY(DpiStages::deviceHolds(device, deviceOn, stages));
    }

    void deviceHolds_data()
    {
        QTest::addColumn<QVector<int>>("device");
        QTest::addColumn<int>("deviceOn");
        QTest::addColumn<bool>("holds");
        // The profile: 800 on, 1600 off, 2400 on.
        QTest::newRow("values kept") << QVector<int>{800, 2400, 1600} << 2 << true;
        QTest::newRow("0 for the one off") << QVector<int>{800, 2400, 0} << -1 << true;
        QTest::newRow("another value on") << QVector<int>{800, 2600, 1600} << 2 << false;
        QTest::newRow("another value off") << QVector<int>{800, 2400, 1800} << 2 << false;
        QTest::newRow("in place, all on") << QVector<int>{800, 1600, 2400} << 3 << false;
        QTest::newRow("one more on") << QVector<int>{800, 2400, 1600} << 3 << false;
    }

    void deviceHolds()
    {
        QFETCH(QVector<int>, device);
        QFETCH(int, deviceOn);
        const DpiStages::Stages profile{{800, 1600, 2400}, {true, false, true}};
        QTEST(DpiStages::deviceHolds(device, deviceOn, profile), "holds");
    }

    void stageOfDeviceIndex()
    {
        const QVector<bool> enable{true, false, false, true, true};
        QCOMPARE(DpiStages::stageOfDeviceIndex(enable, 0), 0);
        QCOMPARE(DpiStages::stageOfDeviceIndex(enable, 1), 3);
        QCOMPARE(DpiStages::stageOfDeviceIndex(enable, 2), 4);
        QCOMPARE(DpiStages::stageOfDeviceIndex(enable, 3), -1);
        QCOMPARE(DpiStages::stageOfDeviceIndex(enable, -1), -1);
    }
};

QTEST_APPLESS_MAIN(TestDpiStages)
#include "tst_dpistages.moc"
