/*
 * Declares the image model: a Qt object with plain stored values for its flags, texts and
 * geometry, and QVariantMap members for its per-button maps. QML reads each map through a
 * ForScripts getter, which hands the stored map to the shared ScriptMaps member; C++ callers use
 * the plain getters. The private readers split a layout document by device kind. boundDevice,
 * together with the QPointer binding, keeps the firmware read tied to the device that was current
 * when it started.
 */
#pragma once

#include "hid/HWork.h"
#include "models/ScriptMaps.h"

#include <QJsonObject>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QVariantMap>

// Only a pointer to the device is held here, so a forward declaration is enough.
class KBaseDevice;

// The device view model ("g_image"): what the current device is and what its picture looks like. It reads the
// device's layout document and turns its flags into properties and its key and light buttons into maps from a
// button id (decimal text) to picture, position, size, name and side, scaled to the user interface, from which
// the pages draw the device with its clickable keys and light zones. It also carries the firmware version and
// follows the wired/wireless connection of the device. Other models read deviceName (the profile folder),
// deviceType, maxMacroLength, hasCurrentDpi, hasOLED and isWireLess from here.
//
// Every WRITE accessor only stores; the model's own code emits the NOTIFY signals. The maps reach the documents as
// one frozen script object each, made once per change (ScriptMaps); the documents do not write them.
//
// Threads: GUI thread only. The layout and firmware reads run on the pool through the model's HWork and
// come back here, the layout after the device's settling pause, which the pool thread waits out. Owned by the UI
// manager.
class KImageModel : public QObject
{
    Q_OBJECT
    Q_PROPERTY(QString deviceName READ deviceName WRITE setDeviceName NOTIFY deviceNameChanged)
    Q_PROPERTY(bool hasOLED READ hasOLED WRITE setHasOLED NOTIFY hasOLEDChanged)
    Q_PROPERTY(QString deviceVersion READ deviceVersion WRITE setVersion NOTIFY versionChanged)
    Q_PROPERTY(QVariant keyImgMap READ keyImgMapForScripts NOTIFY keyImgMapChanged)
    Q_PROPERTY(QVariant keyXMap READ keyXMapForScripts NOTIFY keyXMapChanged)
    Q_PROPERTY(QVariant keyYMap READ keyYMapForScripts NOTIFY keyYMapChanged)
    Q_PROPERTY(QVariant keyLeftMap READ keyLeftMapForScripts NOTIFY keyLeftMapChanged)
    Q_PROPERTY(QVariant keyNameMap READ keyNameMapForScripts NOTIFY keyNameMapChanged)
    Q_PROPERTY(QVariant keyWidthMap READ keyWidthMapForScripts NOTIFY keyWidthMapChanged)
    Q_PROPERTY(QVariant keyHeightMap READ keyHeightMapForScripts NOTIFY keyHeightMapChanged)
    Q_PROPERTY(QVariant lightImgMap READ lightImgMapForScripts NOTIFY lightImgMapChanged)
    Q_PROPERTY(QVariant lightLeftMap READ lightLeftMapForScripts NOTIFY lightLeftMapChanged)
    Q_PROPERTY(QVariant lightKeyXMap READ lightKeyXMapForScripts NOTIFY lightKeyXMapChanged)
    Q_PROPERTY(QVariant lightKeyYMap READ lightKeyYMapForScripts NOTIFY lightKeyYMapChanged)
    Q_PROPERTY(QVariant lightKeyWidthMap READ lightKeyWidthMapForScripts NOTIFY lightKeyWidthMapChanged)
    Q_PROPERTY(QVariant lightKeyHeightMap READ lightKeyHeightMapForScripts NOTIFY lightKeyHeightMapChanged)
    Q_PROPERTY(QVariant lightEffectWidthMap READ lightEffectWidthMapForScripts NOTIFY lightEffectWidthMapChanged)
    Q_PROPERTY(QVariant lightEffectHeightMap READ lightEffectHeightMapForScripts NOTIFY lightEffectHeightMapChanged)
    Q_PROPERTY(QString keyBaseImg READ keyBaseImg WRITE setKeyBaseImg NOTIFY keyBaseImgChanged)
    Q_PROPERTY(QString keyboardKeyBaseImg READ keyboardKeyBaseImg WRITE setKeyboardKeyBaseImg NOTIFY keyboardKeyBaseImgChanged)
    Q_PROPERTY(int keyImgX READ keyImgX WRITE setKeyImgX NOTIFY keyImgXChanged)
    Q_PROPERTY(int keyImgY READ keyImgY WRITE setKeyImgY NOTIFY keyImgYChanged)
    Q_PROPERTY(int keyImgWidth READ keyImgWidth WRITE setKeyImgWidth NOTIFY keyImgWidthChanged)
    Q_PROPERTY(int keyImgHeight READ keyImgHeight WRITE setKeyImgHeight NOTIFY keyImgHeightChanged)
    Q_PROPERTY(int keyNumber READ keyNumber WRITE setKeyNumber NOTIFY keyNumberChanged)
    Q_PROPERTY(int lightImgX READ lightImgX WRITE setLightImgX NOTIFY lightImgXChanged)
    Q_PROPERTY(int lightImgY READ lightImgY WRITE setLightImgY NOTIFY lightImgYChanged)
    Q_PROPERTY(int lightImgWidth READ lightImgWidth WRITE setLightImgWidth NOTIFY lightImgWidthChanged)
    Q_PROPERTY(int lightImgHeight READ lightImgHeight WRITE setLightImgHeight NOTIFY lightImgHeightChanged)
    Q_PROPERTY(QString lightSpeedBaseImg READ lightSpeedBaseImg WRITE setLightSpeedBaseImg NOTIFY lightSpeedBaseImgChanged)
    Q_PROPERTY(QString lightBrightnessBaseImg READ lightBrightnessBaseImg WRITE setLightBrightnessBaseImg NOTIFY lightBrightnessBaseImgChanged)
    Q_PROPERTY(bool isWireLess READ isWireLess WRITE setIsWireLess NOTIFY isWireLessChanged)
    Q_PROPERTY(int leftKeyMacro READ leftKeyMacro WRITE setLeftKeyMacro NOTIFY leftKeyMacroChanged)
    Q_PROPERTY(bool hasWheel READ hasWheel WRITE setHasWheel NOTIFY hasWheelChanged)
    Q_PROPERTY(int deviceType READ deviceType WRITE setDeviceType NOTIFY deviceTypeChanged)
    Q_PROPERTY(bool hasLight READ hasLight WRITE setHasLight NOTIFY hasLightChanged)
    Q_PROPERTY(bool hasCurrentDpi READ hasCurrentDpi WRITE setHasCurrentDpi NOTIFY hasCurrentDpiChanged)
    Q_PROPERTY(int maxMacroLength READ maxMacroLength WRITE setMaxMacroLength NOTIFY maxMacroLengthChanged)
    Q_PROPERTY(bool hasShortCut READ hasShortCut WRITE setHasShortCut NOTIFY hasShortCutChanged)
    Q_PROPERTY(QString oledImg READ oledImg WRITE setOledImg NOTIFY oledImgChanged)

public:
    explicit KImageModel(QObject* parent = nullptr);
    ~KImageModel() override;

    // Getters return by value; for Qt strings and maps that copy only shares the data until one
    // side changes it.
    QString deviceName() const { return m_deviceName; }
    bool hasOLED() const { return m_hasOLED; }
    QString deviceVersion() const { return m_deviceVersion; }
    // Plain map getters serve C++ callers; the map properties name the ForScripts getters as READ,
    // so QML never calls these.
    QVariantMap keyImgMap() const { return m_keyImgMap; }
    QVariantMap keyXMap() const { return m_keyXMap; }
    QVariantMap keyYMap() const { return m_keyYMap; }
    QVariantMap keyLeftMap() const { return m_keyLeftMap; }
    QVariantMap keyNameMap() const { return m_keyNameMap; }
    QVariantMap keyWidthMap() const { return m_keyWidthMap; }
    QVariantMap keyHeightMap() const { return m_keyHeightMap; }
    QVariantMap lightImgMap() const { return m_lightImgMap; }
    QVariantMap lightLeftMap() const { return m_lightLeftMap; }
    QVariantMap lightKeyXMap() const { return m_lightKeyXMap; }
    QVariantMap lightKeyYMap() const { return m_lightKeyYMap; }
    QVariantMap lightKeyWidthMap() const { return m_lightKeyWidthMap; }
    QVariantMap lightKeyHeightMap() const { return m_lightKeyHeightMap; }
    QVariantMap lightEffectWidthMap() const { return m_lightEffectWidthMap; }
    QVariantMap lightEffectHeightMap() const { return m_lightEffectHeightMap; }
    QString keyBaseImg() const { return m_keyBaseImg; }
    QString keyboardKeyBaseImg() const { return m_keyboardKeyBaseImg; }
    int keyImgX() const { return m_keyImgX; }
    int keyImgY() const { return m_keyImgY; }
    int keyImgWidth() const { return m_keyImgWidth; }
    int keyImgHeight() const { return m_keyImgHeight; }
    int keyNumber() const { return m_keyNumber; }
    int lightImgX() const { return m_lightImgX; }
    int lightImgY() const { return m_lightImgY; }
    int lightImgWidth() const { return m_lightImgWidth; }
    int lightImgHeight() const { return m_lightImgHeight; }
    QString lightSpeedBaseImg() const { return m_lightSpeedBaseImg; }
    QString lightBrightnessBaseImg() const { return m_lightBrightnessBaseImg; }
    bool isWireLess() const { return m_isWireLess; }
    int leftKeyMacro() const { return m_leftKeyMacro; }
    bool hasWheel() const { return m_hasWheel; }
    int deviceType() const { return m_deviceType; }
    bool hasLight() const { return m_hasLight; }
    bool hasCurrentDpi() const { return m_hasCurrentDpi; }
    int maxMacroLength() const { return m_maxMacroLength; }
    bool hasShortCut() const { return m_hasShortCut; }
    QString oledImg() const { return m_oledImg; }
    // The maps as the documents read them: one frozen script object each (see ScriptMaps).
    QVariant keyImgMapForScripts() const { return m_scriptMaps.read(this, m_keyImgMap); }
    QVariant keyXMapForScripts() const { return m_scriptMaps.read(this, m_keyXMap); }
    QVariant keyYMapForScripts() const { return m_scriptMaps.read(this, m_keyYMap); }
    QVariant keyLeftMapForScripts() const { return m_scriptMaps.read(this, m_keyLeftMap); }
    QVariant keyNameMapForScripts() const { return m_scriptMaps.read(this, m_keyNameMap); }
    QVariant keyWidthMapForScripts() const { return m_scriptMaps.read(this, m_keyWidthMap); }
    QVariant keyHeightMapForScripts() const { return m_scriptMaps.read(this, m_keyHeightMap); }
    QVariant lightImgMapForScripts() const { return m_scriptMaps.read(this, m_lightImgMap); }
    QVariant lightLeftMapForScripts() const { return m_scriptMaps.read(this, m_lightLeftMap); }
    QVariant lightKeyXMapForScripts() const { return m_scriptMaps.read(this, m_lightKeyXMap); }
    QVariant lightKeyYMapForScripts() const { return m_scriptMaps.read(this, m_lightKeyYMap); }
    QVariant lightKeyWidthMapForScripts() const { return m_scriptMaps.read(this, m_lightKeyWidthMap); }
    QVariant lightKeyHeightMapForScripts() const { return m_scriptMaps.read(this, m_lightKeyHeightMap); }
    QVariant lightEffectWidthMapForScripts() const { return m_scriptMaps.read(this, m_lightEffectWidthMap); }
    QVariant lightEffectHeightMapForScripts() const { return m_scriptMaps.read(this, m_lightEffectHeightMap); }

    // No map property names a WRITE, so the map setters below are reachable only from C++.
    void setDeviceName(const QString& value) { m_deviceName = value; }
    void setHasOLED(bool value) { m_hasOLED = value; }
    // The WRITE of deviceVersion. An answer from readDeviceVersion overwrites whatever was set
    // here.
    void setVersion(const QString& value) { m_deviceVersion = value; }
    void setKeyImgMap(const QVariantMap& value) { m_keyImgMap = value; }
    void setKeyXMap(const QVariantMap& value) { m_keyXMap = value; }
    void setKeyYMap(const QVariantMap& value) { m_keyYMap = value; }
    void setKeyLeftMap(const QVariantMap& value) { m_keyLeftMap = value; }
    void setKeyNameMap(const QVariantMap& value) { m_keyNameMap = value; }
    void setKeyWidthMap(const QVariantMap& value) { m_keyWidthMap = value; }
    void setKeyHeightMap(const QVariantMap& value) { m_keyHeightMap = value; }
    void setLightImgMap(const QVariantMap& value) { m_lightImgMap = value; }
    void setLightLeftMap(const QVariantMap& value) { m_lightLeftMap = value; }
    void setLightKeyXMap(const QVariantMap& value) { m_lightKeyXMap = value; }
    void setLightKeyYMap(const QVariantMap& value) { m_lightKeyYMap = value; }
    void setLightKeyWidthMap(const QVariantMap& value) { m_lightKeyWidthMap = value; }
    void setLightKeyHeightMap(const QVariantMap& value) { m_lightKeyHeightMap = value; }
    void setLightEffectWidthMap(const QVariantMap& value) { m_lightEffectWidthMap = value; }
    void setLightEffectHeightMap(const QVariantMap& value) { m_lightEffectHeightMap = value; }
    void setKeyBaseImg(const QString& value) { m_keyBaseImg = value; }
    void setKeyboardKeyBaseImg(const QString& value) { m_keyboardKeyBaseImg = value; }
    void setKeyImgX(int value) { m_keyImgX = value; }
    void setKeyImgY(int value) { m_keyImgY = value; }
    void setKeyImgWidth(int value) { m_keyImgWidth = value; }
    void setKeyImgHeight(int value) { m_keyImgHeight = value; }
    void setKeyNumber(int value) { m_keyNumber = value; }
    void setLightImgX(int value) { m_lightImgX = value; }
    void setLightImgY(int value) { m_lightImgY = value; }
    void setLightImgWidth(int value) { m_lightImgWidth = value; }
    void setLightImgHeight(int value) { m_lightImgHeight = value; }
    void setLightSpeedBaseImg(const QString& value) { m_lightSpeedBaseImg = value; }
    void setLightBrightnessBaseImg(const QString& value) { m_lightBrightnessBaseImg = value; }
    // Shows no tip and emits nothing. slot_currentModeChange compares its next report against the
    // value stored here: storing true makes a later report of 1 a no-op.
    void setIsWireLess(bool value) { m_isWireLess = value; }
    void setLeftKeyMacro(int value) { m_leftKeyMacro = value; }
    void setHasWheel(bool value) { m_hasWheel = value; }
    // Changing the type alone does not re-read the geometry; only slot_uiModelChange dispatches on
    // it.
    void setDeviceType(int value) { m_deviceType = value; }
    void setHasLight(bool value) { m_hasLight = value; }
    void setHasCurrentDpi(bool value) { m_hasCurrentDpi = value; }
    void setMaxMacroLength(int value) { m_maxMacroLength = value; }
    void setHasShortCut(bool value) { m_hasShortCut = value; }
    void setOledImg(const QString& value) { m_oledImg = value; }

    // Reads the firmware version of the device bound by the last deviceDataChange, if it is still the
    // current one and present; -1 from the device changes nothing.
    void readDeviceVersion();
    // The device's connection: 0 by cable, 1 wireless.
    void slot_currentModeChange(int mode);

signals:
    void deviceNameChanged();
    void hasOLEDChanged();
    // Sent on the placeholder and on each accepted firmware answer.
    void versionChanged();
    void keyImgMapChanged();
    void keyXMapChanged();
    void keyYMapChanged();
    void keyLeftMapChanged();
    void keyNameMapChanged();
    void keyWidthMapChanged();
    void keyHeightMapChanged();
    void lightImgMapChanged();
    void lightLeftMapChanged();
    void lightKeyXMapChanged();
    void lightKeyYMapChanged();
    void lightKeyWidthMapChanged();
    void lightKeyHeightMapChanged();
    void lightEffectWidthMapChanged();
    void lightEffectHeightMapChanged();
    void keyBaseImgChanged();
    void keyboardKeyBaseImgChanged();
    void keyImgXChanged();
    void keyImgYChanged();
    void keyImgWidthChanged();
    void keyImgHeightChanged();
    void keyNumberChanged();
    void lightImgXChanged();
    void lightImgYChanged();
    void lightImgWidthChanged();
    void lightImgHeightChanged();
    void lightSpeedBaseImgChanged();
    void lightBrightnessBaseImgChanged();
    // Sent on every document and on each real mode change.
    void isWireLessChanged();
    void leftKeyMacroChanged();
    void hasWheelChanged();
    void deviceTypeChanged();
    void hasLightChanged();
    void hasCurrentDpiChanged();
    void maxMacroLengthChanged();
    void hasShortCutChanged();
    void oledImgChanged();
    // Carries a layout document. It is emitted after the settled layout read and connected in the
    // constructor to slot_uiModelChange, so emitting it with any non-empty document rebuilds the
    // model.
    void sig_uiModelChange(QJsonObject layout);

public slots:
    // Reads the current device's layout document.
    void deviceDataChange();
    // Rebuilds every property from a layout document; an empty one changes nothing.
    void slot_uiModelChange(QJsonObject layout);

private:
    // Each reader gets one section of the document and is called only from slot_uiModelChange, for
    // deviceType 1 (mouse) or 2 (keyboard).
    void readMouseLights(const QJsonObject& light);
    void readMouseKeys(const QJsonObject& key);
    void readKeyboardLights(const QJsonObject& light);
    void readKeyboardKeys(const QJsonObject& key);
    // The device whose readers are bound, when it is still the current, present device.
    KBaseDevice* boundDevice() const;

    HWork m_work;
    // Shared by every ForScripts getter; each getter passes its own stored map.
    ScriptMaps m_scriptMaps;
    // The device the layout and firmware readers are bound to.
    QPointer<KBaseDevice> m_device;

    // Replaced by every document, empty when the member is missing.
    QString m_deviceName;
    bool m_hasOLED = false;
    // Empty until the first deviceDataChange puts "1"; a firmware answer other than -1 replaces
    // it.
    QString m_deviceVersion;
    // Key maps share one id space, the buttons' "key" member. A mouse document rebuilds the image,
    // position, side and name maps but not the width and height ones.
    QVariantMap m_keyImgMap;
    QVariantMap m_keyXMap;
    QVariantMap m_keyYMap;
    QVariantMap m_keyLeftMap;
    QVariantMap m_keyNameMap;
    QVariantMap m_keyWidthMap;
    QVariantMap m_keyHeightMap;
    // The image and side maps are keyed by the zone's "index". The lightKey position maps are
    // keyed by "index" for a mouse and by "key" (from keyLightBtn) for a keyboard; only a keyboard
    // fills their width and height.
    QVariantMap m_lightImgMap;
    QVariantMap m_lightLeftMap;
    QVariantMap m_lightKeyXMap;
    QVariantMap m_lightKeyYMap;
    QVariantMap m_lightKeyWidthMap;
    QVariantMap m_lightKeyHeightMap;
    // Filled only from mouse documents that have light buttons.
    QVariantMap m_lightEffectWidthMap;
    QVariantMap m_lightEffectHeightMap;
    // Set only by the mouse key reader; keyboardKeyBaseImg only by the keyboard one, so each keeps
    // its value across devices of the other kind.
    QString m_keyBaseImg;
    QString m_keyboardKeyBaseImg;
    // Scaled geometry of the key picture, set by both key readers.
    int m_keyImgX = 0;
    int m_keyImgY = 0;
    int m_keyImgWidth = 0;
    int m_keyImgHeight = 0;
    // Set only from keyboard documents.
    int m_keyNumber = 0;
    // Set only by the keyboard light reader, from the last zone of the array.
    int m_lightImgX = 0;
    int m_lightImgY = 0;
    int m_lightImgWidth = 0;
    int m_lightImgHeight = 0;
    // Set by the keyboard light reader on every document, and by the mouse one only when it has
    // light buttons.
    QString m_lightSpeedBaseImg;
    QString m_lightBrightnessBaseImg;
    // Written by each document and by mode reports, 0 meaning cable and 1 wireless.
    bool m_isWireLess = false;
    int m_leftKeyMacro = 0;
    bool m_hasWheel = false;
    // 1 selects the mouse readers and 2 the keyboard ones.
    int m_deviceType = 0;
    bool m_hasLight = false;
    bool m_hasCurrentDpi = false;
    int m_maxMacroLength = 0;
    bool m_hasShortCut = false;
    // Updated only from documents whose hasOled is true.
    QString m_oledImg;
};
