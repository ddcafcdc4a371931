/*
 * Checks VersionNumber::isNewer one row at a time: each row gives an offered version text, the
 * current one, and whether the offered one should count as newer. The rows compare parts as
 * numbers rather than as text, and cover extra parts, a trailing zero part, a letter prefix, a
 * leading zero, text with no digits, empty texts and a digit run too long for an integer.
 */
#include "common/VersionNumber.h"

#include <QtTest>

// Version texts as the server and the devices write them, compared as numbers.
class TestVersionNumber : public QObject
{
    Q_OBJECT

private slots:
    void newer_data()
    {
        QTest::addColumn<QString>("offered");
        QTest::addColumn<QString>("current");
        QTest::addColumn<bool>("newer");
        // Row names put the current version first; in the columns, "100" is the offered value and
        // "256" the current one.
        QTest::newRow("256 offered 100") << "100" << "256" << false;
        QTest::newRow("100 offered 256") << "256" << "100" << true;
        QTest::newRow("same") << "1.2.1" << "1.2.1" << false;
        QTest::newRow("two-digit part") << "1.10" << "1.9" << true;
        QTest::newRow("two-digit part, older") << "1.9" << "1.10" << false;
        QTest::newRow("a part more") << "1.2.1.1" << "1.2.1" << true;
        QTest::newRow("a zero part more is the same") << "1.2.1.0" << "1.2.1" << false;
        QTest::newRow("prefix and leading zero") << "V1.02" << "1.1" << true;
        QTest::newRow("no number offered") << "latest" << "1.0" << false;
        QTest::newRow("empty offered") << "" << "" << false;
        QTest::newRow("device without a version") << "1.0" << "" << true;
        QTest::newRow("a run too long for a number") << "99999999999999999999" << "1" << true;
    }

    void newer()
    {
        QFETCH(QString, offered);
        QFETCH(QString, current);
        QTEST(VersionNumber::isNewer(offered, current), "newer");
    }
};

QTEST_MAIN(TestVersionNumber)
#include "tst_versionnumber.moc"
