/*
 * Builds, compares and converts the macro events of KMacroItem.h to and from JSON; of the three,
 * only reading from JSON passes the stored event type through normalizedType.
 */
#include "common/keys/KMacroItem.h"

#include <utility>

// The type is kept exactly as given, a stored 4 included; it is not normalized here.
KMacroItem::KMacroItem(const int& type, const int& value1, int value2, bool isUp, QString text)
    : type(type), isUp(isUp), value1(value1), value2(value2), text(std::move(text))
{
}

bool KMacroItem::operator==(const KMacroItem& other) const
{
    // Every field counts, the display text too, so two events that differ only in their text are
    // unequal.
    return type == other.type && isUp == other.isUp && value1 == other.value1 && value2 == other.value2
        && text == other.text;
}

int KMacroItem::normalizedType(int storedType)
{
    return storedType == kStoredPointerType ? int(Pointer) : storedType;
}

KMacroItem KMacroItem::fromJson(const QJsonObject& object)
{
    // Reading then writing a file changes a stored type 4 into 3, since toJson writes the
    // normalized type.
    return KMacroItem(normalizedType(object.value(QLatin1String("type")).toInt()),
                      object.value(QLatin1String("value1")).toInt(),
                      object.value(QLatin1String("value2")).toInt(),
                      object.value(QLatin1String("isUp")).toBool(),
                      object.value(QLatin1String("text")).toString());
}

QJsonObject KMacroItem::toJson() const
{
    QJsonObject object;
    object.insert(QLatin1String("type"), type);
    object.insert(QLatin1String("value1"), value1);
    object.insert(QLatin1String("value2"), value2);
    object.insert(QLatin1String("isUp"), isUp);
    object.insert(QLatin1String("text"), text);
    return object;
}
