/*
 * Reads every language_*.json in a folder into one hash table per language, filed under the file's
 * "lang" value and keyed by source text, and indexes the keys holding "%1" as patterns. After a
 * folder, an English table is made when none was loaded, the languages are listed Chinese first,
 * and a current language is chosen. trans looks a text up in the current table, then tries the
 * patterns, else returns it unchanged.
 */
#include "app/Trans.h"

#include "common/BoundedRead.h"

#include <QCoreApplication>
#include <QDebug>
#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QQmlContext>
#include <QQmlEngine>

namespace {

const QString kEnglish = QStringLiteral("English");
const QString kChinese = QStringLiteral("中文");
// A translation table is a small document; anything larger is not one of ours.
constexpr qint64 kMaxTableBytes = 4 * 1024 * 1024;

} // namespace

Trans::Trans(QObject* parent)
    : QTranslator(parent)
{
}

Trans::~Trans() = default;

void Trans::init(QQmlContext* context, const QString& folder)
{
    // The context is kept for the retranslation in setCurrentLang; the translator is installed
    // only after the folder is read.
    m_context = context;
    if (context)
        context->setContextProperty(QStringLiteral("f_trans"), this);
    loadFolder(folder.isEmpty() ? QStringLiteral(":/trans/") : folder);
    QCoreApplication::installTranslator(this);
}

bool Trans::load(QString& lang, const QString& filePath)
{
    // Cleared first, so a failed load leaves lang empty.
    lang.clear();
    QFile file(filePath);
    if (!file.open(QIODevice::ReadOnly)) {
        qDebug() << "open file " + filePath + "failed:" + file.errorString();
        return false;
    }
    // A file over 4 MiB is refused before parsing.
    const auto [read, bytes] = readAtMost(file, kMaxTableBytes);
    if (!read) {
        qDebug() << "open file " + filePath + "failed:" + QStringLiteral("file too large");
        return false;
    }
    QJsonParseError error;
    const QJsonDocument doc = QJsonDocument::fromJson(bytes, &error);
    if (doc.isNull()) {
        qDebug() << "parse json failed:" + error.errorString();
        return false;
    }
    const QJsonObject root = doc.object();
    lang = root.value(QStringLiteral("lang")).toString();
    // Files naming the same "lang" fill one table, a later key replacing an earlier one.
    QHash<QString, QString>& table = m_tables[lang];
    const QJsonArray entries = root.value(QStringLiteral("trans")).toArray();
    for (const QJsonValue& entry : entries) {
        const QJsonObject o = entry.toObject();
        table.insert(o.value(QStringLiteral("key")).toString(), o.value(QStringLiteral("value")).toString());
    }
    indexPatterns(lang);
    emit langLoaded(lang);
    return true;
}

void Trans::loadFolder(const QString& folder)
{
    qWarning() << "Trans loadFolder" << folder;
    const QDir dir(folder);
    const QFileInfoList files = dir.entryInfoList({QStringLiteral("language_*.json")}, QDir::Files, QDir::Unsorted);
    for (const QFileInfo& info : files) {
        QString lang;
        load(lang, info.absoluteFilePath());
    }

    // With no English file, each key of the Chinese table, or else of the table the hash lists
    // first, maps to itself, so English is offered and shows the source text.
    if (!m_tables.contains(kEnglish) && !m_tables.isEmpty()) {
        const QString reference = m_tables.contains(kChinese) ? kChinese : m_tables.keys().first();
        const QHash<QString, QString> source = m_tables.value(reference);
        QHash<QString, QString>& english = m_tables[kEnglish];
        for (auto it = source.cbegin(); it != source.cend(); ++it)
            english.insert(it.key(), it.key());
        indexPatterns(kEnglish);
    }

    QStringList names = m_tables.keys();
    // Chinese is moved to the front; the others keep the hash's order.
    if (names.removeAll(kChinese) > 0)
        names.prepend(kChinese);
    if (names != m_languages) {
        m_languages = names;
        emit languagesChanged(m_languages);
    }

    // English is chosen even when no table was loaded; trans then returns every text as given.
    setCurrentLang(m_tables.contains(kChinese) ? kChinese : kEnglish);
    emit folderLoaded(folder);
}

void Trans::indexPatterns(const QString& lang)
{
    static const QString placeholder = QStringLiteral("%1");
    QVector<Pattern>& patterns = m_patterns[lang];
    patterns.clear();
    const QHash<QString, QString>& table = m_tables.value(lang);
    for (auto it = table.cbegin(); it != table.cend(); ++it) {
        // Only the first "%1" of a key splits it, and the key counts only if its translation holds
        // "%1" too.
        const int at = it.key().indexOf(placeholder);
        if (at >= 0 && it.value().contains(placeholder))
            patterns.append({it.key().left(at), it.key().mid(at + placeholder.size()), it.value()});
    }
}

QString Trans::trans(const QString& source) const
{
    const auto table = m_tables.constFind(m_currentLang);
    if (table == m_tables.cend())
        return source;
    const auto found = table->constFind(source);
    if (found != table->cend())
        return *found;
    for (const Pattern& pattern : m_patterns.value(m_currentLang)) {
        // rest must be positive so that something stands in for "%1": pattern "%1 Key" has before
        // "" and after " Key", so "F2 Key" gives rest 6 - 0 - 4 = 2 and "F2" fills every "%1" of
        // the translation. Patterns are tried in hash order; the first that frames the text wins.
        const int rest = source.size() - pattern.before.size() - pattern.after.size();
        if (rest > 0 && source.startsWith(pattern.before) && source.endsWith(pattern.after)) {
            return QString(pattern.value).replace(QStringLiteral("%1"), source.mid(pattern.before.size(), rest));
        }
    }
    return source;
}

void Trans::setCurrentLang(const QString& currentLang)
{
    if (currentLang == m_currentLang)
        return;
    m_currentLang = currentLang;
    emit currentLangChanged(m_currentLang);
    if (m_context && m_context->engine())
        m_context->engine()->retranslate();
}

QString Trans::translate(const char* context, const char* sourceText, const char* disambiguation, int n) const
{
    Q_UNUSED(context)
    Q_UNUSED(disambiguation)
    Q_UNUSED(n)
    const QString result = trans(QString::fromUtf8(sourceText));
    // Qt takes a null result as no translation and asks other translators; an empty string is
    // returned instead.
    return result.isNull() ? QStringLiteral("") : result;
}
