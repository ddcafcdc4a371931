/*
 * Keeps the play settings of the macro open on the macro page (play type as text, the
 * ignore-delays switch, the repetition count and the name) and moves them between the page and the
 * macro file. Setters called from the page take a write flag and change state, with a change
 * signal, only when it is true. showRead applies a file read result only after checking types and
 * ranges. saveToFile and saveFileName read the whole document first and overwrite only their own
 * keys, so the event list kept in the same file survives.
 */
#include "models/keys/HMacroType.h"

#include "models/keys/KMacroList.h"
#include "models/keys/MacroDocument.h"
#include "common/keys/MacroPlayType.h"
#include "profiles/FileHelpers.h"

#include <QDebug>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonDocument>
#include <QJsonObject>
#include <QJsonValue>

namespace {

// Keys of the macro file's JSON object; fileKeys writes all four into the document.
const QLatin1String kKeyMacroName("macroName");
const QLatin1String kKeyPlayType("playType");
const QLatin1String kKeyIgnoreTime("ignoreTime");
const QLatin1String kKeyTimes("times");

// "playType" is stored as text; numbers written by hand or by other tools are taken as well.
QString playTypeText(const QJsonValue& value)
{
    // A JSON number such as 2 becomes "2"; any other non-string type gives "" from toString, and
    // showRead then leaves every setting unchanged.
    if (value.isDouble())
        return QString::number(value.toInt());
    return value.toString();
}

} // namespace

HMacroType::HMacroType(QObject* parent)
    : QObject(parent), m_currentIndex(QStringLiteral("1")), m_ignoreTime(false), m_value(1)
{
    // An empty name has no "/", so "" is stored and logged; the other members already hold their
    // defaults from the initializer list.
    setMacroName(QString(), true);
}

// The same defaults as the constructor; all three signals fire even when nothing changed, so bound
// page fields refresh.
void HMacroType::applyDefaults()
{
    m_ignoreTime = false;
    m_currentIndex = QStringLiteral("1");
    m_value = 1;
    emit ignoreTimeChanged();
    emit currentIndexChanged();
    emit valueChanged();
}

void HMacroType::selectPlayType(QString index, bool write)
{
    bool ok = false;
    const int number = index.toInt(&ok);
    // Text that does not parse as an integer accepted by isValidMacroPlayType returns here
    // silently, before the write flag is even looked at.
    if (!ok || !isValidMacroPlayType(number))
        return;
    if (write) {
        m_currentIndex = index;
        emit currentIndexChanged();
        qInfo().noquote() << "[Info] write playType index:" << index;
    } else {
        qWarning().noquote() << "[Error] write playType index:" << index;
    }
}

void HMacroType::setIgnoreTimeType(bool IgnoreTime, bool write)
{
    if (write) {
        qInfo() << "[Info] write ignoreTime:" << IgnoreTime;
        m_ignoreTime = IgnoreTime;
        emit ignoreTimeChanged();
    } else {
        qWarning() << "[Error] write ignoreTime:" << IgnoreTime;
    }
}

void HMacroType::setTimes(int value, bool write)
{
    if (!write) {
        qWarning() << "[Error] writw Times:" << value;
        return;
    }
    // A field showing the unclamped input must refresh even when the stored value stays the same.
    m_value = -1;
    emit valueChanged();
    qInfo() << "[Info] write Times:" << value;
    // clampMacroTimes bounds the count, and the second signal then shows the stored value in place
    // of what was typed.
    m_value = clampMacroTimes(value);
    emit valueChanged();
}

void HMacroType::addTimes(bool write)
{
    // Increments stop at kMaxTimes; a refused add, whether write was false or the cap was reached,
    // only logs.
    if (write && m_value < kMaxTimes) {
        ++m_value;
        qInfo() << "[Success] add Times";
        emit valueChanged();
    } else {
        qWarning() << "[Error] add Times";
    }
}

void HMacroType::reduceTimes(bool write)
{
    if (!write) {
        qWarning() << "[Error] reduce Times";
    } else if (m_value < 2) {
        qWarning() << "[Error] the minimum value has been reached";
    } else {
        --m_value;
        qInfo() << "[Success] reduce Times";
        emit valueChanged();
    }
}

void HMacroType::resetMacroType()
{
    applyDefaults();
}

void HMacroType::clearMacroName()
{
    // No log and no signal: the name is not a property and is read through getMacroName.
    m_macroName.clear();
}

bool HMacroType::setMacroName(QString name, bool write)
{
    const int slash = name.lastIndexOf(QLatin1Char('/'));
    // The name is cut to its file name only when the part before the last "/" is an existing
    // folder. For example "<dir>/a.json" becomes "a.json" when <dir> exists, and the ".json"
    // stays, unlike in the vector overload; a path whose folder is missing is kept whole.
    if (slash >= 0 && QDir(name.left(slash)).exists())
        name = name.mid(slash + 1);
    // With write false the cut is still made, but nothing is stored.
    if (!write)
        return false;
    m_macroName = name;
    qInfo().noquote() << "[Info] write Name:" << name;
    return true;
}

bool HMacroType::setMacroName(QVector<QString> name, bool write)
{
    if (name.isEmpty())
        return false;
    QStringList parts;
    parts.reserve(name.size());
    for (const QString& entry : qAsConst(name)) {
        const int slash = entry.lastIndexOf(QLatin1Char('/'));
        // QString::remove drops every ".json" in the last segment, while an entry without "/"
        // keeps its extension; for example {"x/a.json", "b"} is stored as "a/b".
        if (slash >= 0)
            parts << entry.mid(slash + 1).remove(QLatin1String(".json"));
        else
            parts << entry;
    }
    if (!write)
        return false;
    m_macroName = parts.join(QLatin1Char('/'));
    qInfo().noquote() << "[Info] write Name:" << m_macroName;
    return true;
}

void HMacroType::initFromFile(QString path)
{
    // Missing or damaged files leave the current settings as they are; only an empty file resets
    // them to the defaults.
    showRead(readMacroFile(path));
}

QJsonObject HMacroType::fileKeys() const
{
    return {{kKeyIgnoreTime, m_ignoreTime},
            {kKeyPlayType, m_currentIndex},
            {kKeyTimes, m_value},
            {kKeyMacroName, m_macroName}};
}

void HMacroType::showRead(const MacroFileRead& read)
{
    const QJsonObject& object = read.document;
    switch (read.result) {
    case MacroReadResult::Missing:
    case MacroReadResult::Unreadable:
        qWarning() << "[Error] open macro json error";
        return;
    case MacroReadResult::Empty:
        applyDefaults();
        qInfo() << "[INFO] 2.refresh list";
        return;
    case MacroReadResult::Unparsable:
        return;
    case MacroReadResult::Ok:
        break;
    }
    // A playType that is missing, or that is neither text nor a number, ends the read here without
    // touching any setting.
    const QString playType = playTypeText(object.value(kKeyPlayType));
    if (playType.isEmpty())
        return;
    // These values reach the device: a damaged file must not set an unknown mode or an unbounded count.
    bool ok = false;
    const int playTypeNumber = playType.toInt(&ok);
    if (!ok || !isValidMacroPlayType(playTypeNumber)) {
        qWarning().noquote() << "[Error] macro playType out of range:" << playType;
        return;
    }
    // A count or switch of another type would read as 0 or false and be saved back that way.
    const QJsonValue ignoreTime = object.value(kKeyIgnoreTime);
    const QJsonValue times = object.value(kKeyTimes);
    if ((object.contains(kKeyIgnoreTime) && !ignoreTime.isBool()) || (object.contains(kKeyTimes) && !times.isDouble())) {
        qWarning().noquote() << "[Error] macro ignoreTime or times of the wrong type";
        return;
    }
    // An absent key reads as Undefined, so ignoreTime falls to false and times to 0 before
    // clamping.
    m_ignoreTime = ignoreTime.toBool();
    // Rebuilt from the number, so a stored "02" comes back as "2".
    m_currentIndex = QString::number(playTypeNumber);
    // Read as a number first, so that a huge count is limited rather than taken for a missing one.
    m_value = clampMacroTimes(times.toDouble());
    emit ignoreTimeChanged();
    emit currentIndexChanged();
    emit valueChanged();
    qInfo() << "[INFO] 1.refresh list";
}

bool HMacroType::saveToFile(QString path)
{
    // The file also holds the event list, written by the recording list: update the settings in place.
    QJsonObject object;
    QString error;
    const MacroReadResult read = readMacroDocument(path, &object, &error);
    // Only unreadable or unparsable documents stop the save; for any other result the settings go
    // into whatever object was read, and it is written.
    if (read == MacroReadResult::Unreadable || read == MacroReadResult::Unparsable) {
        qWarning() << "[Error] write macro json error";
        KMacroList::tellMacroFailure(path, KMacroList::tr("This macro could not be saved:"),
                                     KMacroList::readFailureText(int(read), error));
        return false;
    }
    const QJsonObject keys = fileKeys();
    // Inserting key by key keeps every other key of the document, the event list among them.
    for (auto key = keys.begin(); key != keys.end(); ++key)
        object.insert(key.key(), key.value());
    QString reason;
    if (!writeMacroDocument(path, object, &reason)) {
        qWarning() << "[Error] write macro json error";
        KMacroList::tellMacroFailure(path, KMacroList::tr("This macro could not be saved:"), reason);
        return false;
    }
    qInfo() << "[INFO] save file successful!";
    return true;
}

bool HMacroType::saveFileName(QString path, QString fileName)
{
    QJsonObject object;
    // Unlike saveToFile, only a readable, non-empty macro document is updated, so a missing file
    // is never created here.
    switch (readMacroDocument(path, &object)) {
    case MacroReadResult::Ok:
        break;
    case MacroReadResult::Missing:
        // The file was just renamed to this path: when it is not there (its folder a dangling link, say),
        // the rename did not do what the list shows.
        qWarning().noquote() << "[Error] rename macro: no macro file at" << path;
        return false;
    case MacroReadResult::Unreadable:
    case MacroReadResult::Empty:
    case MacroReadResult::Unparsable:
        qWarning().noquote() << "[Error] rename macro: not a macro document:" << path;
        return false;
    }
    // Only the name key changes; the play settings in the file stay as read.
    object.insert(kKeyMacroName, fileName);
    if (!writeMacroDocument(path, object)) {
        qWarning() << "[Error] write macro json error";
        return false;
    }
    return true;
}
