#include "ProfileListFixture.h"
#include "TestWait.h"

#include "common/ProgramFolders.h"

#include <QSignalSpy>
#include <QStandardPaths>
#include <QThreadPool>
#include <QtTest>

#include <memory>

namespace {

void touch(const QString& path)
{
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write("{}");
}

QStringList texts(const HConfigView& view)
{
    QStringList out;
    for (const HConfigViewItem& item : view.items())
        out << item.text;
    return out;
}

// Until every read handed to the pool has run; their answers wait, unseen, in the event queue.
void letTheReadsRun()
{
    QThreadPool::globalInstance()->waitForDone();
}

} // namespace

// The profile list read on the pool, as the window reads it: the answer shown in a turn of its own, never one that
// the list or the disk has overtaken.
class TestProfileFolderRead : public QObject, private ProfileListFixture
{
    Q_OBJECT

private slots:
    void initTestCase()
    {
        QStandardPaths::setTestModeEnabled(true);
        QVERIFY(ProgramFolders::profileRoot().contains(QLatin1String(".qttest")));
    }

    void init()
    {
        QVERIFY(setUpList());
        mOther = ProgramFolders::profileRoot() + "/ULVERD";
        QVERIFY(QDir().mkpath(mOther));
    }

    void cleanup() { tearDownList(); }

    // The list changes only once the answer comes, then says so; getItemIndexAgain only when asked to.
    void answerComesInATurnOfItsOwn_data()
    {
        QTest::addColumn<bool>("announce");
        QTest::newRow("read") << false;
        QTest::newRow("read and announced") << true;
    }
    void answerComesInATurnOfItsOwn()
    {
        QFETCH(bool, announce);
        touch(mFolder + "/A.json");
        QSignalSpy read(mView.get(), &HConfigView::folderRead);
        QSignalSpy again(mView.get(), &HConfigView::getItemIndexAgain);
        mView->readFolder(mFolder, announce);
        QCOMPARE(texts(*mView), QStringList());
        QVERIFY(read.isEmpty());

        WAIT_COMPARE(read.size(), 1);
        QCOMPARE(texts(*mView), (QStringList {"*", "A"}));
        QCOMPARE(again.size(), announce ? 1 : 0);
    }

    // A profile saved just before the list is asked for is in the list that answers.
    void aSaveJustMadeIsListed()
    {
        touch(mFolder + "/A.json");
        mView->initFromFile(mFolder);
        touch(mFolder + "/B.json");
        QSignalSpy read(mView.get(), &HConfigView::folderRead);
        mView->readFolder(mFolder);
        WAIT_COMPARE(read.size(), 1);
        QCOMPARE(texts(*mView), (QStringList {"*", "A", "B"}));
    }

    // The folder read before a profile was made and put in the list: the answer, older than the entry, does not
    // take it out again; the folder is read once more and the entry stays.
    void anEntryMadeWhileTheReadWasOnItsWayStays()
    {
        touch(mFolder + "/A.json");
        mView->initFromFile(mFolder);
        QSignalSpy read(mView.get(), &HConfigView::folderRead);
        QSignalSpy removed(mView.get(), &HConfigView::preItemDeleted);
        mView->readFolder(mFolder);
        letTheReadsRun();
        touch(mFolder + "/B.json");
        QVERIFY(mView->insertItemAt("B.json"));

        WAIT_COMPARE(read.size(), 1);
        QCOMPARE(texts(*mView), (QStringList {"*", "A", "B"}));
        QVERIFY(removed.isEmpty());
    }

    // A profile added at the end of the list, where its name does not belong: the answer moves its entry alone,
    // and the other cards (the add card first) are not made again.
    void anEntryOutOfOrderMovesAlone()
    {
        touch(mFolder + "/A.json");
        touch(mFolder + "/C.json");
        mView->initFromFile(mFolder);
        touch(mFolder + "/B.json");
        QVERIFY(mView->insertItemAt("B.json"));
        QCOMPARE(texts(*mView), (QStringList {"*", "A", "C", "B"}));
        QSignalSpy reset(mView.get(), &HConfigView::preResetItems);
        QSignalSpy removed(mView.get(), &HConfigView::preItemDeleted);
        QSignalSpy read(mView.get(), &HConfigView::folderRead);
        mView->readFolder(mFolder);

        WAIT_COMPARE(read.size(), 1);
        QCOMPARE(texts(*mView), (QStringList {"*", "A", "B", "C"}));
        QVERIFY(reset.isEmpty());
        QCOMPARE(removed.size(), 1);
        QCOMPARE(removed.at(0).at(0).toInt(), 2);
    }

    // The folder of the device left and the one of the device that came, asked for one after the other: the list
    // never shows the first (its cards would be seen with the new device).
    void onlyTheLastReadShows()
    {
        touch(mFolder + "/Zephra's.json");
        touch(mOther + "/Ulverd's.json");
        QStringList shown;
        connect(mView.get(), &HConfigView::postResetItems, this, [&] { shown << texts(*mView).join(","); });
        QSignalSpy read(mView.get(), &HConfigView::folderRead);
        mView->readFolder(mFolder);
        letTheReadsRun();
        mView->readFolder(mOther, true);

        WAIT_COMPARE(read.size(), 1);
        QCOMPARE(shown, QStringList {"*,Ulverd's"});
    }

    // Without a device there is no folder: the list stays, and those waiting for the read learn at once.
    void noFolderKeepsTheList()
    {
        touch(mFolder + "/A.json");
        mView->initFromFile(mFolder);
        QSignalSpy read(mView.get(), &HConfigView::folderRead);
        QSignalSpy again(mView.get(), &HConfigView::getItemIndexAgain);
        mView->readFolder(QString(), true);
        QCOMPARE(read.size(), 1);
        QCOMPARE(again.size(), 1);
        mView->readFolder(mFolder + "/missing");
        WAIT_COMPARE(read.size(), 2);
        QCOMPARE(texts(*mView), (QStringList {"*", "A"}));
    }

    // A list that goes while its read is on its way is not reached by the answer.
    void theListGoesFirst()
    {
        touch(mFolder + "/A.json");
        mView->readFolder(mFolder);
        mView.reset();
        letTheReadsRun();
        QCoreApplication::processEvents();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }

private:
    QString mOther;
};

QTEST_GUILESS_MAIN(TestProfileFolderRead)
#include "tst_profilefolderread.moc"
