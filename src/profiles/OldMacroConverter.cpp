/*
 * Converts a macro file from an older JSON layout into the current one, rewriting the file in
 * place. convertOldMacroSettings maps the old play type, ignore-delay flag, repeat count and name.
 * convertEvents turns each old event into a keyboard-key, mouse-button or pointer item, adding a
 * delay item wherever the old event has a nonzero TimeLapse. convertOldMacroFile returns 0 when
 * reading, parsing or saving fails, -1 when the document has no IgnoreDelayTime member, and 1
 * after the converted text is saved.
 */
#include "profiles/OldMacroConverter.h"

#include "common/keys/KMacroItem.h"
#include "profiles/FileHelpers.h"
#include "profiles/JsonFileReader.h"
#include "profiles/KeyCodeTables.h"

#include <QDebug>
#include <QJsonArray>
#include <QJsonDocument>

namespace {

constexpr int kOldKeyEvent = 3;
constexpr int kOldPointerEvent = 6;
constexpr int kOldIgnoreDelay = 2;
constexpr int kOldStateReleased = 1;

// Old virtual-key codes of the mouse buttons and the button numbers of the current format.
constexpr int kOldLeftButton = 1;
constexpr int kOldRightButton = 2;
constexpr int kOldMiddleButton = 4;
constexpr int kLeftButton = 1;
constexpr int kMiddleButton = 2;
constexpr int kRightButton = 3;

// Builds a delay item that holds the pause in value1.
QJsonObject delayItem(int pause)
{
    return QJsonObject{{"isUp", false}, {"text", ""}, {"type", KMacroItem::Delay}, {"value1", pause}, {"value2", 0}};
}

QJsonObject convertEvent(const QJsonObject& event)
{
    QJsonObject item;
    const int valueType = event.value("ValueType").toInt();
    if (valueType == kOldKeyEvent) {
        const int keyValue = event.value("KeyValue").toInt();
        // Old button codes are remapped, for example old right button 2 becomes button 3 and old
        // middle 4 becomes 2.
        if (keyValue == kOldLeftButton || keyValue == kOldRightButton || keyValue == kOldMiddleButton) {
            item.insert("type", KMacroItem::MouseButton);
            item.insert("text", "");
            item.insert("value2", 0);
            item.insert("value1", keyValue == kOldLeftButton    ? kLeftButton
                                  : keyValue == kOldRightButton ? kRightButton
                                                                : kMiddleButton);
        } else {
            int usage = 0;
            int scanValue = 0;
            // Any other code is treated as a keyboard key, and its HID usage and scan value come
            // from the key-code tables.
            virtualKeyToHidUsage(keyValue, usage, scanValue);
            item.insert("type", KMacroItem::KeyboardKey);
            item.insert("text", hidUsageToKeyName(usage));
            item.insert("value1", usage);
            item.insert("value2", scanValue);
        }
    } else if (valueType == kOldPointerEvent) {
        item.insert("type", KMacroItem::Pointer);
        item.insert("text", "");
        item.insert("value1", event.value("CoordinateX").toInt());
        item.insert("value2", event.value("CoordinateY").toInt());
    }
    // Set for every event, so an event of an unknown ValueType still yields an item that holds
    // only isUp.
    item.insert("isUp", event.value("State").toInt() == kOldStateReleased);
    return item;
}

QJsonArray convertEvents(const QJsonArray& events, bool delayAfterLast)
{
    QJsonArray list;
    for (int i = 0; i < events.size(); ++i) {
        const QJsonObject event = events.at(i).toObject();
        list.append(convertEvent(event));
        const int pause = event.value("TimeLapse").toInt();
        const bool last = i == events.size() - 1;
        // For example, TimeLapse values 10, 0 and 20 with delayAfterLast false give key, delay 10,
        // key, key, and the final 20 is dropped.
        if (pause != 0 && (!last || delayAfterLast))
            list.append(delayItem(pause));
    }
    return list;
}

QString playTypeText(int macroType)
{
    // MacroType 2 maps to "2" and 4 maps to "3"; any other value, including a missing one, maps to
    // "1".
    switch (macroType) {
    case 2:
        return QStringLiteral("2");
    case 4:
        return QStringLiteral("3");
    default:
        return QStringLiteral("1");
    }
}

} // namespace

QJsonObject convertOldMacroSettings(const QJsonObject& oldMacro)
{
    QJsonObject settings;
    settings.insert("playType", playTypeText(oldMacro.value("MacroType").toInt()));
    // True only when the old value is exactly 2.
    settings.insert("ignoreTime", oldMacro.value("IgnoreDelayTime").toInt() == kOldIgnoreDelay);
    settings.insert("times", oldMacro.value("RepeatTimes").toInt());
    settings.insert("macroName", oldMacro.value("Name").toString());
    return settings;
}

QJsonObject convertOldMacroEvents(const QJsonObject& oldMacro)
{
    return QJsonObject{{"list", convertEvents(oldMacro.value("Macro").toArray(), true)}};
}

int convertOldMacroFile(QString path)
{
    QJsonDocument document;
    if (!readJsonDocument(path, &document))
        return 0;
    if (!document.isObject()) {
        qDebug() << "toObject error";
        return 0;
    }
    const QJsonObject old = document.object();
    // Returns -1, not 0, when the document lacks this member, which keeps it apart from a read or
    // save failure.
    if (!old.contains("IgnoreDelayTime"))
        return -1;

    QJsonObject converted = convertOldMacroSettings(old);
    // Unlike convertOldMacroEvents, this drops the pause after the last event.
    converted.insert("list", convertEvents(old.value("Macro").toArray(), false));

    // The old text stays in place until the new one is completely on disk.
    const QByteArray text = QJsonDocument(converted).toJson(QJsonDocument::Indented);
    if (!saveFileContents(path, text)) {
        qDebug() << "syncToFile error";
        return 0;
    }
    qDebug() << "syncToFile success";
    return 1;
}
