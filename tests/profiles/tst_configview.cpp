/*
 * Tests how HConfigView reads a device's profile folder into a list and keeps it current, and how
 * HConfigModel shows that list as rows. The list always starts with a "*" placeholder. Rows for
 * each ".json" profile follow, with "Default configuration" ahead of the rest, which are in
 * case-insensitive order. Each test first writes files into the fixture's mFolder with fill, then
 * calls initFromFile, and then checks the view's items, the tips and configPath on mServices, or
 * the signals the model emits. Later tests cover saving pictures, renaming with its checks,
 * detaching a model from its view and creating these types from QML.
 */
#include "ModelChanges.h"
#include "ProfileListFixture.h"

#include "app/UIManager.h"
#include "common/ProgramFolders.h"
#include "profiles/HConfigModel.h"
#include "profiles/HConfigView.h"
#include "profiles/KConfigFileController.h"

#include <QAbstractItemModelTester>
#include <QImage>
#include <QQmlComponent>
#include <QQmlContext>
#include <QQmlEngine>
#include <QSignalSpy>
#include <QStandardPaths>
#include <QtTest>

#include <memory>

namespace {

// Writes the content as the whole file; the default "{}" makes a file that exists but is no
// decodable image, even when it is named ".png".
void touch(const QString& path, const QByteArray& content = "{}")
{
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write(content);
}

// Texts of all items in list order, the "*" placeholder included.
QStringList texts(const HConfigView& view)
{
    QStringList out;
    for (const HConfigViewItem& item : view.items())
        out << item.text;
    return out;
}

// Gives "<missing>" for a file that cannot be opened, so a missing file never compares equal to an
// empty one.
QByteArray contentOf(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("<missing>");
}

} // namespace

// A device's profile folder below the test profile root, a list and the controller behind it.
class TestConfigView : public QObject, private ProfileListFixture
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();

    void listFromFolder_data();
    void listFromFolder();
    void missingFolderKeepsTheList();
    void readAgainChangesOnlyWhatChanged_data();
    void readAgainChangesOnlyWhatChanged();
    void indexesOutsideTheList();
    void insertionLimitAndNames();
    void currentProfileIndex();
    void picturesForProfilesWithout();
    void pictureThatCannotBeRead();
    void rename_data();
    void rename();
    void renameMovesThePicture();
    void modelFollowsTheView();
    void modelWithoutView();
    void qmlTypes();

private:
    void fill(const QStringList& files);
};

// Test mode moves the standard locations under a ".qttest" folder, so profiles written here never
// mix with a user's; the check stops the run if the profile root did not move.
void TestConfigView::initTestCase()
{
    QStandardPaths::setTestModeEnabled(true);
    QVERIFY(ProgramFolders::profileRoot().contains(QLatin1String(".qttest")));
}

// Each test function starts from a fresh list and folder, and stops at once if the fixture cannot
// build them.
void TestConfigView::init()
{
    QVERIFY(setUpList());
}

void TestConfigView::cleanup()
{
    tearDownList();
}

// Every file, pictures included, gets the "{}" content, so a listed picture exists but cannot be
// decoded.
void TestConfigView::fill(const QStringList& files)
{
    for (const QString& file : files)
        touch(mFolder + "/" + file);
}

void TestConfigView::listFromFolder_data()
{
    QTest::addColumn<QStringList>("files");
    QTest::addColumn<QStringList>("shown");
    QTest::addColumn<QStringList>("pictures");

    // Expected pictures are file URLs under the profile root's "ZEPHRA" folder, so mFolder is
    // compared as lying there.
    const QString url = QUrl::fromLocalFile(ProgramFolders::profileRoot() + "/ZEPHRA/").toString();
    // A profile whose picture is missing is listed all the same; the list shows the default picture for it.
    QTest::newRow("profiles with and without a picture")
        << QStringList {"Default configuration.json",
                        "Default configuration.png",
                        "b.json",
                        "b.png",
                        "A.json",
                        "A.png",
                        "c.json"}
        << QStringList {"*", "Default configuration", "A", "b", "c"}
        << QStringList {"", url + "Default configuration.png", url + "A.png", url + "b.png", ""};
    QTest::newRow("the default profile is listed without its picture")
        << QStringList {"Default configuration.json"} << QStringList {"*", "Default configuration"}
        << QStringList {"", ""};
    // Only ".json" files make profiles: a lone picture and other files leave just the placeholder.
    QTest::newRow("a picture alone is no profile")
        << QStringList {"z.png", "notes.txt"} << QStringList {"*"} << QStringList {""};
}

void TestConfigView::listFromFolder()
{
    QFETCH(QStringList, files);
    QFETCH(QStringList, shown);
    QFETCH(QStringList, pictures);
    fill(files);

    mView->initFromFile(mFolder);
    QCOMPARE(texts(*mView), shown);
    QStringList images;
    for (const HConfigViewItem& item : mView->items())
        images << item.image;
    QCOMPARE(images, pictures);
}

void TestConfigView::missingFolderKeepsTheList()
{
    fill({"A.json", "A.png"});
    mView->initFromFile(mFolder);
    // The spy proves that neither a missing folder nor a call with no folder resets the list; the
    // earlier items stay.
    QSignalSpy reset(mView.get(), &HConfigView::preResetItems);

    mView->initFromFile(mFolder + "/missing");
    // Without a device there is no profile folder to read.
    mView->initFromFile();
    QCOMPARE(reset.size(), 0);
    QCOMPARE(texts(*mView), (QStringList {"*", "A"}));
}

// The list read again changes only the entries that changed, so that a view makes again only their cards: the
// profile page reads the list each time it is shown, and a reset made every card again.
void TestConfigView::readAgainChangesOnlyWhatChanged_data()
{
    QTest::addColumn<QStringList>("added");
    QTest::addColumn<QStringList>("removed");
    QTest::addColumn<QStringList>("shown");
    QTest::addColumn<QString>("changes"); // rows inserted (+), removed (-) and changed in place (~)
    // The start is A (with picture) and C (without), that is rows 0 "*", 1 "A" and 2 "C"; B sorts
    // between them and is inserted at row 2, and D is appended at row 3.
    QTest::newRow("nothing changed") << QStringList() << QStringList() << QStringList {"*", "A", "C"} << "";
    QTest::newRow("one added in the middle") << QStringList {"B.json"} << QStringList()
                                             << QStringList {"*", "A", "B", "C"} << "+2";
    QTest::newRow("one added at the end") << QStringList {"D.json"} << QStringList()
                                          << QStringList {"*", "A", "C", "D"} << "+3";
    QTest::newRow("one removed") << QStringList() << QStringList {"A.json", "A.png"} << QStringList {"*", "C"}
                                 << "-1";
    QTest::newRow("a picture added") << QStringList {"C.png"} << QStringList() << QStringList {"*", "A", "C"}
                                     << "~2";
    // A rename is a removal and an insertion at the same row: C leaves row 2, and B takes row 2.
    QTest::newRow("renamed") << QStringList {"B.json"} << QStringList {"C.json"} << QStringList {"*", "A", "B"}
                             << "-2 +2";
}

void TestConfigView::readAgainChangesOnlyWhatChanged()
{
    QFETCH(QStringList, added);
    QFETCH(QStringList, removed);
    QFETCH(QStringList, shown);
    QFETCH(QString, changes);
    fill({"A.json", "A.png", "C.json"});
    HConfigModel model;
    // The tester checks every signal the model emits against its rows; the model is attached
    // before the first read so that read fills it.
    QAbstractItemModelTester tester(&model, QAbstractItemModelTester::FailureReportingMode::QtTest);
    model.setConfigView(mView.get());
    mView->initFromFile(mFolder);

    // Recording starts after the first read, so only the second read's changes are compared.
    ModelChanges seen(&model);
    for (const QString& name : removed)
        QVERIFY(QFile::remove(mFolder + "/" + name));
    fill(added);
    mView->initFromFile(mFolder);

    QCOMPARE(seen.text(), changes);
    QCOMPARE(texts(*mView), shown);
    QStringList rows;
    for (int row = 0; row < model.rowCount(); ++row)
        rows << model.data(model.index(row), HConfigModel::TextRole).toString();
    QCOMPARE(rows, shown);
    // A picture added to C changes row 2 in place, and the image role now points at the new file.
    if (added.contains("C.png"))
        QVERIFY(model.data(model.index(2), HConfigModel::ImageRole).toString().endsWith("/C.png"));
}

void TestConfigView::indexesOutsideTheList()
{
    // Before any read, and for a negative index, the text is empty rather than an error.
    QCOMPARE(mView->getItemText(0), QString());
    QCOMPARE(mView->getItemText(-1), QString());

    fill({"A.json", "A.png"});
    mView->initFromFile(mFolder);
    QCOMPARE(mView->getItemText(-1), QString());
    QCOMPARE(mView->getItemText(1), QString("A"));
    QCOMPARE(mView->getItemText(2), QString("A"));
    QCOMPARE(mView->getItemText(3), QString());
    // Rows outside the list are refused by every call that takes an index, and deleting them emits
    // nothing.
    QVERIFY(!mView->changedItemAt(2, "x", false, ""));
    QVERIFY(!mView->changedItemAt(-1, "x", false, ""));
    QVERIFY(!mView->fileIsFolder(-1));
    QVERIFY(!mView->fileIsFolder(1));

    QSignalSpy deleted(mView.get(), &HConfigView::preItemDeleted);
    mView->deleteItemAt(-1);
    mView->deleteItemAt(2);
    QCOMPARE(deleted.size(), 0);
    // Deleting row 1 removes the only profile and leaves the placeholder.
    mView->deleteItemAt(1);
    QCOMPARE(texts(*mView), (QStringList {"*"}));
}

void TestConfigView::insertionLimitAndNames()
{
    // An insertion with no index appends. The ".json" ending is dropped from the text, and the new
    // item shows the built-in picture.
    QVERIFY(mView->insertItemAt("New configuration 3.json"));
    QCOMPARE(mView->items().constLast(),
             (HConfigViewItem {"New configuration 3", false, "qrc:/common/newUI/configPic1.png"}));
    // The ending is dropped from any file name, so "Mouse.old" shows as "Mouse".
    QVERIFY(mView->insertItemAt("Mouse.old", 0));
    QCOMPARE(mView->getItemText(0), QString("Mouse"));

    // Fills to the limit one item at a time, so the count reaches kMaxItems exactly; the last
    // check shows that limit is 50.
    while (mView->getItemValue() < HConfigView::kMaxItems)
        QVERIFY(mView->insertItemAt("filler"));
    QSignalSpy inserted(mView.get(), &HConfigView::preItemInserted);
    QVERIFY(!mView->insertItemAt("one more"));
    QCOMPARE(inserted.size(), 0);
    QCOMPARE(mView->getItemValue(), 50);
}

// Maps the current configPath to its row: rows are 0 "*", 1 "Default configuration", 2 "b"; a name
// not listed gives 0, the placeholder.
void TestConfigView::currentProfileIndex()
{
    fill({"Default configuration.json", "b.json", "b.png"});
    mView->initFromFile(mFolder);
    mServices->configPath = "b.json";
    QCOMPARE(mView->getItemIndex(), 2);
    mServices->configPath = "Default configuration.json";
    QCOMPARE(mView->getItemIndex(), 1);
    mServices->configPath = "gone.json";
    QCOMPARE(mView->getItemIndex(), 0);
}

void TestConfigView::picturesForProfilesWithout()
{
    const QString source = mFolder + "/../source.png";
    QImage image(4, 4, QImage::Format_RGB32);
    image.fill(Qt::red);
    // Stored without compression: encoded again, it would come out otherwise.
    QVERIFY(image.save(source, "PNG", 100));
    // B's picture is emptied after fill, to stand for a picture file left empty earlier.
    fill({"Default configuration.json", "A.json", "A.png", "B.json"});
    touch(mFolder + "/B.png", QByteArray());
    mView->initFromFile(mFolder);
    QVERIFY(mView->insertItemAt("New configuration.json"));

    // With no name, savePicture writes the source for every profile without a usable picture:
    // Default configuration (none), B (empty) and the inserted New configuration.
    QVERIFY(mView->savePicture(source, mFolder + "/"));
    QVERIFY(!QImage(mFolder + "/Default configuration.png").isNull());
    // A PNG is written as it is, not encoded again.
    QCOMPARE(contentOf(mFolder + "/Default configuration.png"), contentOf(source));
    // An empty picture file left behind earlier is replaced.
    QVERIFY(!QImage(mFolder + "/B.png").isNull());
    QVERIFY(!QImage(mFolder + "/New configuration.png").isNull());
    // A picture that is there stays as it is.
    QCOMPARE(contentOf(mFolder + "/A.png"), QByteArray("{}"));

    // With a name, only that profile's picture is written; a resource that does not exist fails
    // and leaves the old file.
    QVERIFY(mView->savePicture("qrc:/missing.png", mFolder + "/", "A") == false);
    QCOMPARE(contentOf(mFolder + "/A.png"), QByteArray("{}"));
    QVERIFY(mView->savePicture("file://" + source, mFolder + "/", "A"));
    QVERIFY(!QImage(mFolder + "/A.png").isNull());
    // A picture of another format is written as PNG.
    const QString bitmap = mFolder + "/../source.bmp";
    QVERIFY(image.save(bitmap, "BMP"));
    QVERIFY(mView->savePicture(bitmap, mFolder + "/", "C"));
    // The file starts with the standard PNG signature, and its red pixel shows the BMP's content
    // came through the conversion.
    QVERIFY(contentOf(mFolder + "/C.png").startsWith("\x89PNG\r\n\x1a\n"));
    QCOMPARE(QImage(mFolder + "/C.png").pixelColor(0, 0), QColor(Qt::red));
    // The name becomes the file's: one that is not a profile name writes nothing, here or elsewhere.
    QVERIFY(!mView->savePicture(source, mFolder + "/", "../Escaped"));
    QVERIFY(!mView->savePicture(source, mFolder + "/", ""));
    QVERIFY(!QFile::exists(mFolder + "/../Escaped.png"));
    QVERIFY(!QFile::exists(mFolder + "/.png"));
}

void TestConfigView::pictureThatCannotBeRead()
{
    touch(mFolder + "/../empty.png", QByteArray());
    fill({"Default configuration.json"});
    mView->initFromFile(mFolder);

    // An empty or unreadable picture writes nothing, not even an empty file.
    QVERIFY(!mView->savePicture(mFolder + "/../empty.png", mFolder + "/"));
    QVERIFY(!mView->savePicture(mFolder + "/../empty.png", mFolder + "/", "Mine"));
    // writePictureFile refuses empty data outright.
    QVERIFY(!mView->writePictureFile(mFolder + "/Mine.png", QByteArray()));
    QVERIFY(!QFile::exists(mFolder + "/Default configuration.png"));
    QVERIFY(!QFile::exists(mFolder + "/Mine.png"));
    // A later good picture is still written.
    QVERIFY(mView->writePictureFile(mFolder + "/Mine.png", QByteArray("png")));
    QCOMPARE(contentOf(mFolder + "/Mine.png"), QByteArray("png"));
}

void TestConfigView::rename_data()
{
    QTest::addColumn<QString>("newName");
    QTest::addColumn<QString>("tip");

    // Every refusal shows one tip with the "1:" prefix; a blank name counts as empty.
    QTest::newRow("empty") << ""
                           << "1:The profile name cannot be empty";
    QTest::newRow("blank") << "   "
                           << "1:The profile name cannot be empty";
    QTest::newRow("listed") << "b"
                            << "1:The profile name cannot be the same";
    // c has no picture but its ".json" exists, so the name is taken all the same.
    QTest::newRow("file without picture") << "c"
                                          << "1:The profile name cannot be the same";
    QTest::newRow("separator") << "x/y"
                               << "1:The profile name is not valid";
    QTest::newRow("backslash") << "x\\y"
                               << "1:The profile name is not valid";
    QTest::newRow("dot dot") << ".."
                             << "1:The profile name is not valid";
    // A name of 251 characters is refused as invalid.
    QTest::newRow("too long") << QString(251, QLatin1Char('a')) << "1:The profile name is not valid";
    QTest::newRow("control character") << "a\nb"
                                       << "1:The profile name is not valid";
    QTest::newRow("accepted") << "Shooter"
                              << "";
}

void TestConfigView::rename()
{
    QFETCH(QString, newName);
    QFETCH(QString, tip);
    fill({"A.json", "A.png", "b.json", "b.png", "c.json"});
    mView->initFromFile(mFolder);
    mServices->configPath = "b.json";
    const QVector<HConfigViewItem> before = mView->items();
    QSignalSpy renamed(mView.get(), &HConfigView::updateCurrentFileName);

    // Renames row 1, profile A. The path has no ending, and the picture URL given is what the item
    // shows afterwards.
    const bool ok = mView->setCurrentConfigName(mFolder + "/A", newName, "file:///x.png", 1);
    QCOMPARE(ok, tip.isEmpty());
    // A refused name changes nothing: one tip, the same items, the same current profile, no signal
    // and both of A's files in place.
    if (!ok) {
        QCOMPARE(mServices->tips, QStringList {tip});
        QCOMPARE(mView->items(), before);
        QCOMPARE(mServices->configPath, QString("b.json"));
        QCOMPARE(renamed.size(), 0);
        QVERIFY(QFile::exists(mFolder + "/A.json") && QFile::exists(mFolder + "/A.png"));
        return;
    }
    QVERIFY(mServices->tips.isEmpty());
    QCOMPARE(mView->items().at(1), (HConfigViewItem {newName, false, "file:///x.png"}));
    // The test expects configPath to follow the renamed profile, although b was the current one.
    QCOMPARE(mServices->configPath, newName + ".json");
    QCOMPARE(renamed.size(), 1);
    QVERIFY(!QFile::exists(mFolder + "/A.json") && !QFile::exists(mFolder + "/A.png"));
    QVERIFY(QFile::exists(mFolder + "/" + newName + ".json") && QFile::exists(mFolder + "/" + newName + ".png"));
}

void TestConfigView::renameMovesThePicture()
{
    fill({"A.json", "A.png", "Default configuration.json"});
    mView->initFromFile(mFolder);

    // The placeholder and rows outside the list name no profile.
    QVERIFY(!mView->setCurrentConfigName(mFolder + "/A", "B", "", 0));
    QVERIFY(!mView->setCurrentConfigName(mFolder + "/A", "B", "", 3));
    // A profile outside the profile folders is never touched.
    touch(mFolder + "/../../outside.json");
    // A path two folders above the device folder is refused and its file left, and each of the
    // three refusals adds its own tip.
    QVERIFY(!mView->setCurrentConfigName(mFolder + "/../../outside", "B", "", 2));
    QVERIFY(QFile::exists(mFolder + "/../../outside.json"));
    QCOMPARE(mServices->tips,
             (QStringList {"1:Failed to rename the profile", "1:Failed to rename the profile",
                           "1:Failed to rename the profile"}));

    // A page that renamed the files itself gets the list and the current profile updated.
    QVERIFY(QFile::rename(mFolder + "/A.json", mFolder + "/Z.json"));
    QVERIFY(QFile::rename(mFolder + "/A.png", mFolder + "/Z.png"));
    // The files already carry the new name, yet the call succeeds and updates row 2 and the
    // current profile.
    QVERIFY(mView->setCurrentConfigName(mFolder + "/A", "Z", "file:///Z.png", 2));
    QCOMPARE(mView->items().at(2).text, QString("Z"));
    QCOMPARE(mServices->configPath, QString("Z.json"));

    // The default profile has no picture: only its document is renamed.
    QVERIFY(mView->setCurrentConfigName(mFolder + "/Default configuration", "Mine", "", 1));
    QVERIFY(QFile::exists(mFolder + "/Mine.json"));
    QVERIFY(!QFile::exists(mFolder + "/Mine.png"));
}

void TestConfigView::modelFollowsTheView()
{
    HConfigModel model;
    QAbstractItemModelTester tester(&model, QAbstractItemModelTester::FailureReportingMode::QtTest);
    QSignalSpy reset(&model, &QAbstractItemModel::modelReset);
    model.setConfigView(mView.get());
    // Attaching a view resets the model once, so rows come from the view's current items.
    QCOMPARE(reset.size(), 1);

    fill({"A.json", "A.png"});
    mView->initFromFile(mFolder);
    QCOMPARE(model.rowCount(), 2);
    QCOMPARE(model.data(model.index(1), HConfigModel::TextRole).toString(), QString("A"));
    QCOMPARE(model.data(model.index(1), HConfigModel::IsDirRole).toBool(), false);
    QVERIFY(model.data(model.index(1), HConfigModel::ImageRole).toString().endsWith("/ZEPHRA/A.png"));
    // Only the model's own roles give data; the display role gives an invalid value.
    QVERIFY(!model.data(model.index(1), Qt::DisplayRole).isValid());

    QSignalSpy inserted(&model, &QAbstractItemModel::rowsInserted);
    QSignalSpy removed(&model, &QAbstractItemModel::rowsRemoved);
    mView->insertItemAt("B.json");
    mView->deleteItemAt(0);
    QCOMPARE(inserted.size(), 1);
    // Argument 1 of rowsInserted is the first new row: B is appended after "*" and "A", at row 2.
    QCOMPARE(inserted.at(0).at(1).toInt(), 2);
    QCOMPARE(removed.size(), 1);
    QCOMPARE(model.rowCount(), 2);

    const QHash<int, QByteArray> roles = model.roleNames();
    // The roles start at 257, one above Qt::UserRole (256): text 257, isDir 258, image 259.
    QCOMPARE(roles.value(257), QByteArray("text"));
    QCOMPARE(roles.value(258), QByteArray("isDir"));
    QCOMPARE(roles.value(259), QByteArray("image"));

    // A view that goes away leaves an empty model.
    mView.reset();
    QCOMPARE(model.rowCount(), 0);
}

void TestConfigView::modelWithoutView()
{
    HConfigModel model;
    QCOMPARE(model.rowCount(), 0);
    QVERIFY(!model.data(model.index(0), HConfigModel::TextRole).isValid());

    model.setConfigView(mView.get());
    mView->insertItemAt("A.json");
    QSignalSpy reset(&model, &QAbstractItemModel::modelReset);
    // Detaching the view resets the model once and cuts its signals, so later insertions in the
    // view reach no model.
    model.setConfigView(nullptr);
    QCOMPARE(reset.size(), 1);
    QCOMPARE(model.rowCount(), 0);
    // The old view no longer reaches the model.
    QSignalSpy inserted(&model, &QAbstractItemModel::rowsInserted);
    mView->insertItemAt("B.json");
    QCOMPARE(inserted.size(), 0);
    // An index kept from before the list shrank gives nothing.
    model.setConfigView(mView.get());
    // Row 1 exists while the view holds its items; after two deletions the same index is past the
    // end and gives an invalid value.
    const QModelIndex stale = model.index(1);
    QVERIFY(stale.isValid());
    mView->deleteItemAt(1);
    mView->deleteItemAt(0);
    QVERIFY(!model.data(stale, HConfigModel::TextRole).isValid());
}

void TestConfigView::qmlTypes()
{
    // The UIManager lives while both components are loaded from the "Model 1.0" import.
    UIManager manager;
    QQmlEngine engine;
    engine.rootContext()->setContextProperty("h_configView", mView.get());
    QQmlComponent component(&engine);
    // The model can be made in QML, and its configView property takes the object set as a context
    // property.
    component.setData("import QtQml 2.15\nimport Model 1.0\nHConfigModel { configView: h_configView }", QUrl());
    std::unique_ptr<QObject> object(component.create());
    QVERIFY2(object, qPrintable(component.errorString()));
    auto* model = qobject_cast<HConfigModel*>(object.get());
    QVERIFY(model);
    QCOMPARE(model->configView(), mView.get());

    QQmlComponent view(&engine);
    view.setData("import QtQml 2.15\nimport Model 1.0\nHConfigview {}", QUrl());
    // The list itself is known to QML but made only by the program.
    QTest::ignoreMessage(QtWarningMsg, "QQmlComponent: Component is not ready");
    QVERIFY(!view.create());
    QVERIFY(view.isError());
}

QTEST_MAIN(TestConfigView)
#include "tst_configview.moc"
