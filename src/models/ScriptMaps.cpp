#include "models/ScriptMaps.h"

#include <QJSEngine>
#include <QObject>

QVariant ScriptMaps::read(const QObject* owner, const QVariantMap& map) const
{
    // The engine that reads the owner now (the one that wrapped it for a document); none when C++ reads it.
    QJSEngine* engine = qjsEngine(owner);
    if (!engine)
        return map;
    Entry& entry = m_entries[&map];
    // A map assigned anew or changed in place no longer shares its data with the one the object was made of.
    if (entry.engine != engine || !entry.source.isSharedWith(map) || entry.script.isUndefined()) {
        entry.source = map;
        entry.script = engine->toScriptValue(map);
        entry.engine = engine;
    }
    return QVariant::fromValue(entry.script);
}
