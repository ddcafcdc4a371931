#include "app/KTranslator.h"
#include "app/Trans.h"

#include <QCoreApplication>
#include <QDirIterator>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QSet>
#include <QRegularExpression>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QtTest>

namespace {

// The text a C++ or QML string literal stands for.
QString unescape(const QString& literal)
{
    QString text;
    for (int i = 0; i < literal.size(); ++i) {
        if (literal.at(i) == QLatin1Char('\\') && i + 1 < literal.size()) {
            const QChar next = literal.at(++i);
            text.append(next == QLatin1Char('n') ? QChar(QLatin1Char('\n')) : next);
        } else {
            text.append(literal.at(i));
        }
    }
    return text;
}

// Every source text of tr("...") and qsTr("...") in the program's code and documents.
QStringList userTexts()
{
    static const QRegularExpression call(QString::fromLatin1("(?:\\bqsTr|\\btr)\\(\\s*\"((?:[^\"\\\\]|\\\\.)*)\""));
    QStringList texts;
    for (const char* folder : {"/src", "/qml"}) {
        QDirIterator it(QStringLiteral(CORVANE_SOURCE_DIR) + QLatin1String(folder),
                        {"*.cpp", "*.h", "*.qml"}, QDir::Files, QDirIterator::Subdirectories);
        while (it.hasNext()) {
            QFile file(it.next());
            if (!file.open(QIODevice::ReadOnly))
                continue;
            const QString code = QString::fromUtf8(file.readAll());
            auto matches = call.globalMatch(code);
            while (matches.hasNext()) {
                texts.append(unescape(matches.next().captured(1)));
            }
        }
    }
    texts.removeDuplicates();
    return texts;
}

} // namespace

// The translator: its tables, the fallback to the source text, the language list, and the built-in Chinese
// table against every user text of the program.
class TestTranslations : public QObject
{
    Q_OBJECT

private:
    static void write(const QString& path, const QByteArray& bytes)
    {
        QFile file(path);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write(bytes);
    }

private slots:
    void builtInTable()
    {
        Trans trans;
        QSignalSpy languages(&trans, &Trans::languagesChanged);
        trans.init(nullptr, QString());
        QCOMPARE(languages.count(), 1);
        QVERIFY(trans.languages().contains("zh") && trans.languages().contains("English"));
        QCOMPARE(trans.languages().size(), 2);
        QCOMPARE(trans.currentLang(), QStringLiteral("English"));
        QCOMPARE(trans.trans("Exit procedure"), QStringLiteral("Exit procedure"));

        QSignalSpy changed(&trans, &Trans::currentLangChanged);
        trans.setCurrentLang("zh");
        trans.setCurrentLang("zh");
        QCOMPARE(changed.count(), 1);
        QCOMPARE(trans.trans("Exit procedure"), QStringLiteral("退出程序"));
        QCOMPARE(trans.trans("Please upload the file before downloading"), QStringLiteral("请先上传文件再下载"));
        // The installed translator answers tr() of any class by the source text alone.
        QCOMPARE(QCoreApplication::translate("AnyContext", "Display main window"), QStringLiteral("显示主窗口"));
        QCOMPARE(trans.trans("not in the table"), QStringLiteral("not in the table"));
        // Key names of the layout documents, by the table's pattern, around the legend as printed on the key.
        QCOMPARE(trans.trans("F2 Key"), QStringLiteral("F2 键"));
        QCOMPARE(trans.trans("Left Key"), QStringLiteral("Left 键"));
        QCOMPARE(trans.trans(" Key"), QStringLiteral(" Key"));
        trans.setCurrentLang("en");
        QCOMPARE(trans.trans("F2 Key"), QStringLiteral("F2 Key"));
        QCOMPARE(trans.trans("Exit procedure"), QStringLiteral("Exit procedure"));
        QCoreApplication::removeTranslator(&trans);
    }

    void tablesOfAFolder()
    {
        QTemporaryDir dir;
        write(dir.filePath("language_a.json"),
              R"({"lang":"中文","trans":[{"key":"Open","value":"打开一"},{"key":"Open","value":"打开"},)"
              R"({"key":"Close","value":"关闭"}]})");
        write(dir.filePath("language_b.json"), R"({"lang":"de","trans":[{"key":"Open","value":"Öffnen"}]})");
        write(dir.filePath("language_broken.json"), "{\"lang\":\"xx\",");
        write(dir.filePath("other.json"), R"({"lang":"fr","trans":[]})");
        Trans trans;
        QSignalSpy loaded(&trans, &Trans::langLoaded);
        trans.loadFolder(dir.path());
        QCOMPARE(loaded.count(), 2);
        // The Chinese table first, the English one built from its keys, the broken file and the other name skipped.
        QCOMPARE(trans.languages().first(), QStringLiteral("中文"));
        QCOMPARE(trans.languages().size(), 3);
        QCOMPARE(trans.currentLang(), QStringLiteral("中文"));
        QCOMPARE(trans.trans("Open"), QStringLiteral("打开")); // the later duplicate wins
        trans.setCurrentLang("English");
        QCOMPARE(trans.trans("Close"), QStringLiteral("Close"));
        trans.setCurrentLang("de");
        QCOMPARE(trans.trans("Close"), QStringLiteral("Close"));
        QCOMPARE(trans.trans("Open"), QStringLiteral("Öffnen"));
        QString lang = QStringLiteral("kept");
        QVERIFY(!trans.load(lang, dir.filePath("missing.json")));
        QCOMPARE(lang, QString());
    }

    // Every text the user can see has its Chinese translation, and the table names nothing twice.
    void everyUserTextIsTranslated()
    {
        QFile file(QStringLiteral(":/trans/language_zh.json"));
        QVERIFY(file.open(QIODevice::ReadOnly));
        const QJsonArray entries = QJsonDocument::fromJson(file.readAll()).object().value("trans").toArray();
        QSet<QString> keys;
        for (const QJsonValue& entry : entries) {
            const QString key = entry.toObject().value("key").toString();
            QVERIFY2(!keys.contains(key), qPrintable("twice in the table: " + key));
            QVERIFY2(!entry.toObject().value("value").toString().isEmpty(), qPrintable(key));
            keys.insert(key);
        }
        const QStringList texts = userTexts();
        QVERIFY(texts.size() > 10);
        QStringList missing;
        for (const QString& text : texts) {
            if (!keys.contains(text))
                missing.append(text);
        }
        QVERIFY2(missing.isEmpty(), qPrintable("without a Chinese translation: " + missing.join(" | ")));
    }

    // The Chinese window speaks Chinese: a translation keeps no English word but the device terms and names a
    // Chinese user reads in English too ("sensor静默高度" once stood for the lift-off distance). Single letters
    // (the R, G and B fields, a count n), key names printed on keys, and file names and paths stay as they are.
    // The words of the drawn pictures are read the same way.
    void chineseTextsHaveNoEnglishWords()
    {
        static const QSet<QString> accepted = {// Device and technical terms
                                               "DPI", "RGB", "OLED", "USB", "APM", "SSL",
                                               // Key names as printed on the keys
                                               "Ctrl", "Shift", "Alt", "Win", "Esc",
                                               // Names of the program, the maker, a product series and a system
                                               "Corvane", "Veldt", "Cawdor", "Windows"};
        static const QRegularExpression path(QStringLiteral("\\S*[/.][A-Za-z]\\S*"));
        static const QRegularExpression word(QStringLiteral("[A-Za-z]{2,}"));
        QStringList texts;
        QFile table(QStringLiteral(":/trans/language_zh.json"));
        QVERIFY(table.open(QIODevice::ReadOnly));
        for (const QJsonValue& entry : QJsonDocument::fromJson(table.readAll()).object().value("trans").toArray())
            texts << entry.toObject().value("value").toString();
        QFile pictures(QStringLiteral(CORVANE_SOURCE_DIR "/tools/pictures/pictures.json"));
        QVERIFY(pictures.open(QIODevice::ReadOnly));
        for (const QJsonValue& picture :
             QJsonDocument::fromJson(pictures.readAll()).object().value("pictures").toArray()) {
            const QString words = picture.toObject().value("words").toObject().value("zh").toString();
            if (!words.isEmpty())
                texts << words;
        }
        QVERIFY(texts.size() > 100);

        QStringList faults;
        for (const QString& text : texts) {
            QString withoutPaths = text;
            withoutPaths.replace(path, QString());
            auto words = word.globalMatch(withoutPaths);
            QStringList english;
            while (words.hasNext()) {
                const QString found = words.next().captured();
                if (!accepted.contains(found))
                    english << found;
            }
            if (!english.isEmpty())
                faults << QString("\"%1\" (%2)").arg(text, english.join(", "));
        }
        QVERIFY2(faults.isEmpty(), qPrintable("Chinese texts with English words: " + faults.join(" | ")));
    }

    void pictureUrls_data()
    {
        QTest::addColumn<int>("language");
        QTest::addColumn<QString>("url");
        QTest::addColumn<QString>("result");
        QTest::newRow("English png") << int(QLocale::English) << "qrc:/a/x.png" << "qrc:/a/x_en.png";
        QTest::newRow("Chinese png") << int(QLocale::Chinese) << "qrc:/a/x.png" << "qrc:/a/x.png";
        QTest::newRow("other language") << int(QLocale::German) << "qrc:/a/x.png" << "qrc:/a/x.png";
        QTest::newRow("jpeg") << int(QLocale::English) << "qrc:/a/x.jpg" << "qrc:/a/x.jpg";
        QTest::newRow("after the first png") << int(QLocale::English) << "a.png.b.png" << "a_en.png";
        QTest::newRow("capitals") << int(QLocale::English) << "a.PNG" << "a.PNG";
    }

    void pictureUrls()
    {
        QFETCH(int, language);
        QFETCH(QString, url);
        KTranslator translator;
        translator.setLanguage(QLocale::Language(language));
        QTEST(translator.getPngUrl(url), "result");
    }
};

QTEST_MAIN(TestTranslations)
#include "tst_translations.moc"
