#include "devices/MacroEventFilter.h"

#include "common/keys/MacroPresses.h"

#include <QDebug>

#include <algorithm>
#include <functional>

bool filterMacroEvents(QVector<KMacroItem>& items)
{
    if (items.isEmpty()) {
        qDebug() << "[Error] macro is empty!!";
        return false;
    }
    // A press without a later release gets one at the end; a release without a press is dropped.
    QList<int> orphans = pairMacroPresses(items);
    std::sort(orphans.begin(), orphans.end(), std::greater<int>());
    for (int index : orphans)
        items.removeAt(index);

    if (!items.isEmpty() && KMacroItem::normalizedType(items.last().type) == KMacroItem::Delay)
        items.removeLast();
    return true;
}
