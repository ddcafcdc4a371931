/*
 * Answers model and id questions from FlashableModels' rows: names go through a map built once on
 * first use, while updater and wireless lookups scan the rows directly.
 */
#include "ModelPidMap.h"

#include "firmware/FlashableModels.h"

namespace ModelPidMap {
namespace {

using FlashableModels::Row;
using FlashableModels::kRows;

bool endsWithWireless(const char* name)
{
    return FlashableModels::isWirelessName(QString::fromLatin1(name));
}

} // namespace

const QMap<int, QString>& map()
{
    static const QMap<int, QString> table = [] {
        QMap<int, QString> m;
        for (const Row& r : kRows)
            m.insert(r.pid, QString::fromLatin1(r.name));
        return m;
    }();
    return table;
}

QString modelName(int pid)
{
    return map().value(pid);
}

int productId(const QString& model)
{
    // A linear search in ascending id order, so the smallest id with that name wins.
    for (auto it = map().cbegin(); it != map().cend(); ++it) {
        if (it.value() == model)
            return it.key();
    }
    return 0;
}

Updater updaterFor(int pid)
{
    for (const Row& r : kRows) {
        if (r.pid == pid)
            return r.updater;
    }
    return Updater::None;
}

bool isWireless(int pid)
{
    for (const Row& r : kRows) {
        if (r.pid == pid)
            return endsWithWireless(r.name);
    }
    return false;
}

} // namespace ModelPidMap
