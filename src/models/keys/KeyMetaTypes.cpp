/*
 * Registers the key, key-function, model-item, macro and play-type types with Qt's meta-type
 * system, including the map and vector forms. It also adds int conversions to KKey and
 * KKeyFunction, so these values can be stored in QVariant and passed across queued signals and QML
 * calls.
 */
#include "models/keys/KeyMetaTypes.h"

#include "models/keys/KKeyModelItem.h"
#include "common/keys/KMacroItem.h"
#include "common/keys/MacroPlayType.h"

#include <QMap>
#include <QMetaType>
#include <QVector>

void registerKeyMetaTypes()
{
    // The function-local static is initialised by the lambda on the first call only. C++ runs that
    // initialisation once even when several threads call at the same moment, so every later call
    // just returns.
    static const bool registered = [] {
        qRegisterMetaType<KKey>("KKey");
        qRegisterMetaType<KKeyFunction>("KKeyFunction");
        qRegisterMetaType<KKeyModelItem>("KKeyModelItem");
        qRegisterMetaType<KKeyModelItem*>("KKeyModelItem*");
        qRegisterMetaType<QMap<KKey, KKeyModelItem>>("QMap<KKey,KKeyModelItem>");
        qRegisterMetaType<KMacroItem>("KMacroItem");
        qRegisterMetaType<QVector<KMacroItem>>("QVector<KMacroItem>");
        qRegisterMetaType<MacroPlayType>("MacroPlayType");
        // QML hands plain numbers to the invokables that take these types.
        QMetaType::registerConverter<int, KKey>([](int value) { return static_cast<KKey>(value); });
        QMetaType::registerConverter<int, KKeyFunction>([](int value) { return static_cast<KKeyFunction>(value); });
        return true;
    }();
    Q_UNUSED(registered);
}
