/*
 * Keeps the per-key light list of the device shown and carries key colours and brightnesses
 * between the page and the device. deviceDataChange reads the device's layout once. From it,
 * takeRange sets the brightness range and rebuildItems makes one FKeyLightModelItem per usable
 * key, which itemOfKey then finds by id. Colour reads run on the pool through m_work and fill the
 * listed items in place. Colour and brightness writes are queued in m_writes with the device they
 * were started on; each completion first drops itself when stale, then updates the item, saves the
 * profile section and stops the loading indicator before calling m_writes.done().
 */
#include "models/device/FKeyLightModel.h"

#include "common/AnalyticsEvents.h"
#include "common/AppServices.h"
#include "hid/KBaseDevice.h"
#include "models/device/CurrentDevice.h"
#include "models/device/FKeyLightModelItem.h"
#include "common/keys/KKey.h"

#include <QDebug>
#include <QJsonArray>
#include <QRegularExpression>
#include <QSet>

#include <algorithm>
#include <iterator>

namespace {

// Passed to startLoading for each read and write started here; a completion that runs to its end
// also calls stopLoading.
constexpr int kLoadingMs = 2000;
// The profile sections saved, with the key written, after a successful brightness write and colour
// write respectively.
constexpr int kSectionKeyBrightness = 12;
constexpr int kSectionKeyColor = 16;
// Keys whose colour the colour read leaves alone.
constexpr int kUnreadKeys[] = {26, 113};
const QString kCategory = AnalyticsEvents::kDriverKeyLight;

// A member of the layout's "light" object as a range end: JSON null keeps the old value (false), anything
// else is taken as an integer, 0 when missing or not a number.
bool rangeValue(const QJsonObject& light, const char* name, int* value)
{
    const QJsonValue member = light.value(QLatin1String(name));
    // QJsonObject::value gives Undefined for a missing member, and isNull does not match it, so a
    // missing member goes on to toInt and becomes 0.
    if (member.isNull())
        return false;
    *value = member.toInt();
    return true;
}

} // namespace

FKeyLightModel::FKeyLightModel(QObject* parent)
    : QObject(parent)
{
    // A layout change coming through this signal only takes the range; the item list, with its
    // colours and brightnesses, stays as it is.
    connect(this, &FKeyLightModel::sig_uiModelChange, this, &FKeyLightModel::slot_uiModelChange);
}

FKeyLightModel::~FKeyLightModel() = default;

// The old items are not deleted here; those made by rebuildItems stay children of this model. With
// notify false, QML is not told to re-read the list.
void FKeyLightModel::setKeyLightList(const QVariantList& list, bool notify)
{
    m_keyLightList = list;
    if (notify)
        emit keyLightListChanged();
}

// Each of these setters announces even when the value is unchanged.
void FKeyLightModel::setMaxValue(int value)
{
    m_maxValue = value;
    emit maxValueChanged();
}

void FKeyLightModel::setMinValue(int value)
{
    m_minValue = value;
    emit minValueChanged();
}

void FKeyLightModel::setCurrentColor(const QString& color)
{
    m_currentColor = color;
    emit currentColorChanged();
}

// Linear search by key id that returns the first match. Null when no listed item has that key.
// rebuildItems keeps ids unique, so its lists hold one match at most.
FKeyLightModelItem* FKeyLightModel::itemOfKey(int key) const
{
    for (const QVariant& value : m_keyLightList) {
        auto* item = value.value<FKeyLightModelItem*>();
        if (item && item->key() == key)
            return item;
    }
    return nullptr;
}

// --- the layout ------------------------------------------------------------------------------------------------

void FKeyLightModel::deviceDataChange()
{
    // Without a writable device or with an empty layout, nothing changes: the range and items of
    // the device shown before stay.
    KBaseDevice* device = CurrentDevice::writable();
    if (!device)
        return;
    // The document is loaded when the device object is made and never changes: read it here directly.
    const QJsonObject layout = *device->getLayout();
    if (layout.isEmpty())
        return;
    takeRange(layout);
    rebuildItems(layout);
}

void FKeyLightModel::slot_uiModelChange(QJsonObject layout)
{
    takeRange(layout);
}

void FKeyLightModel::takeRange(const QJsonObject& layout)
{
    // A missing or non-object "light" gives an empty object, so both range ends are then set to 0
    // through rangeValue.
    const QJsonObject light = layout.value(QLatin1String("light")).toObject();
    int value = 0;
    if (rangeValue(light, "keyLightMax", &value))
        setMaxValue(value);
    if (rangeValue(light, "keyLightMin", &value))
        setMinValue(value);
}

void FKeyLightModel::rebuildItems(const QJsonObject& layout)
{
    QVariantList items;
    QSet<int> seen;
    // The chain key → keyBtn gives an empty array when any link is missing, and the list then
    // becomes empty.
    const QJsonArray keys = layout.value(QLatin1String("key")).toObject().value(QLatin1String("keyBtn")).toArray();
    for (const QJsonValue& entry : keys) {
        // A missing or non-integer id becomes -1.
        const int key = entry.toObject().value(QLatin1String("key")).toInt(-1);
        // One item per key id: a second one could never be found, and a key outside the ids is no key.
        if (key < KKeyFirst || key > KKeyLast || seen.contains(key)) {
            qDebug() << "[Error] the layout's key is not usable for per-key light:" << key;
            continue;
        }
        seen.insert(key);
        // Items start with brightness 0 and no colour; getCurrentKeyColor fills the colours later.
        items << QVariant::fromValue(new FKeyLightModelItem(key, 0, QString(), this));
    }
    // The new list is announced before the old items go, and deleteLater only destroys them once
    // control is back in the event loop, so bindings still holding an old item do not see it
    // vanish during the emit.
    const QVariantList old = m_keyLightList;
    m_keyLightList = items;
    emit keyLightListChanged();
    for (const QVariant& value : old) {
        if (auto* item = value.value<FKeyLightModelItem*>())
            item->deleteLater();
    }
}

// --- reads and writes ------------------------------------------------------------------------------------------

void FKeyLightModel::keyEvent(int key, const QString& label)
{
    AppServices::instance()->sendEvent(kCategory, AnalyticsEvents::keyAction(key), label);
}

// Returns null, and logs with what naming the caller, when the key has no listed item or no device
// is writable; no write is started then.
KBaseDevice* FKeyLightModel::deviceForKeyWrite(int key, const char* what) const
{
    if (!itemOfKey(key)) {
        qDebug() << "[Error]" << what << "for a key without per-key light:" << key;
        return nullptr;
    }
    KBaseDevice* device = CurrentDevice::writable();
    if (!device)
        qDebug() << "[Error]" << what << "without a device";
    return device;
}

void FKeyLightModel::getCurrentKeyColor(int key, QString color)
{
    // -1 means no key is selected: the current colour shows black and no device read is made.
    if (key == -1) {
        setCurrentColor(QStringLiteral("000000"));
        return;
    }
    // No read when the item already holds the colour the page passes with "#" in front: an item
    // colour "FF0000" and color "#FF0000" end here.
    if (const FKeyLightModelItem* item = itemOfKey(key); item && QLatin1Char('#') + item->color() == color)
        return;
    KBaseDevice* device = CurrentDevice::writable();
    if (!device) {
        qDebug() << "[Error] getCurrentKeyColor without a device";
        return;
    }
    AppServices::instance()->startLoading(kLoadingMs);
    // One read returns the colours of all keys as a map.
    m_work.run([device] { return device->getKeyColor(); }, [this, key](H_KEYLIGHT lights) {
        // An empty map counts as a failed read; no item changes and the current colour stays.
        if (lights.isEmpty()) {
            keyEvent(key, AnalyticsEvents::kFail);
            qDebug() << "[Error] getCurrentKeyColor";
            AppServices::instance()->stopLoading();
            return;
        }
        // Every listed key except those in kUnreadKeys takes the colour read. A key missing from
        // the map is set to an empty colour rather than keeping its old one. Each setColor
        // announces.
        for (const QVariant& value : m_keyLightList) {
            auto* item = value.value<FKeyLightModelItem*>();
            if (!item || std::find(std::begin(kUnreadKeys), std::end(kUnreadKeys), item->key()) != std::end(kUnreadKeys))
                continue;
            const auto found = lights.constFind(KKey(item->key()));
            item->setColor(found != lights.constEnd() ? found->color() : QString(), true);
        }
        qDebug() << "size:" << m_keyLightList.size();
        for (const QVariant& value : m_keyLightList) {
            if (const auto* item = value.value<FKeyLightModelItem*>())
                qDebug() << "color:" << item->color();
        }
        // Looked up after the loop so that the current colour is the one just read; without an
        // item it becomes empty.
        const FKeyLightModelItem* item = itemOfKey(key);
        setCurrentColor(item ? item->color() : QString());
        AppServices::instance()->stopLoading();
    });
}

bool FKeyLightModel::writeKeyColor(int key, QString color)
{
    // Both "#FF8800" and "FF8800" reach the check as "FF8800"; every "#" is removed, not only a
    // leading one.
    const QString text = QString(color).remove(QLatin1Char('#'));
    // Exactly r, g and b: a shorter or malformed text would send values nobody chose.
    static const QRegularExpression sixHexDigits(QStringLiteral("^[0-9A-Fa-f]{6}$"));
    if (!sixHexDigits.match(text).hasMatch()) {
        qDebug() << "[Error] setKeyRGB: not a colour:" << color;
        return false;
    }
    KBaseDevice* device = deviceForKeyWrite(key, "setKeyRGB");
    if (!device)
        return false;
    // The six checked digits give exactly three bytes, each cast through quint8 so that 0x88
    // becomes 136 rather than a negative char: "FF8800" gives r 255, g 136, b 0.
    const QByteArray rgb = QByteArray::fromHex(text.toLatin1());
    const QMap<QString, int> colour{{QStringLiteral("r"), quint8(rgb.at(0))},
                                    {QStringLiteral("g"), quint8(rgb.at(1))},
                                    {QStringLiteral("b"), quint8(rgb.at(2))}};
    AppServices::instance()->startLoading(kLoadingMs);
    // The queue hands the lambda a device that may be null; a null device completes at once as a
    // failure.
    m_writes.enqueue(device, [this, key, color, text, colour](KBaseDevice* device) {
        const auto done = [this, key, color, text](bool ok) {
            // A stale answer returns before touching the item, the indicator or m_writes.done().
            if (m_writes.dropIfStale())
                return;
            // Looked up again at completion, since the list may have been rebuilt while the write
            // ran.
            FKeyLightModelItem* item = itemOfKey(key);
            if (!ok) {
                keyEvent(key, AnalyticsEvents::kFail);
                qDebug() << "[Error] setKeyRGB";
                AppServices::instance()->startWarning(AppServices::WarningOperationFailed);
                // The key keeps its colour: the page reads it again.
                if (item)
                    emit item->colorChanged();
            } else if (!item) {
                // The device has changed since: the key is not shown any more, and its profile is another's.
                qDebug() << "[Error] setKeyRGB: the key is gone from the list:" << key;
            } else {
                keyEvent(key, AnalyticsEvents::colorLabel(color));
                qDebug() << "[Info] setKeyRGB";
                // The item keeps the text without "#"; color, with its "#", only makes the
                // analytics label.
                item->setColor(text, true);
                setCurrentColor(text);
                AppServices::instance()->saveProfileSection(kSectionKeyColor, key);
            }
            AppServices::instance()->stopLoading();
            m_writes.done();
        };
        if (!device)
            return done(false);
        m_work.run(&KBaseDevice::setKeyRGB, device, KKey(key), colour, 0, 0, done);
    });
    // True only says the write was queued; its outcome comes through the completion.
    return true;
}

bool FKeyLightModel::writeKeyBrightness(int key, int brightness)
{
    // Checked against the layout's range: with min 0 and max 100, a brightness of 101 is refused
    // before any device access. The item then re-announces its brightness, so the control goes
    // back to the stored value.
    if (brightness < m_minValue || brightness > m_maxValue) {
        qDebug() << "[Error] setKeyLight: brightness out of range:" << brightness;
        if (FKeyLightModelItem* item = itemOfKey(key))
            emit item->brightnessChanged();
        return false;
    }
    KBaseDevice* device = deviceForKeyWrite(key, "setKeyLight");
    if (!device)
        return false;
    AppServices::instance()->startLoading(kLoadingMs);
    m_writes.enqueue(device, [this, key, brightness](KBaseDevice* device) {
        const auto done = [this, key, brightness](bool ok) {
            // Same order as the colour write's completion: the stored brightness only changes when
            // the device accepts the write and the key is still listed.
            if (m_writes.dropIfStale())
                return;
            FKeyLightModelItem* item = itemOfKey(key);
            if (!ok) {
                keyEvent(key, AnalyticsEvents::kFail);
                qDebug() << "[Error] setKeyLight";
                AppServices::instance()->startWarning(AppServices::WarningOperationFailed);
                if (item)
                    emit item->brightnessChanged();
            } else if (!item) {
                qDebug() << "[Error] setKeyLight: the key is gone from the list:" << key;
            } else {
                keyEvent(key, AnalyticsEvents::brightnessLabel(brightness));
                qDebug() << "[Info] setKeyLight" << key << brightness;
                item->setBrightness(brightness, true);
                AppServices::instance()->saveProfileSection(kSectionKeyBrightness, key);
            }
            AppServices::instance()->stopLoading();
            m_writes.done();
        };
        if (!device)
            return done(false);
        m_work.run(&KBaseDevice::setKeyBrightness, device, KKey(key), brightness, done);
    });
    return true;
}
