/*
 * Reads and checks sections of a profile JSON document, namely mode indices, light entries, key
 * bindings, per-key lights and macros, into plain structs. It also encodes and decodes composite
 * key values, hex colour text and timestamps. Each reader requires a member to be either absent or
 * of the expected type, so a wrongly typed member is rejected and never read as 0. The readers
 * return false and, through fail, can give a reason. isInteger accepts only whole JSON numbers and
 * backs most of these checks, and keysKeepingDeviceMacro combines keyEntries with
 * keepsDeviceMacro.
 */
#include "profiles/ProfileDocument.h"

#include "models/keys/MacroPlayType.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonParseError>
#include <QSet>

namespace ProfileDocument {

namespace {

constexpr int kByteMax = 0xFF;

// Writes the reason only when the caller supplied an error string, and always returns false so
// callers can write return fail(...).
bool fail(QString* error, const QString& reason)
{
    if (error)
        *error = reason;
    return false;
}

// A member that is there but of another type would otherwise read as 0 (or false) and reach the device.
bool absentOrInteger(const QJsonObject& object, const QString& member)
{
    return !object.contains(member) || isInteger(object.value(member));
}

bool absentOrBool(const QJsonObject& object, const QString& member)
{
    return !object.contains(member) || object.value(member).isBool();
}

bool isMacroEvent(const QJsonObject& event)
{
    return absentOrInteger(event, QStringLiteral("type")) && absentOrInteger(event, QStringLiteral("value1"))
        && absentOrInteger(event, QStringLiteral("value2")) && absentOrBool(event, QStringLiteral("isUp"));
}

// The "playType" as the macro files store it, text "1".."3"; a plain number is taken as well.
bool playTypeOf(const QJsonValue& value, int* playType)
{
    // A string is parsed as text, so "2" gives 2 and "abc" is rejected. A number must be whole, so
    // 2.5 is rejected. A missing value is neither a string nor an integer, so the play type is
    // required.
    bool ok = false;
    const int number = value.isString() ? value.toString().toInt(&ok) : value.toInt();
    if (!value.isString())
        ok = isInteger(value);
    if (!ok || !isValidMacroPlayType(number))
        return false;
    *playType = number;
    return true;
}

} // namespace

int modeIndex(const QJsonObject& document, const QString& section, int fallback)
{
    // Gives the fallback when the section is not an object, when it has no index, or when the
    // index is not a whole number such as 1.5.
    const QJsonValue index = document.value(section).toObject().value(kIndex);
    return isInteger(index) ? index.toInt() : fallback;
}

bool lightEntry(const QJsonObject& document, const QString& section, int index, LightEntry* entry)
{
    const QJsonArray lights = document.value(section).toArray();
    // An index out of range or an element that is not an object returns false and leaves entry
    // unchanged.
    if (index < 0 || index >= lights.size() || !lights.at(index).isObject())
        return false;
    const QJsonObject object = lights.at(index).toObject();
    if (!absentOrInteger(object, kModel) || !absentOrInteger(object, kSpeed) || !absentOrInteger(object, kBrightness))
        return false;
    // Members that are absent read as 0.
    entry->model = object.value(kModel).toInt();
    entry->speed = object.value(kSpeed).toInt();
    entry->brightness = object.value(kBrightness).toInt();
    entry->colors.clear();
    // Colour elements that are not strings become empty strings.
    for (const QJsonValue& color : object.value(kColors).toArray())
        entry->colors << color.toString();
    return true;
}

bool keyEntries(const QJsonObject& document, QVector<KeyEntry>* entries, QString* error)
{
    // Cleared first, so after a failure entries hold only the elements read before the bad one.
    entries->clear();
    const QJsonValue section = document.value(kKey);
    if (!section.isArray())
        return fail(error, QStringLiteral("\"key\" is not an array"));

    QSet<int> seen;
    const QJsonArray array = section.toArray();
    for (int i = 0; i < array.size(); ++i) {
        // A non-object element reads as an empty object here and is rejected by the check below.
        const QJsonObject object = array.at(i).toObject();
        const QJsonValue key = object.value(kKey);
        const QJsonValue func = object.value(kFuncIndex);
        if (!array.at(i).isObject() || !isInteger(key) || !isInteger(func))
            return fail(error, QStringLiteral("\"key\" element %1 is not a key entry").arg(i));
        // For example, keys 5, 7, 5 fail at the third element with "key 5 is listed twice".
        if (seen.contains(key.toInt()))
            return fail(error, QStringLiteral("key %1 is listed twice").arg(key.toInt()));
        seen.insert(key.toInt());
        // value1 is kept as a raw JSON value and may be undefined.
        entries->append(KeyEntry{key.toInt(), func.toInt(), object.value(kValue1)});
    }
    return true;
}

bool keyLightEntries(const QJsonObject& document, QVector<KeyLightEntry>* entries, QString* error)
{
    entries->clear();
    const QJsonValue section = document.value(kKeyLight);
    if (!section.isArray())
        return fail(error, QStringLiteral("\"keyLight\" is not an array"));

    QSet<int> seen;
    const QJsonArray array = section.toArray();
    for (int i = 0; i < array.size(); ++i) {
        const QJsonObject object = array.at(i).toObject();
        const QJsonValue key = object.value(kKey);
        if (!array.at(i).isObject() || !isInteger(key) || !absentOrInteger(object, kValue1))
            return fail(error, QStringLiteral("\"keyLight\" element %1 is not a key-light entry").arg(i));
        if (seen.contains(key.toInt()))
            return fail(error, QStringLiteral("key light %1 is listed twice").arg(key.toInt()));
        seen.insert(key.toInt());
        // The last field records whether value1 was present, because an absent value1 also reads
        // as 0.
        entries->append(KeyLightEntry{key.toInt(), object.value(kValue1).toInt(), object.value(kColors).toString(),
                                      object.contains(kValue1)});
    }
    return true;
}

bool macroFromValue(const QJsonValue& value1, Macro* macro, QString* error)
{
    if (!value1.isObject())
        return fail(error, QStringLiteral("the macro is not an object"));
    const QJsonObject object = value1.toObject();
    const QJsonValue list = object.value(kMacroList);
    if (!list.isArray())
        return fail(error, QStringLiteral("the macro has no event list"));
    int playType = 0;
    if (!playTypeOf(object.value(kMacroPlayType), &playType))
        return fail(error, QStringLiteral("the macro's play type is not 1, 2 or 3"));

    // Any JSON number is accepted for times here, because it is clamped below.
    if (!absentOrBool(object, kMacroIgnoreTime)
        || (object.contains(kMacroTimes) && !object.value(kMacroTimes).isDouble()))
        return fail(error, QStringLiteral("the macro's \"ignoreTime\" or \"times\" is of the wrong type"));

    // Events are collected locally, so macro stays unchanged when any event is rejected.
    QVector<KMacroItem> events;
    for (const QJsonValue& event : list.toArray()) {
        if (!event.isObject())
            return fail(error, QStringLiteral("a macro event is not an object"));
        if (!isMacroEvent(event.toObject()))
            return fail(error, QStringLiteral("a macro event holds a member of the wrong type"));
        events.append(KMacroItem::fromJson(event.toObject()));
    }
    macro->events = events;
    macro->playType = playType;
    macro->ignoreTime = object.value(kMacroIgnoreTime).toBool();
    // The count reaches the device: a file cannot ask for more (or fewer) repetitions than it can play.
    macro->times = clampMacroTimes(object.value(kMacroTimes).toDouble());
    macro->name = object.value(kMacroName).toString();
    return true;
}

bool compositeFromValue(const QJsonValue& value1, int* modifierMask, int* usage)
{
    QJsonParseError parseError;
    const QJsonDocument text = QJsonDocument::fromJson(value1.toString().toUtf8(), &parseError);
    // value1 must be a string that holds a JSON object. Members missing from it read as 0 and pass
    // the range check.
    if (!value1.isString() || parseError.error != QJsonParseError::NoError || !text.isObject())
        return false;
    const int mask = text.object().value(kValue1).toInt();
    const int code = text.object().value(kValue2).toInt();
    // Both numbers must lie in 0..255, for example a mask of 256 is rejected.
    if (mask < 0 || mask > kByteMax || code < 0 || code > kByteMax)
        return false;
    *modifierMask = mask;
    *usage = code;
    return true;
}

QString compositeToValue(const QJsonValue& previous, int value1, int value2)
{
    // Other members of the previous object are kept. A previous value that is not a string or
    // cannot be parsed starts from an empty object. The new values are not range-checked.
    QJsonObject object = QJsonDocument::fromJson(previous.toString().toUtf8()).object();
    object.insert(kValue1, value1);
    object.insert(kValue2, value2);
    return QString::fromUtf8(QJsonDocument(object).toJson(QJsonDocument::Indented));
}

bool isMultiMacroEntry(const KeyEntry& entry)
{
    // Counts as a multi-macro entry only when value1 is an object with a non-empty macro name.
    return entry.funcIndex == kFunctionLeft && entry.value1.isObject()
        && !entry.value1.toObject().value(kMacroName).toString().isEmpty();
}

bool keepsDeviceMacro(const KeyEntry& entry)
{
    // A macro function whose value1 is not an object carries no macro of its own.
    return entry.funcIndex == kFunctionMacro && !entry.value1.isObject();
}

QList<int> keysKeepingDeviceMacro(const QJsonObject& document)
{
    QVector<KeyEntry> entries;
    QList<int> keys;
    // An invalid key section yields an empty list, and no reason is reported.
    if (!keyEntries(document, &entries))
        return keys;
    for (const KeyEntry& entry : entries) {
        if (keepsDeviceMacro(entry))
            keys << entry.key;
    }
    return keys;
}

QString colorText(int red, int green, int blue)
{
    // Each channel is clamped to 0..255 and written as two lowercase hex digits, for example (255,
    // 16, -3) gives "ff1000".
    auto channel = [](int value) { return QStringLiteral("%1").arg(qBound(0, value, kByteMax), 2, 16, QLatin1Char('0')); };
    return channel(red) + channel(green) + channel(blue);
}

bool colorFromText(const QString& text, int* red, int* green, int* blue)
{
    // A leading '#' is optional, so "#ff1000" gives red 255, green 16 and blue 0. Any length other
    // than six digits fails.
    const QString digits = text.startsWith(QLatin1Char('#')) ? text.mid(1) : text;
    if (digits.size() != 6)
        return false;
    bool ok = false;
    const uint value = digits.toUInt(&ok, 16);
    if (!ok)
        return false;
    *red = int((value >> 16) & kByteMax);
    *green = int((value >> 8) & kByteMax);
    *blue = int(value & kByteMax);
    return true;
}

QString stamp(const QDateTime& time)
{
    // Converted to local time before formatting.
    return time.toLocalTime().toString(kDateFormat);
}

void replaceMember(QJsonObject& object, const QString& member, const QJsonValue& value)
{
    object.remove(member);
    object.insert(member, value);
}

bool isPresentSection(const QJsonObject& document, const QString& section)
{
    const QJsonValue value = document.value(section);
    // An empty object, an empty array or a value of any other type counts as absent.
    return (value.isObject() && !value.toObject().isEmpty()) || (value.isArray() && !value.toArray().isEmpty());
}

bool isInteger(const QJsonValue& value)
{
    // A value must be a number equal to its int conversion, so 3.0 passes while 3.5 and strings
    // fail.
    return value.isDouble() && value.toDouble() == double(value.toInt());
}

} // namespace ProfileDocument
