/*
 * Tests the device picker, where HEquipmentList turns connected product ids and their paths into
 * items (shown name, picture, product id, type, link flag, path) and HEquipmentModel shows a bound
 * list to views as rows with named roles. The cases check the naming rules from a data table, the
 * order in which a list is built, and that the list announces resets and deletions before its
 * items change. They also check that the model follows only the list last bound to it and lets go
 * of a list that is destroyed. In each model case a QAbstractItemModelTester fails the test on any
 * inconsistent row signal or index.
 */
#include "common/DeviceIds.h"
#include "models/device/HEquipmentList.h"
#include "models/device/HEquipmentModel.h"

#include <QAbstractItemModelTester>
#include <QSignalSpy>
#include <QtTest>

namespace {

// The picture both keyboard items are expected to carry, in the built list and through the model's
// picture role.
const QString kKeyboardPicture = QStringLiteral("qrc:/common/newUI/Firm/sj_quenby_8a.png");
// An id of our vendor that no model has.
constexpr int kUnknownPid = 0x6DF0;

} // namespace

// The device picker: its naming rules, its order and the list model over it.
class TestEquipment : public QObject
{
    Q_OBJECT

private slots:
    // Each row pairs a type name with the name the picker must show. The rows cover each suffix
    // rule and the stem, which is everything before the first underscore (Big_Mouse_WIRELESS gives
    // Big). They also cover case-sensitive matching (a lowercase _wireless is left whole), a
    // suffix with no rule (kept as given) and the empty name.
    void namingRules_data()
    {
        QTest::addColumn<QString>("typeName");
        QTest::addColumn<QString>("shown");
        QTest::newRow("Kelham Nordic") << "Kelham_NORDIC" << "KelhamS";
        QTest::newRow("Kelham Nordic wireless") << "Kelham_NORDIC_WIRELESS" << "KelhamS";
        QTest::newRow("Jarrow Nordic") << "Jarrow_NORDIC_WIRELESS" << "Jarrow";
        QTest::newRow("8A") << "Quenby_8A" << "Quenby-8A";
        QTest::newRow("8A wireless") << "Quenby_8A_WIRELESS" << "Quenby-8A";
        QTest::newRow("other Nordic") << "Farrant_NORDIC" << "Farrant";
        QTest::newRow("wireless") << "ZEPHRA_WIRELESS" << "ZEPHRA";
        QTest::newRow("Hollis") << "Kinloch_Hollis" << "Kinloch";
        QTest::newRow("RGB") << "Quenby_RGB" << "Quenby-RGB";
        QTest::newRow("stem is before the first underscore") << "Big_Mouse_WIRELESS" << "Big";
        QTest::newRow("plain") << "ZEPHRA" << "ZEPHRA";
        QTest::newRow("case counts") << "zephra_wireless" << "zephra_wireless";
        QTest::newRow("no rule") << "Edris_PRO" << "Edris_PRO";
        QTest::newRow("empty") << "" << "";
    }

    void namingRules()
    {
        QFETCH(QString, typeName);
        QFETCH(QString, shown);
        // displayName is called without a list instance, so the rules depend only on the type
        // name.
        QCOMPARE(HEquipmentList::displayName(typeName), shown);
    }

    // QMap keeps its keys sorted, so the insertion order here does not matter; the expected order
    // is wired keyboard, wireless keyboard, RGB keyboard, mouse, then the unknown id.
    void listIsBuiltInProductIdOrder()
    {
        HEquipmentList list;
        QMap<int, QString> connected;
        connected.insert(kUnknownPid, QStringLiteral("path-unknown"));
        connected.insert(DeviceIds::kKeyboardWireless, QStringLiteral("path-wireless"));
        connected.insert(DeviceIds::kKeyboardWired, QStringLiteral("path-wired"));
        connected.insert(DeviceIds::kRgbKeyboard, QStringLiteral("path-rgb"));
        connected.insert(DeviceIds::kAbberly, QStringLiteral("path-mouse"));
        list.initEquipmentList(connected);

        const QVector<HEquipmentItem> items = list.items();
        QCOMPARE(items.size(), 5);
        // Both keyboards share the shown name and picture; the wireless one has its own type
        // string and its trailing link flag set.
        const HEquipmentItem wired{"ZEPHRA", kKeyboardPicture, DeviceIds::kKeyboardWired, "keyboard", false,
                                   "path-wired"};
        const HEquipmentItem wireless{"ZEPHRA", kKeyboardPicture, DeviceIds::kKeyboardWireless,
                                      "quenby-8a_wireless", false, "path-wireless", true};
        // An id with no model still gets an item that keeps its path, but its name, picture and
        // type are empty.
        const HEquipmentItem unknown{"", "", kUnknownPid, "", false, "path-unknown"};
        QVERIFY(items.at(0) == wired);
        QVERIFY(items.at(1) == wireless);
        // The picker draws the RGB keyboard as a keyboard too (it had the mouse's picture); a mouse has no type.
        QCOMPARE(items.at(2).pid, int(DeviceIds::kRgbKeyboard));
        QCOMPARE(items.at(2).type, QStringLiteral("keyboard"));
        QCOMPARE(items.at(3).pid, int(DeviceIds::kAbberly));
        QCOMPARE(items.at(3).type, QString());
        QVERIFY(items.at(4) == unknown);
    }

    void resetIsAnnouncedBeforeTheItemsChange()
    {
        HEquipmentList list;
        list.insertItemAt(DeviceIds::kKeyboardWired, QStringLiteral("a"));
        list.insertItemAt(DeviceIds::kKeyboardWireless, QStringLiteral("b"));
        QList<int> sizesAtAnnouncement;
        // The lambda reads the size at the moment preResetItems fires, so each recorded size is
        // the content before that call changed it.
        connect(&list, &HEquipmentList::preResetItems, this, [&] { sizesAtAnnouncement << list.getItemSize(); });

        list.initEquipmentList({{DeviceIds::kKeyboardWired, QStringLiteral("a")}});
        list.clearItems();
        list.resetEquipmentList();
        // 2 is the two inserted items before the rebuild, 1 is the rebuilt single item before the
        // clear, and 0 is the already empty list before the reset: one announcement per call, each
        // before the change.
        QCOMPARE(sizesAtAnnouncement, (QList<int>{2, 1, 0}));
        QCOMPARE(list.getItemSize(), 0);
    }

    // Columns: the product id to delete, the index (-1 means search by product id), and the row
    // expected to go, or -1 when nothing may be removed.
    void deletingItems_data()
    {
        QTest::addColumn<int>("pid");
        QTest::addColumn<int>("index");
        QTest::addColumn<int>("removedRow");
        // Rows 0 and 2 both hold the wired keyboard; only the first match, row 0, is removed.
        QTest::newRow("by product id, first match") << int(DeviceIds::kKeyboardWired) << -1 << 0;
        // With an index given, the product id 0 is not looked at and row 2 goes.
        QTest::newRow("by index") << 0 << 2 << 2;
        QTest::newRow("unknown product id") << kUnknownPid << -1 << -1;
        // A given index takes precedence over a matching product id, so an index out of range
        // removes nothing even though the id exists.
        QTest::newRow("index past the end") << int(DeviceIds::kKeyboardWired) << 3 << -1;
        QTest::newRow("negative index") << int(DeviceIds::kKeyboardWired) << -2 << -1;
    }

    void deletingItems()
    {
        QFETCH(int, pid);
        QFETCH(int, index);
        QFETCH(int, removedRow);
        HEquipmentList list;
        list.insertItemAt(DeviceIds::kKeyboardWired, QStringLiteral("a"));
        list.insertItemAt(DeviceIds::kKeyboardWireless, QStringLiteral("b"));
        list.insertItemAt(DeviceIds::kKeyboardWired, QStringLiteral("c"));
        HEquipmentModel model;
        QAbstractItemModelTester tester(&model, QAbstractItemModelTester::FailureReportingMode::QtTest);
        model.setEquipmentList(&list);
        // rowsRemoved carries (parent, first, last); argument 1 is the first removed row.
        QSignalSpy removed(&model, &QAbstractItemModel::rowsRemoved);
        QSignalSpy announced(&list, &HEquipmentList::preItemDeleted);

        // The path is not compared.
        list.deleteItemAt(pid, QStringLiteral("c"), index);
        // When nothing is removed the list must not even announce a deletion, and the model keeps
        // its three rows.
        if (removedRow == -1) {
            QCOMPARE(announced.count(), 0);
            QCOMPARE(model.rowCount(), 3);
            return;
        }
        QCOMPARE(removed.count(), 1);
        QCOMPARE(removed.first().at(1).toInt(), removedRow);
        QCOMPARE(model.rowCount(), 2);
    }

    void modelRolesAndRows()
    {
        HEquipmentModel model;
        QAbstractItemModelTester tester(&model, QAbstractItemModelTester::FailureReportingMode::QtTest);
        QCOMPARE(model.rowCount(), 0);
        // On an empty model index(0, 0) is invalid, and data on it must give an invalid QVariant
        // rather than fail.
        QVERIFY(!model.data(model.index(0, 0), HEquipmentModel::TextRole).isValid());

        HEquipmentList list;
        // Binding a list is announced once through equipmentListChanged.
        QSignalSpy changed(&model, &HEquipmentModel::equipmentListChanged);
        model.setEquipmentList(&list);
        QCOMPARE(changed.count(), 1);
        list.insertItemAt(DeviceIds::kKeyboardWired, QStringLiteral("path"));
        QCOMPARE(model.rowCount(), 1);
        // The model is flat: a row has no children.
        QCOMPARE(model.rowCount(model.index(0, 0)), 0);

        const QModelIndex row = model.index(0, 0);
        const QHash<int, QByteArray> names = model.roleNames();
        // The roles start at 257 (one past Qt::UserRole): text 257, picture 258, product id 259 as
        // an int, type 260, a bool at 261, path 262 and wireless 263.
        QCOMPARE(names.value(257), QByteArray("text"));
        QCOMPARE(names.value(262), QByteArray("path"));
        QCOMPARE(model.data(row, 257), QVariant(QStringLiteral("ZEPHRA")));
        QCOMPARE(model.data(row, 258), QVariant(kKeyboardPicture));
        QCOMPARE(model.data(row, 259).userType(), int(QMetaType::Int));
        QCOMPARE(model.data(row, 259).toInt(), int(DeviceIds::kKeyboardWired));
        QCOMPARE(model.data(row, 260), QVariant(QStringLiteral("keyboard")));
        QCOMPARE(model.data(row, 261).userType(), int(QMetaType::Bool));
        QCOMPARE(model.data(row, 262), QVariant(QStringLiteral("path")));
        // The link the chooser marks, from the catalogue: the wired keyboard by cable.
        QCOMPARE(names.value(263), QByteArray("wireless"));
        QCOMPARE(model.data(row, 263), QVariant(false));
        // Only the named roles are served; the standard display role gives nothing.
        QVERIFY(!model.data(row, Qt::DisplayRole).isValid());

        // Rebuilds come through as resets.
        QSignalSpy reset(&model, &QAbstractItemModel::modelReset);
        // A rebuild of the bound list reaches views as a single modelReset, not as row inserts;
        // the second row is the wireless keyboard, so its wireless role is true.
        list.initEquipmentList({{DeviceIds::kKeyboardWired, "a"}, {DeviceIds::kKeyboardWireless, "b"}});
        QCOMPARE(reset.count(), 1);
        QCOMPARE(model.rowCount(), 2);
        QCOMPARE(model.data(model.index(1, 0), 263), QVariant(true));
    }

    void anotherListTakesOver()
    {
        HEquipmentModel model;
        QAbstractItemModelTester tester(&model, QAbstractItemModelTester::FailureReportingMode::QtTest);
        HEquipmentList first;
        model.setEquipmentList(&first);
        HEquipmentList second;
        second.insertItemAt(DeviceIds::kKeyboardWireless);
        // Binding the second list replaces the first, and the row count follows the new list at
        // once.
        model.setEquipmentList(&second);
        QCOMPARE(model.rowCount(), 1);

        // The first list no longer moves the model's rows.
        QSignalSpy inserted(&model, &QAbstractItemModel::rowsInserted);
        // The first list is no longer bound, so its insert must reach neither the model's signals
        // nor its row count.
        first.insertItemAt(DeviceIds::kKeyboardWired);
        QCOMPARE(inserted.count(), 0);
        QCOMPARE(model.rowCount(), 1);

        {
            // This list is destroyed at the end of the block while it is still bound to the model.
            HEquipmentList shortLived;
            shortLived.insertItemAt(DeviceIds::kKeyboardWired);
            model.setEquipmentList(&shortLived);
        }
        // The model drops a bound list when that list is destroyed, leaving no list and no rows
        // instead of a dangling pointer.
        QCOMPARE(model.equipmentList(), nullptr);
        QCOMPARE(model.rowCount(), 0);
    }
};

// Creates the application object that the models and signal spies need, then runs every private
// slot as a test.
QTEST_MAIN(TestEquipment)
#include "tst_equipment.moc"
