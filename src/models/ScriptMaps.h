#pragma once

#include <QHash>
#include <QJSValue>
#include <QPointer>
#include <QVariant>
#include <QVariantMap>

class QJSEngine;
class QObject;

// The maps a model hands the documents, as the documents read them: one script object per map, made the first
// time a document reads the map after it changed, and the same object at every read after that.
//
// Read as a plain QVariantMap, a map becomes a new script object with every one of its entries at every read. The
// pages read the layout's maps of a hundred keys once per key and binding (a key's place, size and name): making
// the key page and following a device or profile change spent most of their time converting the same maps over
// and over, and collecting what the conversions left behind.
//
// Documents only read it: the object is shared by every document and binding that reads the map (the script
// engine does not hold a frozen object to keys that are numbers, so it is not frozen). Read from C++, where no
// script engine has met the model yet, the map itself.
//
// Threads: the owner's (the GUI thread).
class ScriptMaps
{
public:
    // What the READ accessor of a map property returns: map is a member of owner, which identifies it.
    QVariant read(const QObject* owner, const QVariantMap& map) const;

private:
    struct Entry
    {
        QVariantMap source;
        QJSValue script;
        QPointer<QJSEngine> engine;
    };
    mutable QHash<const QVariantMap*, Entry> m_entries;
};
