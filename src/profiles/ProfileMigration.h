#pragma once

#include <QJsonObject>

// The profile documents' version migration: documents of an older layout (before "configVersion" 2) are
// brought to the current one. Pure: nothing is read or written here; KConfigFileController reads the file,
// migrates it and writes the result back.
//
// Threads: any; nothing is kept but the constant tables.
namespace ProfileMigration {

constexpr int kCurrentVersion = 2;

// Whether object is of the current layout ("configVersion" at least kCurrentVersion).
bool isCurrent(const QJsonObject& object);
// Brings *object to the current layout: the version set, and a keyboard's key and function numbers renumbered
// (its "key" and "keyLight" arrays, each by its own entries). False, with *object unchanged, when a key or a
// function has no new number.
bool migrate(QJsonObject* object);
// The new number of an old key or function; false (the number unchanged in *key, *func) when it has none.
bool newKey(int oldKey, int* key);
bool newFunction(int oldFunc, int* func);

} // namespace ProfileMigration
