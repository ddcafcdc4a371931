#pragma once

#include "common/keys/KMacroItem.h"

#include <QList>
#include <QVector>

// Pairing the presses of a macro with their releases, as the macro editor tidies a recording and as the device
// classes check a macro before they write it. A press and its release are paired by what they press (the key's
// usage, the mouse button), never by their text: the text follows the modifiers held, so "1" pressed with Shift
// reads "!" and is released as "1" once Shift is up. A key without a usage (one the tables do not know) is
// paired by its text. Delays and pointer events are no presses.
//
// Walks the events from the last to the first. A press that no later release of its key ends gets a release
// appended at the end of the list (the key would stay held for the rest of the macro otherwise); the result
// holds the rows of the releases that no press precedes, the earliest one of each key. Repeated presses of a
// held key (auto-repeat) stay in place. Pure: callable from any thread.
QList<int> pairMacroPresses(QVector<KMacroItem>& events);
