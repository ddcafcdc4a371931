#include "AnotherUser.h"
#include "ArchiveFixtures.h"
#include "LogCapture.h"

#include "online/FolderSwap.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QtTest>

#include <sys/stat.h>

using namespace ArchiveFixtures;

Q_DECLARE_METATYPE(FolderSwap::Step)
Q_DECLARE_METATYPE(FolderSwap::Recovery)

// Two folders replaced as one change: a swap stopped at any of its steps (as the end of the program would stop it)
// leaves, once the next start has recovered, both folders as they were or both replaced, never one of each.
class tst_FolderSwap : public QObject
{
    Q_OBJECT

private:
    QTemporaryDir m_root;
    QMap<QString, QByteArray> m_oldMacros;
    QMap<QString, QByteArray> m_oldProfiles;
    QMap<QString, QByteArray> m_newMacros;
    QMap<QString, QByteArray> m_newProfiles;

    QString path(const QString& name) const { return m_root.filePath(name); }
    QString journal() const { return path("swap.journal"); }
    QList<FolderSwap::Move> moves() const
    {
        return {{path("macro"), path(".macro-new-abc123")}, {path("config/ZEPHRA"), path("config/.ZEPHRA-new-abc123")}};
    }
    // What lies beside the folders besides them (and the journal).
    QStringList leftovers() const
    {
        QStringList found;
        for (const QString& folder : {m_root.path(), path("config")}) {
            for (const QString& name : QDir(folder).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot)) {
                if (name.startsWith('.'))
                    found << name;
            }
        }
        return found;
    }
    bool allOld() const
    {
        return snapshot(path("macro")) == m_oldMacros && snapshot(path("config/ZEPHRA")) == m_oldProfiles;
    }
    bool allNew() const
    {
        return snapshot(path("macro")) == m_newMacros && snapshot(path("config/ZEPHRA")) == m_newProfiles;
    }

private slots:
    void init()
    {
        QVERIFY(m_root.isValid());
        for (const QString& entry : QDir(m_root.path()).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot))
            QVERIFY(QFileInfo(path(entry)).isDir() ? QDir(path(entry)).removeRecursively() : QFile::remove(path(entry)));
        writeFile(path("macro/Combo.json"), "old combo");
        writeFile(path("macro/folder/Kept.json"), "old kept");
        writeFile(path("config/ZEPHRA/Default configuration.json"), "old default");
        writeFile(path(".macro-new-abc123/Combo.json"), "new combo");
        writeFile(path(".macro-new-abc123/Cloud.json"), "new cloud");
        writeFile(path("config/.ZEPHRA-new-abc123/Default configuration.json"), "new default");
        writeFile(path("config/.ZEPHRA-new-abc123/Cloud.json"), "new cloud profile");
        m_oldMacros = snapshot(path("macro"));
        m_oldProfiles = snapshot(path("config/ZEPHRA"));
        m_newMacros = snapshot(path(".macro-new-abc123"));
        m_newProfiles = snapshot(path("config/.ZEPHRA-new-abc123"));
    }

    void cleanup() { FolderSwap::setStepHook({}); }

    void swapsBoth()
    {
        QString why;
        QVERIFY2(FolderSwap::swap(journal(), m_root.path(), moves(), &why), qPrintable(why));
        QVERIFY(allNew());
        QVERIFY(!QFile::exists(journal()));
        QCOMPARE(leftovers(), QStringList());
        QCOMPARE(FolderSwap::recover(journal(), m_root.path()), FolderSwap::Recovery::None);
    }

    // The program ended at each step in turn; the next start finds the journal.
    void stoppedAndRecovered_data()
    {
        QTest::addColumn<FolderSwap::Step>("step");
        QTest::addColumn<int>("index");
        QTest::addColumn<bool>("replaced");
        QTest::newRow("journal written") << FolderSwap::Step::JournalWritten << -1 << false;
        QTest::newRow("macros moved aside") << FolderSwap::Step::MovedAside << 0 << false;
        QTest::newRow("between the two swaps") << FolderSwap::Step::MovedIn << 0 << false;
        QTest::newRow("profiles moved aside") << FolderSwap::Step::MovedAside << 1 << false;
        QTest::newRow("both moved in") << FolderSwap::Step::MovedIn << 1 << false;
        QTest::newRow("marked done") << FolderSwap::Step::Done << -1 << true;
    }
    void stoppedAndRecovered()
    {
        QFETCH(FolderSwap::Step, step);
        QFETCH(int, index);
        QFETCH(bool, replaced);
        FolderSwap::setStepHook([step, index](FolderSwap::Step at, int i) { return !(at == step && i == index); });
        QString why;
        FolderSwap::swap(journal(), m_root.path(), moves(), &why);
        FolderSwap::setStepHook({});
        QVERIFY(QFile::exists(journal()));
        // A start that made the macro folder afresh before looking (it makes the folders it needs).
        QDir().mkpath(path("macro"));

        QCOMPARE(FolderSwap::recover(journal(), m_root.path()),
                 replaced ? FolderSwap::Recovery::Completed : FolderSwap::Recovery::RolledBack);
        QVERIFY2(replaced ? allNew() : allOld(), qPrintable(QStringList(snapshot(path("macro")).keys()).join(',')));
        QVERIFY(!QFile::exists(journal()));
        QCOMPARE(leftovers(), QStringList());
        // Once is enough.
        QCOMPARE(FolderSwap::recover(journal(), m_root.path()), FolderSwap::Recovery::None);
    }

    // A folder that was not there before the swap is not there after it is undone.
    void missingTargetUndone()
    {
        QVERIFY(QDir(path("macro")).removeRecursively());
        FolderSwap::setStepHook([](FolderSwap::Step at, int i) { return !(at == FolderSwap::Step::MovedIn && i == 1); });
        QString why;
        FolderSwap::swap(journal(), m_root.path(), moves(), &why);
        FolderSwap::setStepHook({});
        QCOMPARE(snapshot(path("macro")), m_newMacros);
        QCOMPARE(FolderSwap::recover(journal(), m_root.path()), FolderSwap::Recovery::RolledBack);
        QVERIFY(!QFileInfo::exists(path("macro")));
        QCOMPARE(snapshot(path("config/ZEPHRA")), m_oldProfiles);
        QCOMPARE(leftovers(), QStringList());
    }

    // A swap that cannot be carried out (the second replacement went away meanwhile) puts the first folder back at
    // once.
    void failedSwapUndone()
    {
        const QString second = moves().at(1).replacement;
        FolderSwap::setStepHook([second](FolderSwap::Step at, int i) {
            if (at == FolderSwap::Step::MovedAside && i == 1)
                QDir(second).removeRecursively();
            return true;
        });
        QString why;
        QVERIFY(!FolderSwap::swap(journal(), m_root.path(), moves(), &why));
        QVERIFY2(why.contains("No such file"), qPrintable(why));
        QVERIFY(allOld());
        QVERIFY(!QFile::exists(journal()));
        // The replacement that was not used is the caller's to remove.
        QCOMPARE(snapshot(moves().at(0).replacement), m_newMacros);
    }

    // The swap stands once every folder is in place, but the journal cannot be marked so (here a folder took its
    // name): without that mark a crash would leave a journal that undoes a restore the user was told of, so the
    // swap is undone at once and told as failed.
    void journalNotMarkedDoneUndoes()
    {
        FolderSwap::setStepHook([this](FolderSwap::Step at, int i) {
            if (at == FolderSwap::Step::MovedIn && i == 1)
                return QFile::remove(journal()) && QDir().mkdir(journal());
            return true;
        });
        QString why;
        QVERIFY(!FolderSwap::swap(journal(), m_root.path(), moves(), &why));
        QVERIFY2(why.startsWith(journal() + " cannot be written: "), qPrintable(why));
        QVERIFY(allOld());
        QCOMPARE(snapshot(moves().at(0).replacement), m_newMacros);
        QCOMPARE(snapshot(moves().at(1).replacement), m_newProfiles);
        QVERIFY(QDir().rmdir(journal()));
        QCOMPARE(FolderSwap::recover(journal(), m_root.path()), FolderSwap::Recovery::None);
    }

    // A start that may not change the folders (it runs as another user, where the folders are the first user's)
    // finds a swap left half done: it says in the log what could not be put back or removed, keeps the journal
    // and changes nothing more. The next start that may, finishes the recovery.
    void recoveryThatCannotMoveKeepsTheJournal_data()
    {
        QTest::addColumn<FolderSwap::Step>("step");
        QTest::addColumn<int>("index");
        QTest::addColumn<bool>("madeAfresh");
        QTest::addColumn<FolderSwap::Recovery>("refused");
        QTest::addColumn<QString>("logged");
        QTest::addColumn<FolderSwap::Recovery>("later");
        QTest::newRow("the new folder cannot be moved away")
            << FolderSwap::Step::MovedIn << 0 << false << FolderSwap::Recovery::Refused
            << "[Error] an interrupted restore could not be undone: " + path("macro") + " cannot be moved: Permission denied"
            << FolderSwap::Recovery::RolledBack;
        // The start made the macro folder again (with a file in it) before it looked.
        QTest::newRow("a folder in the old one's place cannot be removed")
            << FolderSwap::Step::MovedAside << 0 << true << FolderSwap::Recovery::Refused
            << "[Error] an interrupted restore could not be undone: " + path("macro") + " cannot be removed"
            << FolderSwap::Recovery::RolledBack;
        QTest::newRow("the old folders of a finished swap cannot be removed")
            << FolderSwap::Step::Done << -1 << false << FolderSwap::Recovery::Completed
            << "[Error] a folder of a restore could not be removed: " << FolderSwap::Recovery::Completed;
    }
    void recoveryThatCannotMoveKeepsTheJournal()
    {
        QFETCH(FolderSwap::Step, step);
        QFETCH(int, index);
        QFETCH(bool, madeAfresh);
        QFETCH(FolderSwap::Recovery, refused);
        QFETCH(QString, logged);
        QFETCH(FolderSwap::Recovery, later);
        FolderSwap::setStepHook([step, index](FolderSwap::Step at, int i) { return !(at == step && i == index); });
        QString why;
        FolderSwap::swap(journal(), m_root.path(), moves(), &why);
        FolderSwap::setStepHook({});
        if (madeAfresh)
            writeFile(path("macro/Made at start.json"), "fresh");
        QVERIFY(::chmod(QFile::encodeName(m_root.path()).constData(), 0755) == 0);
        if (!AnotherUser::reaches(journal()))
            QSKIP("the temporary folder cannot be reached by another user");
        const QMap<QString, QByteArray> before = snapshot(m_root.path());

        LogCapture logs;
        FolderSwap::Recovery recovery = FolderSwap::Recovery::None;
        {
            AnotherUser user;
            QVERIFY(user.ok());
            recovery = FolderSwap::recover(journal(), m_root.path());
        }
        QCOMPARE(recovery, refused);
        QVERIFY2(logs.contains(logged), qPrintable(logs.lines().join('\n')));
        QVERIFY(!logs.contains("its old folders were removed"));
        QCOMPARE(snapshot(m_root.path()), before);
        QVERIFY(QFile::exists(journal()));

        QCOMPARE(FolderSwap::recover(journal(), m_root.path()), later);
        QVERIFY(later == FolderSwap::Recovery::Completed ? allNew() : allOld());
        QVERIFY(!QFile::exists(journal()));
        QCOMPARE(leftovers(), QStringList());
    }

    // A journal that names a folder outside the root, or is no journal of ours, changes nothing.
    void foreignJournalRefused_data()
    {
        QTest::addColumn<QByteArray>("text");
        QTest::newRow("outside the root")
            << QByteArray(R"({"done":false,"moves":[{"target":"/etc","replacement":"/tmp/x","aside":"/tmp/y","had":true}]})");
        QTest::newRow("the root itself")
            << QByteArray(R"({"done":true,"moves":[{"target":"ROOT","replacement":"ROOT/a","aside":"ROOT","had":true}]})");
        QTest::newRow("cut short") << QByteArray(R"({"done":false,"moves":[{"target":)");
        QTest::newRow("not an object") << QByteArray("[1, 2]");
        QTest::newRow("done not a boolean") << QByteArray(R"({"done":"false","moves":[]})");
        QTest::newRow("moves not a list") << QByteArray(R"({"done":false,"moves":{}})");
        // Whole and well formed, but larger than any journal the swap writes.
        QTest::newRow("one byte over the journal's size")
            << QByteArray(R"({"done":false,"moves":[]})").leftJustified(64 * 1024 + 1, ' ');
    }
    void foreignJournalRefused()
    {
        QFETCH(QByteArray, text);
        writeFile(journal(), text.replace("ROOT", QFile::encodeName(m_root.path())));
        QCOMPARE(FolderSwap::recover(journal(), m_root.path()), FolderSwap::Recovery::Refused);
        QVERIFY(allOld());
        QVERIFY(QFile::exists(journal()));
        QCOMPARE(snapshot(path(".macro-new-abc123")), m_newMacros);
    }

    // What a restore ended while it prepared its folders left beside them goes; anything else stays.
    void leftoversRemoved()
    {
        writeFile(path(".macro-restore-Ab12Cd/x.json"), "x");
        writeFile(path(".macro-old-Zz99zz/x.json"), "x");
        writeFile(path(".keepme/x.json"), "x");
        writeFile(path(".macro-old-toolong/x.json"), "x");
        FolderSwap::removeLeftovers(m_root.path(), {"restore", "new", "old"});
        QStringList left = QDir(m_root.path()).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot);
        left.sort();
        QCOMPARE(left, (QStringList{".keepme", ".macro-old-toolong", "config", "macro"}));
    }
};

QTEST_MAIN(tst_FolderSwap)
#include "tst_folderswap.moc"
