#include "common/keys/MacroPresses.h"

#include <QMap>
#include <QSet>
#include <QString>

namespace {

// What a press and its release share; empty for an event that presses nothing.
QString pressedThing(const KMacroItem& event)
{
    const int type = KMacroItem::normalizedType(event.type);
    if (type != KMacroItem::KeyboardKey && type != KMacroItem::MouseButton)
        return QString();
    if (event.value1 != 0)
        return QString::number(type) + QLatin1Char(':') + QString::number(event.value1);
    return event.text.isEmpty() ? QString() : QString::number(type) + QLatin1String(":text:") + event.text;
}

} // namespace

QList<int> pairMacroPresses(QVector<KMacroItem>& events)
{
    QMap<QString, int> released; // key -> row of the release seen last in the walk, i.e. the earliest
    QSet<QString> paired;
    for (int row = events.size() - 1; row >= 0; --row) {
        const KMacroItem event = events.at(row);
        const QString thing = pressedThing(event);
        if (thing.isEmpty())
            continue;
        if (event.isUp) {
            released.insert(thing, row);
            paired.remove(thing);
            continue;
        }
        if (!released.contains(thing) && !paired.contains(thing)) {
            KMacroItem release = event;
            release.isUp = true;
            events.append(release);
            paired.insert(thing);
        }
        if (released.contains(thing) && !paired.contains(thing)) {
            released.remove(thing);
            paired.insert(thing);
        }
    }
    return released.values();
}
