#include "models/FileWork.h"

#include "TestWait.h"

#include <QFile>
#include <QTemporaryDir>
#include <QThread>
#include <QThreadPool>
#include <QtTest>

#include <atomic>
#include <memory>

// The file work of the pages: tasks on the pool in the order handed in, each completion on the owner's thread in
// a later turn, and an owner that goes first drops its completions while the tasks still reach their files.
class TestFileWork : public QObject
{
    Q_OBJECT

private slots:
    void tasksRunInOrderAndAnswerOnTheOwnersThread()
    {
        QTemporaryDir folder;
        const QString path = folder.filePath("f");
        FileWork work;
        QStringList answers;
        QThread* const owner = QThread::currentThread();
        bool answeredElsewhere = false;
        // Each task appends to the file and reads it back: a read after a write sees it.
        for (int i = 0; i < 20; ++i) {
            work.run(
                [path, i] {
                    QFile file(path);
                    file.open(QIODevice::Append);
                    file.write(QByteArray::number(i) + ' ');
                    file.close();
                    QFile read(path);
                    read.open(QIODevice::ReadOnly);
                    return QString::fromLatin1(read.readAll()).trimmed().split(' ').last();
                },
                [&](const QString& last) {
                    answeredElsewhere |= QThread::currentThread() != owner;
                    answers << last;
                });
        }
        // Handed back in a later turn, never in run().
        QVERIFY(answers.isEmpty());
        QCOMPARE(work.pending(), 20);
        WAIT_COMPARE(answers.size(), 20);
        QStringList expected;
        for (int i = 0; i < 20; ++i)
            expected << QString::number(i);
        QCOMPARE(answers, expected);
        QVERIFY(!answeredElsewhere);
        QCOMPARE(work.pending(), 0);
    }

    void anOwnerThatGoesDropsItsAnswersButNotItsWrites()
    {
        QTemporaryDir folder;
        const QString path = folder.filePath("written");
        auto answered = std::make_shared<std::atomic<int>>(0);
        {
            FileWork work;
            work.run([] { QThread::msleep(20); return 0; }, [answered](int) { ++*answered; });
            work.run(
                [path] {
                    QFile file(path);
                    return file.open(QIODevice::WriteOnly) && file.write("kept") == 4;
                },
                [answered](bool) { ++*answered; });
        }
        QVERIFY(QThreadPool::globalInstance()->waitForDone(TestWait::kBoundMs));
        QCoreApplication::sendPostedEvents();
        QCoreApplication::processEvents();
        QCOMPARE(answered->load(), 0);
        QFile file(path);
        QVERIFY(file.open(QIODevice::ReadOnly));
        QCOMPARE(file.readAll(), QByteArray("kept"));
    }
};

QTEST_GUILESS_MAIN(TestFileWork)
#include "tst_filework.moc"
