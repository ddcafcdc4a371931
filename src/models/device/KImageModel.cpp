/*
 * Turns the current device's layout document into the image model's properties. deviceDataChange
 * binds the model to the current device and puts the placeholder version "1". It then reads the
 * layout on the pool after a settling pause and emits a non-empty result through
 * sig_uiModelChange, which the constructor connects to slot_uiModelChange. That slot stores the
 * top-level flags, then hands the light and key sections to the mouse or keyboard readers by
 * deviceType; these build per-button maps through buttonMaps. readDeviceVersion checks boundDevice
 * before the read and again on the answer, and slot_currentModeChange follows the cable/wireless
 * mode.
 */
#include "models/device/KImageModel.h"

#include "common/AppServices.h"
#include "hid/KBaseDevice.h"
#include "hid/KDeviceController.h"
#include "platform/sys/PlatformTime.h"

#include <QDebug>
#include <QJsonArray>
#include <QJsonValue>

namespace {

// The deviceType values slot_uiModelChange dispatches on; a document with any other value updates
// the flags but no geometry.
constexpr int kDeviceTypeMouse = 1;
constexpr int kDeviceTypeKeyboard = 2;
// Lets the device settle before the pages are rebuilt from its document.
constexpr int kLayoutSettleMs = 100;

// The map key of a button: the member read as an integer and written as decimal text. A missing
// member reads as 0, so several buttons without it share the key "0", and the last one inserted
// wins in every map.
QString id(const QJsonObject& button, const char* member)
{
    return QString::number(button.value(QLatin1String(member)).toInt());
}

// Every stored coordinate and size goes through AppServices::scaleLength, so the maps already hold
// interface units; a missing member is passed on as 0.
int scaled(const QJsonObject& object, const char* member)
{
    return AppServices::instance()->scaleLength(object.value(QLatin1String(member)).toInt());
}

// A missing or non-string member gives an empty string.
QString text(const QJsonObject& object, const char* member)
{
    return object.value(QLatin1String(member)).toString();
}

// What the pages may draw of a list of buttons, by the button's id (its idMember as decimal text).
struct ButtonMaps {
    // All seven maps get an entry for every button under the same key, so an id found in one map
    // is found in all of them.
    QVariantMap image, x, y, width, height, left, name;
};

// Walks the array once. A non-object entry becomes an empty object and still adds a row under "0"
// with empty texts, scaled zero lengths and false side. Callers copy only the maps their device
// kind draws.
ButtonMaps buttonMaps(const QJsonArray& buttons, const char* idMember)
{
    ButtonMaps maps;
    for (const QJsonValue& value : buttons) {
        const QJsonObject button = value.toObject();
        const QString k = id(button, idMember);
        maps.image.insert(k, text(button, "image"));
        maps.x.insert(k, scaled(button, "x"));
        maps.y.insert(k, scaled(button, "y"));
        maps.width.insert(k, scaled(button, "width"));
        maps.height.insert(k, scaled(button, "height"));
        // A missing isLeft reads as false.
        maps.left.insert(k, button.value(QLatin1String("isLeft")).toBool());
        maps.name.insert(k, text(button, "name"));
    }
    return maps;
}

} // namespace

KImageModel::KImageModel(QObject* parent)
    : QObject(parent)
{
    // The layout read emits the signal rather than calling the slot, so the same document reaches
    // every receiver of sig_uiModelChange; this connection applies it here.
    connect(this, &KImageModel::sig_uiModelChange, this, &KImageModel::slot_uiModelChange);
}

KImageModel::~KImageModel() = default;

// With no current device, returns and keeps the earlier binding and every property. Otherwise
// binds m_device, which readDeviceVersion and its answer compare against the current device.
void KImageModel::deviceDataChange()
{
    KBaseDevice* device = KDeviceController::instance()->currentDevice();
    if (!device)
        return;
    m_device = device;
    // The version shown is unknown until the device answers its read, which may come before the layout below
    // (that waits for the device to settle): set here, the "1" never covers the answer.
    if (m_deviceVersion != QLatin1String("1")) {
        m_deviceVersion = QStringLiteral("1");
        emit versionChanged();
    }
    // The device settles before the pages are rebuilt from its document: the pool thread waits, not the window.
    m_work.run(
        [device] {
            Platform::sleepMs(kLayoutSettleMs);
            // Returning the dereferenced document makes the lambda return it by value, so the
            // GUI-thread callback gets its own copy.
            return *device->getLayout();
        },
        [this](QJsonObject layout) {
            // An empty document is dropped here as well as in the slot, so no signal goes out for
            // it.
            if (!layout.isEmpty())
                emit sig_uiModelChange(layout);
        });
}

// Null when nothing was bound, when the bound object was deleted (the QPointer clears itself),
// when another device became current, or when the current one reports removal. Example: bind A,
// then B becomes current: current is B and m_device is A, so the result is null.
KBaseDevice* KImageModel::boundDevice() const
{
    KBaseDevice* current = KDeviceController::instance()->currentDevice();
    if (!m_device || m_device != current || current->isRemoved())
        return nullptr;
    return current;
}

void KImageModel::readDeviceVersion()
{
    // A reader bound to a device that has gone since would reach a device object about to be deleted.
    KBaseDevice* device = boundDevice();
    if (!device)
        return;
    m_work.run([device] { return device->getFwVersion(); },
               [this, device](int version) {
                   // The answer of a device left for another is not the shown device's version.
                   if (version == -1 || boundDevice() != device)
                       return;
                   // An answer of 3 shows as "3" and replaces the placeholder "1" that
                   // deviceDataChange put.
                   qDebug().noquote() << QStringLiteral("Device FwVersion: %1").arg(version);
                   m_deviceVersion = QString::number(version);
                   emit versionChanged();
               });
}

// Acts only on a real change: 0 while already wired, or 1 while already wireless, emits nothing
// and shows no tip. Any other mode is ignored.
void KImageModel::slot_currentModeChange(int mode)
{
    if (mode == 0 && m_isWireLess) {
        m_isWireLess = false;
        emit isWireLessChanged();
        AppServices::instance()->showTips(AppServices::TipSuccess, tr("The device has switched to USB mode"));
    } else if (mode == 1 && !m_isWireLess) {
        m_isWireLess = true;
        emit isWireLessChanged();
        AppServices::instance()->showTips(
            AppServices::TipSuccess, tr("The device has been switched to wireless mode, please switch to USB mode"));
    }
}

// Every flag is stored and signalled even when its value is unchanged, so bindings re-read all of
// them for each document. Missing members fall back to false, 0 or an empty string.
void KImageModel::slot_uiModelChange(QJsonObject layout)
{
    if (layout.isEmpty())
        return;

    m_deviceName = text(layout, "deviceName");
    emit deviceNameChanged();
    m_hasOLED = layout.value(QLatin1String("hasOled")).toBool();
    emit hasOLEDChanged();
    // With no OLED, m_oledImg keeps the picture of an earlier document and no signal is sent for
    // it.
    if (m_hasOLED) {
        m_oledImg = text(layout, "oledImg");
        emit oledImgChanged();
    }
    m_hasWheel = layout.value(QLatin1String("hasWheel")).toBool();
    emit hasWheelChanged();
    m_isWireLess = layout.value(QLatin1String("isWireLess")).toBool();
    emit isWireLessChanged();
    m_leftKeyMacro = layout.value(QLatin1String("leftKeyMacro")).toInt();
    emit leftKeyMacroChanged();
    m_hasLight = layout.value(QLatin1String("hasLight")).toBool();
    emit hasLightChanged();
    m_hasCurrentDpi = layout.value(QLatin1String("hasCurrentDpi")).toBool();
    emit hasCurrentDpiChanged();
    m_maxMacroLength = layout.value(QLatin1String("MaxMacroLenth")).toInt();
    emit maxMacroLengthChanged();
    m_deviceType = layout.value(QLatin1String("deviceType")).toInt();
    emit deviceTypeChanged();
    m_hasShortCut = layout.value(QLatin1String("hasShortCut")).toBool();
    emit hasShortCutChanged();

    // A missing section reads as an empty object. The keyboard readers and the mouse key reader
    // then store empty maps and zero-scaled geometry; the mouse light reader keeps what it had.
    const QJsonObject light = layout.value(QLatin1String("light")).toObject();
    const QJsonObject key = layout.value(QLatin1String("key")).toObject();
    if (m_deviceType == kDeviceTypeMouse) {
        readMouseLights(light);
        readMouseKeys(key);
    } else if (m_deviceType == kDeviceTypeKeyboard) {
        readKeyboardLights(light);
        readKeyboardKeys(key);
    }
    // Any other kind has no picture: the geometry of the previous device stays.
}

// With no light buttons, returns before touching anything, so the previous device's light maps and
// base images stay. Mouse zones fill the effect width and height maps, not the key width and
// height ones the keyboard reader fills.
void KImageModel::readMouseLights(const QJsonObject& light)
{
    const QJsonArray buttons = light.value(QLatin1String("keyBtn")).toArray();
    if (buttons.isEmpty())
        return;
    m_lightSpeedBaseImg = text(light, "speedBaseImge");
    m_lightBrightnessBaseImg = text(light, "brightnessBaseImge");
    const ButtonMaps lights = buttonMaps(buttons, "index");
    m_lightImgMap = lights.image;
    m_lightKeyXMap = lights.x;
    m_lightKeyYMap = lights.y;
    m_lightEffectWidthMap = lights.width;
    m_lightEffectHeightMap = lights.height;
    m_lightLeftMap = lights.left;
    emit lightImgMapChanged();
    emit lightKeyXMapChanged();
    emit lightKeyYMapChanged();
    emit lightLeftMapChanged();
    emit lightEffectWidthMapChanged();
    emit lightEffectHeightMapChanged();
    emit lightBrightnessBaseImgChanged();
    emit lightSpeedBaseImgChanged();
}

// Keys are mapped by their "key" member. The mouse reader leaves m_keyWidthMap, m_keyHeightMap and
// m_keyNumber untouched, so a keyboard document read earlier still shows in them.
void KImageModel::readMouseKeys(const QJsonObject& key)
{
    m_keyImgWidth = scaled(key, "width");
    m_keyImgHeight = scaled(key, "height");
    m_keyImgX = scaled(key, "x");
    m_keyImgY = scaled(key, "y");
    m_keyBaseImg = text(key, "keyBaseImge");
    const ButtonMaps keys = buttonMaps(key.value(QLatin1String("keyBtn")).toArray(), "key");
    m_keyImgMap = keys.image;
    m_keyXMap = keys.x;
    m_keyYMap = keys.y;
    m_keyLeftMap = keys.left;
    m_keyNameMap = keys.name;
    emit keyBaseImgChanged();
    emit keyImgMapChanged();
    emit keyXMapChanged();
    emit keyYMapChanged();
    emit keyLeftMapChanged();
    emit keyImgWidthChanged();
    emit keyImgHeightChanged();
    emit keyImgXChanged();
    emit keyImgYChanged();
    emit keyNameMapChanged();
}

// Unlike the mouse reader, runs even with no zones, so empty arrays clear the light maps.
void KImageModel::readKeyboardLights(const QJsonObject& light)
{
    m_lightSpeedBaseImg = text(light, "speedBaseImge");
    m_lightBrightnessBaseImg = text(light, "brightnessBaseImge");
    const QJsonArray zones = light.value(QLatin1String("keyBtn")).toArray();
    const ButtonMaps lights = buttonMaps(zones, "index");
    m_lightImgMap = lights.image;
    m_lightLeftMap = lights.left;
    // The light picture takes the geometry of the last zone.
    const QJsonObject last = zones.isEmpty() ? QJsonObject() : zones.last().toObject();
    // With no zones, last is an empty object and all four values are scaled from 0.
    m_lightImgX = scaled(last, "x");
    m_lightImgY = scaled(last, "y");
    m_lightImgWidth = scaled(last, "width");
    m_lightImgHeight = scaled(last, "height");
    emit lightBrightnessBaseImgChanged();
    emit lightSpeedBaseImgChanged();
    emit lightImgXChanged();
    emit lightImgYChanged();
    emit lightImgMapChanged();
    emit lightLeftMapChanged();
    emit lightImgHeightChanged();
    emit lightImgWidthChanged();

    // Per-key light positions come from a separate keyLightBtn array mapped by "key", while the
    // zones above are mapped by "index".
    const ButtonMaps keyLights = buttonMaps(light.value(QLatin1String("keyLightBtn")).toArray(), "key");
    m_lightKeyXMap = keyLights.x;
    m_lightKeyYMap = keyLights.y;
    m_lightKeyWidthMap = keyLights.width;
    m_lightKeyHeightMap = keyLights.height;
    emit lightKeyXMapChanged();
    emit lightKeyYMapChanged();
    emit lightKeyWidthMapChanged();
    emit lightKeyHeightMapChanged();
}

void KImageModel::readKeyboardKeys(const QJsonObject& key)
{
    // A missing number gives 0.
    m_keyNumber = key.value(QLatin1String("number")).toInt();
    emit keyNumberChanged();
    m_keyboardKeyBaseImg = text(key, "keyBaseImge");
    m_keyImgWidth = scaled(key, "width");
    m_keyImgHeight = scaled(key, "height");
    m_keyImgX = scaled(key, "x");
    m_keyImgY = scaled(key, "y");
    const ButtonMaps keys = buttonMaps(key.value(QLatin1String("keyBtn")).toArray(), "key");
    m_keyImgMap = keys.image;
    m_keyXMap = keys.x;
    m_keyYMap = keys.y;
    // Every keyboard key is drawn on the same side.
    m_keyLeftMap.clear();
    // Iterating the x map gives the side map exactly the ids of the other key maps, whatever
    // isLeft said in the document.
    for (auto it = keys.x.cbegin(); it != keys.x.cend(); ++it)
        m_keyLeftMap.insert(it.key(), true);
    m_keyNameMap = keys.name;
    m_keyWidthMap = keys.width;
    m_keyHeightMap = keys.height;
    emit keyboardKeyBaseImgChanged();
    emit keyImgMapChanged();
    emit keyImgWidthChanged();
    emit keyImgHeightChanged();
    emit keyImgXChanged();
    emit keyImgYChanged();
    emit keyXMapChanged();
    emit keyYMapChanged();
    emit keyLeftMapChanged();
    emit keyNameMapChanged();
    emit keyWidthMapChanged();
    emit keyHeightMapChanged();
}
