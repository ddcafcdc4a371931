import QtQuick 2.12
import "qrc:/common"
import "qrc:/control"
import "qrc:/panel"
import "qrc:/popup"
import "qrc:/theme"

// Lighting page of the keyboard: the light-effect preview of the model with a light button per key, the effect
// list, brightness and speed (dials, or sliders on the RGB keyboard) and the per-key dialogs: the brightness of a
// key, or on the RGB keyboard its colour, each made when first opened. The colour panel is made only for devices
// whose lighting takes a colour of its own (their layout names colour presets). mDialogVisable tells the window
// that a dialog is open.
Item {
    id: root

    property string mKeyboard: ""
    property string mConfigPath: ""
    readonly property var mLogo: g_lightModel.logo
    readonly property bool mRgb: mKeyboard === "Quenby-RGB"
    readonly property bool mHasColor: mLogo !== null && mLogo.defaultColor.length > 0

    signal mDialogVisable(bool state)

    function closeDialog() {
        // A dialog still being made opens on nothing: its key is let go as a closed dialog lets it go.
        if (mWaitingKey >= 0) {
            mWaitingKey = -1
            mLightPanel.selectKey(-1)
        }
        var dialogs = [mKeyLightDialog.item, mKeyColorDialog.item]
        for (var i = 0; i < dialogs.length; ++i) {
            if (dialogs[i] && dialogs[i].visible)
                dialogs[i].close()
        }
    }

    // An effect chosen in the list.
    function selectedModel(index) {
        mLogo.writeModel(index, 0)
        followModel(index)
    }

    function selectedBrightness(value) {
        mLogo.writeBrightness(Math.round(value), 0)
    }

    function selectedSpeed(value) {
        mLogo.writeSpeed(Math.round(value), 0)
    }

    function selectedLogoModel(model) {
        mLogo.writeLogoModel(model)
    }

    // A colour as six hex digits into the R, G and B fields and to the device, for the page's light zone.
    function selectedColor(text) {
        var rgb = mLogo.changeTextToRGB(text, true)
        if (rgb.length < 3)
            return
        if (mLightColor.item) {
            mLightColor.item.mRValue = rgb[0]
            mLightColor.item.mGValue = rgb[1]
            mLightColor.item.mBValue = rgb[2]
        }
        // The keyboard has one light zone.
        mLogo.writeRGB(rgb[0], rgb[1], rgb[2], 0)
    }

    // The preview of the current model; rebuilt when a device comes online and when its layout changes.
    function matchKeyboard() {
        mKeyboard = g_image.deviceName
        mLightEffect.matchingModel(g_image.deviceName)
        followModel(mLogo ? mLogo.model : 0)
    }

    // The colour panel shows the colour the lighting model holds (the keyboard's, as the profile keeps it) as
    // the old colour, in the R, G and B fields and as the new one until the user picks another.
    function showCurrentColor() {
        var colour = mLogo ? mLogo.color : ""
        if (colour === "" || !mLightColor.item)
            return
        mLightColor.item.mCurrentColor = colour
        mLightColor.item.changeColor(colour)
    }

    // While a key's colour is set, the preview shows every key in its own colour, as the custom effect lights
    // them: the picture then shows the colour the dialog shows (the effect of the moment may light the key in
    // another). Back to the effect's view when the dialog closes.
    function showKeyColours(shown) {
        var custom = mLogo ? mLogo.modelStrList.indexOf("Custom mode") : -1
        mLightEffect.showQuenby_8A(shown && custom >= 0 ? custom : (mLogo ? mLogo.model : 0))
    }

    // Whether the effect of the moment takes a speed and a brightness: the gauges, or the RGB keyboard's sliders,
    // are off without.
    property bool mEffectHasSpeed: true
    property bool mEffectHasBrightness: true

    // The preview and the controls for the effect at index.
    function followModel(index) {
        if (!mLogo)
            return
        var speeds = mLogo.speedState
        var brightnesses = mLogo.brightnessState
        mEffectHasSpeed = index >= 0 && index < speeds.length && speeds[index]
        mEffectHasBrightness = index >= 0 && index < brightnesses.length && brightnesses[index]
        if (mLightColor.item)
            mLightColor.item.changeLightColorEnable(mHasColor)
        mLightEffect.showQuenby_8A(index)
    }

    // The key a click asked a per-key dialog for while that dialog was still being made (-1: none).
    property int mWaitingKey: -1

    // At once once the dialog is made; the first time, it is made in slices between frames and opens on the key
    // then (made at once, it held the click's turn for several frames).
    function openKeyDialog(key) {
        var dialog = mRgb ? mKeyColorDialog : mKeyLightDialog
        if (dialog.item) {
            dialog.item.showDialog(key)
            return
        }
        mWaitingKey = key
        dialog.active = true
    }
    function dialogMade(dialog) {
        var key = mWaitingKey
        mWaitingKey = -1
        if (key >= 0 && root.visible)
            dialog.showDialog(key)
    }

    Connections {
        target: g_image
        function onDeviceNameChanged() { root.matchKeyboard() }
    }
    Connections {
        target: g_deviceCtl
        function onOnlineChanged() {
            if (g_deviceCtl.online)
                root.matchKeyboard()
            else
                root.closeDialog()
        }
    }
    Connections {
        target: g_lightModel.logo
        function onModelChanged() { root.followModel(root.mLogo.model) }
        function onSpeedStateChanged() { root.followModel(root.mLogo.model) }
        function onBrightnessChanged() { mBrightnessGauge.updateCurrentAngleByValue(root.mLogo.brightness) }
        function onBrightnessMaxChanged() { mBrightnessGauge.updateCurrentAngleByValue(root.mLogo.brightness) }
        function onSpeedChanged() { mSpeedGauge.updateCurrentAngleByValue(root.mLogo.speed) }
        function onSpeedMaxChanged() { mSpeedGauge.updateCurrentAngleByValue(root.mLogo.speed) }
        function onColorChanged() { root.showCurrentColor() }
    }
    // The dials at the values the lighting model holds: a page made on its first visit starts there, not at
    // the dials' minimum (the change handlers above only follow later changes).
    function showLightValues() {
        if (!mLogo)
            return
        mBrightnessGauge.updateCurrentAngleByValue(mLogo.brightness)
        mSpeedGauge.updateCurrentAngleByValue(mLogo.speed)
    }

    Component.onCompleted: {
        matchKeyboard()
        showCurrentColor()
        showLightValues()
    }
    onVisibleChanged: {
        if (!visible)
            closeDialog()
    }

    // A section header: a picture and a title on the header colour.
    component Header: Rectangle {
        property string mImage: ""
        property string mText: ""
        width: parent ? parent.width : 0
        height: g_resolution.getScaleLength(32)
        radius: g_resolution.getScaleLength(4)
        color: Theme.secondaryButtonHover
        Row {
            anchors.left: parent.left
            anchors.leftMargin: g_resolution.getScaleLength(10)
            anchors.verticalCenter: parent.verticalCenter
            spacing: g_resolution.getScaleLength(8)
            HPicture {
                anchors.verticalCenter: parent.verticalCenter
                width: g_resolution.getScaleLength(18)
                height: width
                source: mImage
            }
            Text {
                anchors.verticalCenter: parent.verticalCenter
                text: mText
                color: Theme.text
                font.pixelSize: g_resolution.getScaleLength(14)
                font.bold: true
            }
        }
    }

    Column {
        id: mPreviewColumn
        anchors.top: parent.top
        anchors.topMargin: g_resolution.getScaleLength(10)
        anchors.horizontalCenter: parent.horizontalCenter
        width: Math.min(root.width, Math.max(g_image.keyImgWidth, g_resolution.getScaleLength(600)))
        spacing: g_resolution.getScaleLength(8)

        Header {
            mImage: "qrc:/common/newUI/keyboardLight_logo.png"
            mText: qsTr("Keyboard lighting effect")
        }
        // A picture wider than the page (the full-size keyboard) is shown smaller.
        Item {
            readonly property real mScale: mLightPanel.width > 0
                                           ? Math.min(1, (root.width - g_resolution.getScaleLength(40)) / mLightPanel.width)
                                           : 1
            anchors.horizontalCenter: parent.horizontalCenter
            width: mLightPanel.width * mScale
            height: mLightPanel.height * mScale

            Item {
                width: mLightPanel.width
                height: mLightPanel.height
                scale: parent.mScale
                transformOrigin: Item.TopLeft

                HLightEffectControl {
                    id: mLightEffect
                    objectName: "lightEffectControl"
                    anchors.fill: parent
                }
                FKbDeviceLightPanel {
                    id: mLightPanel
                    objectName: "kbDeviceLightPanel"
                    onClickedBtn: {
                        if (root.mRgb)
                            mLightEffect.clickQuenby_RGB_Btn(key)
                        else
                            mLightEffect.clickQuenby_8A_Btn(key)
                        root.openKeyDialog(key)
                    }
                }
            }
        }
    }

    Row {
        id: mControls
        anchors.top: mPreviewColumn.bottom
        anchors.topMargin: g_resolution.getScaleLength(16)
        anchors.horizontalCenter: parent.horizontalCenter
        spacing: g_resolution.getScaleLength(20)

        Column {
            width: g_resolution.getScaleLength(230)
            spacing: g_resolution.getScaleLength(8)
            Header {
                mImage: "qrc:/common/newUI/light_mode.png"
                mText: qsTr("Lighting effect")
            }
            // Every effect, as far as the page reaches down; the RGB keyboard's switches stand beside it, under
            // the sliders.
            HLightMode {
                id: mLightMode
                objectName: "lightMode"
                width: parent.width
                height: Math.min(implicitHeight, root.height - mControls.y - y - g_resolution.getScaleLength(16))
                mShowSwitches: root.mRgb
                mSwitchesHolder: root.mRgb ? mSwitchesHolder : null
                onSelectModel: root.selectedModel(index)
            }
        }

        Column {
            visible: !root.mRgb
            width: g_resolution.getScaleLength(210)
            spacing: g_resolution.getScaleLength(8)
            Header {
                mImage: "qrc:/common/newUI/light_color.png"
                mText: qsTr("LIGHTING INTENSITY")
            }
            HLightControl {
                id: mBrightnessGauge
                objectName: "brightnessGauge"
                enabled: root.mEffectHasBrightness
                anchors.horizontalCenter: parent.horizontalCenter
                mOffReason: qsTr("This effect has no brightness to set")
                mBackground: g_image.lightBrightnessBaseImg
                minValue: root.mLogo ? root.mLogo.brightnessMin : 0
                maxValue: root.mLogo ? root.mLogo.brightnessMax : 0
                onSetLightValue: root.selectedBrightness(value)
            }
        }
        Column {
            visible: !root.mRgb
            width: g_resolution.getScaleLength(210)
            spacing: g_resolution.getScaleLength(8)
            Header {
                mImage: "qrc:/common/newUI/light_shortcut.png"
                mText: qsTr("SPEED OF LIGHT")
            }
            HLightControl {
                id: mSpeedGauge
                objectName: "speedGauge"
                enabled: root.mEffectHasSpeed
                anchors.horizontalCenter: parent.horizontalCenter
                mOffReason: qsTr("This effect runs at a speed of its own")
                mBackground: g_image.lightSpeedBaseImg
                minValue: root.mLogo ? root.mLogo.speedMin : 0
                maxValue: root.mLogo ? root.mLogo.speedMax : 0
                onSetLightValue: root.selectedSpeed(value)
            }
        }
        Column {
            visible: root.mRgb
            width: g_resolution.getScaleLength(300)
            spacing: g_resolution.getScaleLength(16)
            // Made for the RGB keyboard only, by its document's address: the sliders read Qt Quick's controls,
            // which no other keyboard's page needs.
            Loader {
                id: mRgbSetting
                active: root.mRgb
                width: parent.width
                source: "qrc:/panel/HLightSetting_QuenbyRGB.qml"
                onLoaded: {
                    item.objectName = "rgbSetting"
                    item.mSpeedOn = Qt.binding(function() { return root.mEffectHasSpeed })
                    item.mBrightnessOn = Qt.binding(function() { return root.mEffectHasBrightness })
                }
            }
            Connections {
                target: mRgbSetting.item
                function onSelectedBrightness(value) { root.selectedBrightness(value) }
                function onSelectedSpeed(value) { root.selectedSpeed(value) }
            }
            Item {
                id: mSwitchesHolder
                width: parent.width
                height: childrenRect.height
            }
        }
        // Made only for a keyboard whose lighting takes a colour of its own.
        Loader {
            id: mLightColor
            active: root.mHasColor
            visible: active
            sourceComponent: HLightColor {
                objectName: "lightColor"
                onSelectedColor: root.selectedColor(color)
            }
            onLoaded: {
                item.changeLightColorEnable(root.mHasColor)
                root.showCurrentColor()
            }
        }
    }

    // The per-key dialogs, each made the first time it is opened: a keyboard uses one of them.
    Loader {
        id: mKeyLightDialog
        active: false
        asynchronous: true
        onLoaded: root.dialogMade(item)
        sourceComponent: FKeyLightSettingDialog {
            objectName: "keyLightDialog"
            onOpened: root.mDialogVisable(true)
            onClosed: {
                mLightPanel.selectKey(-1)
                root.mDialogVisable(false)
            }
        }
    }
    // (By its document's address, as the RGB keyboard's sliders above.)
    Loader {
        id: mKeyColorDialog
        active: false
        asynchronous: true
        source: "qrc:/popup/HKeyLightSettingDialog.qml"
        onLoaded: {
            item.objectName = "keyColorDialog"
            root.dialogMade(item)
        }
    }
    Connections {
        target: mKeyColorDialog.item
        function onOpened() {
            root.showKeyColours(true)
            root.mDialogVisable(true)
        }
        function onClosed() {
            mLightPanel.selectKey(-1)
            root.showKeyColours(false)
            root.mDialogVisable(false)
        }
    }
}
