#pragma once

#include "firmware/FlashableModels.h"

#include <QMap>
#include <QSet>
#include <QString>

// The library's table of models (FlashableModels): product id -> model name, ascending by id, and which updater
// flashes which ids. Built once; constant for the life of the library.
namespace ModelPidMap {

using Updater = FlashableModels::Updater;

const QMap<int, QString>& map();

// The model name of an id; empty when the table has none.
QString modelName(int pid);
// The first id (ascending) whose name equals model exactly; 0 when none.
int productId(const QString& model);
// The updater that owns the id.
Updater updaterFor(int pid);
// The wireless ids of an updater's row (the "_WIRELESS" names), which the bootloader updaters refuse.
bool isWireless(int pid);

} // namespace ModelPidMap
