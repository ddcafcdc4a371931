#include <QDirIterator>
#include <QFile>
#include <QRegularExpression>
#include <QtTest>

namespace {

// A string that is a colour and nothing else: "#RGB", "#ARGB", "#RRGGBB", "#AARRGGBB", any case.
const QRegularExpression kColourString(
    QStringLiteral("^\\s*#([0-9a-fA-F]{3,4}|[0-9a-fA-F]{6}|[0-9a-fA-F]{8})\\s*$"));
// A colour made of plain numbers in code.
const QRegularExpression kColourCall(
    QStringLiteral("\\bQt\\.rgba?\\(\\s*[0-9.]+\\s*,\\s*[0-9.]+\\s*,\\s*[0-9.]+\\s*(,\\s*[0-9.]+\\s*)?\\)"));

const QString kTheme = QStringLiteral(":/theme/Theme.qml");

// The literal colours of one document or script, as "line: what": strings that are a colour and Qt.rgba() of
// plain numbers. Comments are skipped, and strings that merely hold a '#' ("#" + hex, "Key #1") are not colours.
QStringList literalColours(const QString& text)
{
    QStringList found;
    int line = 1;
    QString code; // the code since the last string or comment, for the calls
    int codeLine = 1;
    const auto flushCode = [&] {
        QRegularExpressionMatchIterator it = kColourCall.globalMatch(code);
        while (it.hasNext()) {
            const QRegularExpressionMatch match = it.next();
            found << QString("%1: %2").arg(codeLine + code.leftRef(match.capturedStart()).count('\n')).arg(match.captured());
        }
        code.clear();
        codeLine = line;
    };
    for (int i = 0; i < text.size();) {
        const QChar c = text.at(i);
        const QStringRef two = text.midRef(i, 2);
        if (two == QLatin1String("//") || two == QLatin1String("/*")) {
            flushCode();
            const bool toLineEnd = two == QLatin1String("//");
            int end = toLineEnd ? text.indexOf('\n', i) : text.indexOf(QLatin1String("*/"), i + 2);
            end = end < 0 ? text.size() : (toLineEnd ? end : end + 2);
            line += text.midRef(i, end - i).count('\n');
            i = end;
            codeLine = line;
        } else if (c == '"' || c == '\'' || c == '`') {
            flushCode();
            int j = i + 1;
            while (j < text.size() && text.at(j) != c && (c == '`' || text.at(j) != '\n'))
                j += text.at(j) == '\\' ? 2 : 1;
            const QString content = text.mid(i + 1, j - i - 1);
            if (kColourString.match(content).hasMatch())
                found << QString("%1: %2%3%2").arg(line).arg(c).arg(content);
            line += content.count('\n');
            // An unclosed string ends at its line's end, which the code that follows counts.
            i = j < text.size() && text.at(j) == c ? j + 1 : j;
            codeLine = line;
        } else {
            if (c == '\n')
                ++line;
            code += c;
            ++i;
        }
    }
    flushCode();
    return found;
}

} // namespace

// The window's colours live in the theme singleton: a colour written out in a document or script the program carries
// is a colour the theme does not know, and a second spelling of one it does.
class TestQmlColours : public QObject
{
    Q_OBJECT

private slots:
    void scannerFindsWhatIsAColour_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QStringList>("expected");
        QTest::newRow("hex of every length and case")
            << "a: \"#FFF\"\nb: '#8fff'\nc: \"#6195c2\"\nd: \"#7F28282A\""
            << QStringList{"1: \"#FFF\"", "2: '#8fff'", "3: \"#6195c2\"", "4: \"#7F28282A\""};
        QTest::newRow("plain numbers make a colour, names do not")
            << "x: 1\ncolor: Qt.rgba(0.5, 0, 1, 1)\nborder.color: Qt.rgba(c.r, c.g, c.b, 0.5)"
            << QStringList{"2: Qt.rgba(0.5, 0, 1, 1)"};
        QTest::newRow("comments and strings that only hold a colour")
            << "// \"#FFFFFF\"\n/* \"#000000\"\n */ text: \"colour #FFFFFF\"\nc: \"#\" + hex\nd: \"#12\"\nd: \"#12345\""
            << QStringList{};
        QTest::newRow("line counted across a comment and a string")
            << "/*\n\n*/ a: \"one\nb: `x\ny` + \"#000\"" << QStringList{"5: \"#000\""};
    }

    void scannerFindsWhatIsAColour()
    {
        QFETCH(QString, text);
        QFETCH(QStringList, expected);
        QCOMPARE(literalColours(text), expected);
    }

    void theThemeIsCarried()
    {
        QVERIFY(QFile::exists(kTheme));
        QVERIFY(QFile::exists(QStringLiteral(":/theme/qmldir")));
    }

    // Every document and script the program carries, outside the theme itself.
    void noLiteralColourOutsideTheTheme()
    {
        QStringList faults;
        QStringList scanned;
        QDirIterator it(QStringLiteral(":/"), {"*.qml", "*.js"}, QDir::Files, QDirIterator::Subdirectories);
        while (it.hasNext()) {
            const QString path = it.next();
            if (path == kTheme)
                continue;
            QFile file(path);
            QVERIFY2(file.open(QIODevice::ReadOnly), qPrintable(path));
            scanned << path;
            for (const QString& where : literalColours(QString::fromUtf8(file.readAll())))
                faults << QString("qml%1:%2").arg(path.mid(1), where);
        }
        QVERIFY2(scanned.contains(":/windows/HWindowMain.qml"), "the documents are not where the scan looks");
        QVERIFY2(faults.isEmpty(), qPrintable("colours written out instead of a name in qml/theme/Theme.qml:\n  "
                                              + faults.join("\n  ")));
    }
};

QTEST_MAIN(TestQmlColours)
#include "tst_qmlcolours.moc"
