/*
 * Bridges the mouse window's plain state and change structs to the live models of AppServices.
 * read() and readKeys() copy key, DPI, light and profile values out; followModels() and
 * followKeyItems() connect model signals to a stale callback; apply() writes a MouseModelChange
 * back into the models. Any model AppServices does not provide is skipped, leaving the matching
 * fields or changes untouched.
 */
#include "app/MouseModelWindow.h"

#include "common/AppServices.h"
#include "models/device/FOledModel.h"
#include "models/device/KDpiModel.h"
#include "models/device/KLightModel.h"
#include "models/device/KLightModelItem.h"
#include "models/device/KReportModel.h"
#include "models/keys/HMacroType.h"
#include "models/keys/KKeyModel.h"
#include "models/keys/KKeyModelItem.h"

#include <QFileInfo>
#include <QMetaProperty>

namespace {

QVariantMap propertiesOf(const QObject* item)
{
    QVariantMap map;
    if (!item)
        return map;
    const QMetaObject* meta = item->metaObject();
    // Starts at propertyOffset(), so only the properties declared by the item's most derived class
    // are read, not objectName.
    for (int i = meta->propertyOffset(); i < meta->propertyCount(); ++i) {
        const QMetaProperty property = meta->property(i);
        map.insert(QString::fromLatin1(property.name()), property.read(item));
    }
    return map;
}

QVector<MouseKeyState> keysOf(const KKeyModel* model)
{
    QVector<MouseKeyState> keys;
    if (!model)
        return keys;
    // Entries that are not KKeyModelItem objects are skipped, so the result can be shorter than
    // the model's list.
    for (const QVariant& value : model->getKeyList()) {
        const auto* item = qobject_cast<const KKeyModelItem*>(value.value<QObject*>());
        if (item)
            keys.append({item->getKey(), item->getType(), item->getValue1(), item->getValue2(), item->getValue3(),
                         item->getValue4()});
    }
    return keys;
}

void applyKeys(const QList<MouseKeyChange>& changes)
{
    KKeyModel* model = AppServices::instance()->getKeyModel();
    if (!model || changes.isEmpty())
        return;
    const QVariantList items = model->getKeyList();
    // Every item with the change's key is updated, and a change whose key matches no item is
    // dropped.
    for (const MouseKeyChange& change : changes) {
        for (const QVariant& v : items) {
            auto* item = qobject_cast<KKeyModelItem*>(v.value<QObject*>());
            if (!item || item->getKey() != change.key)
                continue;
            // The type goes first so that the four given values are the last written to the item.
            if (change.setType)
                item->setType(change.type, true, QString());
            item->setValue1(change.code[0]);
            item->setValue2(change.code[1]);
            item->setValue3(change.code[2]);
            item->setValue4(change.code[3]);
        }
    }
}

} // namespace

MouseModelWindow* MouseModelWindow::instance()
{
    static MouseModelWindow window;
    return &window;
}

void MouseModelWindow::read(MouseUiState* state) const
{
    AppServices* services = AppServices::instance();
    // Fields whose model is absent keep what the caller had in them.
    if (const KKeyModel* keys = services->getKeyModel())
        state->keys = keysOf(keys);
    if (const KDpiModel* dpi = services->getDpiModel())
        state->dpiEnable = dpi->enable();
    // Logo first, then wheel: the same order as apply()'s zone 0 and other zones.
    if (const KLightModel* light = services->getLightModel())
        state->lightZones = {propertiesOf(light->logo()), propertiesOf(light->wheel())};
    // Only the file name, so "/a/b/profile_2.ini" gives "profile_2.ini".
    state->profileName = QFileInfo(services->getConfigPath()).fileName();
}

QVector<MouseKeyState> MouseModelWindow::readKeys() const
{
    return keysOf(AppServices::instance()->getKeyModel());
}

MouseWindow::Follows MouseModelWindow::followModels(QObject* context, std::function<void(Stale)> stale) const
{
    Follows follows;
    AppServices* services = AppServices::instance();
    if (KKeyModel* keys = services->getKeyModel()) {
        follows.connections << QObject::connect(keys, &KKeyModel::keyListChanged, context,
                                                [stale] { stale(Stale::KeyList); });
        // Tells the caller that key changes are followed and need no other source.
        follows.keys = true;
    }
    if (KDpiModel* dpi = services->getDpiModel())
        follows.connections << QObject::connect(dpi, &KDpiModel::enableChanged, context, [stale] { stale(Stale::All); });
    if (KLightModel* light = services->getLightModel()) {
        // Any property of a light item, whatever its signal's arguments: one relay per follow, gone with the
        // context or the next follow.
        delete context->findChild<MouseStaleRelay*>(QString(), Qt::FindDirectChildrenOnly);
        auto* relay = new MouseStaleRelay(context, [stale] { stale(Stale::Later); });
        const QMetaMethod fire = relay->metaObject()->method(relay->metaObject()->indexOfSlot("fire()"));
        for (KLightModelItem* item : {light->logo(), light->wheel()}) {
            if (!item)
                continue;
            const QMetaObject* meta = item->metaObject();
            for (int i = meta->propertyOffset(); i < meta->propertyCount(); ++i) {
                // Properties without a notify signal are not followed.
                const QMetaMethod signal = meta->property(i).notifySignal();
                if (signal.isValid())
                    follows.connections << QObject::connect(item, signal, relay, fire);
            }
        }
    }
    return follows;
}

// Six connections per key item, returned so the caller can disconnect them when the key list is
// rebuilt.
QList<QMetaObject::Connection> MouseModelWindow::followKeyItems(QObject* context, std::function<void()> stale) const
{
    QList<QMetaObject::Connection> connections;
    const KKeyModel* model = AppServices::instance()->getKeyModel();
    if (!model)
        return connections;
    for (const QVariant& value : model->getKeyList()) {
        auto* item = qobject_cast<KKeyModelItem*>(value.value<QObject*>());
        if (!item)
            continue;
        for (auto signal : {&KKeyModelItem::keyChanged, &KKeyModelItem::typeChanged, &KKeyModelItem::value1Changed,
                            &KKeyModelItem::value2Changed, &KKeyModelItem::value3Changed, &KKeyModelItem::value4Changed})
            connections << QObject::connect(item, signal, context, [stale] { stale(); });
    }
    return connections;
}

void MouseModelWindow::apply(const MouseModelChange& change) const
{
    AppServices* services = AppServices::instance();
    applyKeys(change.keys);
    if (KDpiModel* model = services->getDpiModel()) {
        // Each entry of dpiStages sets one stage's value, keyed by stage.
        for (auto it = change.dpiStages.cbegin(); it != change.dpiStages.cend(); ++it)
            model->setDpi(it.key(), it.value(), false);
    }
    if (KReportModel* model = services->getReportModel(); model && change.setReport)
        model->setCurrentReport(change.report);
    if (KDpiModel* model = services->getDpiModel(); model && change.setDpiList) {
        model->setEnable(change.dpiEnable);
        model->setValues(change.dpiValues);
        // Emitted here after both values and enable are set.
        emit model->valuesChanged();
    }
    if (KLightModel* model = services->getLightModel()) {
        for (const MouseModelChange::Zone& zone : change.zones) {
            // Zone 0 is the logo; every other number means the wheel.
            KLightModelItem* item = zone.zone == 0 ? model->logo() : model->wheel();
            if (!item)
                continue;
            item->setModel(zone.effect, true);
            // Only the effect changes; speed, brightness and colour stay.
            if (zone.effectOnly)
                continue;
            item->setSpeed(zone.speed, true);
            item->setBrightness(zone.brightness, true);
            item->setColor(zone.colour, true);
        }
    }
    if (HMacroType* type = services->getMacroType()) {
        for (const QString& name : change.macroNames)
            type->setMacroName(name);
    }
    // A negative mode leaves the OLED as it is.
    if (FOledModel* oled = services->getOledModel(); oled && change.oledMode >= 0)
        oled->setOledMode(change.oledMode);
    // Sections are saved after every model change above has been applied.
    for (const QPair<int, int>& section : change.savedSections)
        services->saveProfileSection(section.first, section.second);
}
