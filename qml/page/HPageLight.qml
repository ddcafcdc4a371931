import QtQuick 2.12
import QtQuick.Controls 2.12
import QtQuick.Window 2.12
import PaintLine 1.0
import "qrc:/common"
import "qrc:/common/colorChannels.js" as Channels
import "qrc:/control"
import "qrc:/panel"
import "qrc:/theme"

// Lighting page of the mouse: the zone (wheel light or light strip where the mouse has both), the effect with
// its preview, brightness and speed dials, the logo colour, quick settings, the operating mode and, for a
// wireless mouse, power saving. Every write names the page's zone.
Item {
    id: root

    property int index: 0
    property bool lightEnable: g_image.hasLight
    property string mConfigPath: ""
    property color mCurrentColor: g_lightModel.logo ? g_lightModel.logo.color : Theme.white
    property bool mColorEnable: true
    property int mDuration: 300
    readonly property var mLogo: g_lightModel.logo
    readonly property int mModel: mLogo ? mLogo.model : 0
    // The light the picture shows over the mouse's logo: the zone's colour in the effect chosen, at its
    // brightness; none while the light is off or black. The effect is known by its name in the layout.
    readonly property string mEffect: mLogo && mModel >= 0 && mModel < mLogo.modelStrList.length
                                      ? String(mLogo.modelStrList[mModel]) : ""
    readonly property bool mLightOn: mEffect !== "" && !/\boff\b/i.test(mEffect)
                                     && (mCurrentColor.r > 0 || mCurrentColor.g > 0 || mCurrentColor.b > 0)
    readonly property bool mLightCycles: /cycle|neon|wave|ripple|spectrum/i.test(mEffect)
    readonly property bool mLightBreathes: /breath/i.test(mEffect)
    readonly property bool mLightFlashes: /flash/i.test(mEffect)
    readonly property real mLightStrength: {
        if (!mLogo || mLogo.brightnessState[mModel] !== true || mLogo.brightnessMax <= mLogo.brightnessMin)
            return 1
        var share = (mLogo.brightness - mLogo.brightnessMin) / (mLogo.brightnessMax - mLogo.brightnessMin)
        return 0.35 + 0.65 * Math.max(0, Math.min(1, share))
    }
    // One pass of a breathing, flashing or cycling light, quicker at a higher speed.
    readonly property int mLightPeriod: {
        if (!mLogo || mLogo.speedMax <= mLogo.speedMin)
            return 2000
        var share = (mLogo.speed - mLogo.speedMin) / (mLogo.speedMax - mLogo.speedMin)
        return Math.round(3000 - 2200 * Math.max(0, Math.min(1, share)))
    }
    // Where the picture generator draws the logo, as a share of the picture's width (the middle button's x), and
    // how far above the picture's bottom and how large it is in the picture's own pixels.
    readonly property real mLogoShareX: {
        var x = g_image.keyXMap["2"]
        if (x === undefined && g_image.keyXMap["0"] !== undefined && g_image.keyXMap["1"] !== undefined)
            x = (g_image.keyXMap["0"] + g_image.keyXMap["1"]) / 2
        return x !== undefined && g_image.keyImgWidth > 0
               ? (x + g_resolution.getScaleLength(12)) / g_image.keyImgWidth : 0.5
    }
    readonly property int mLogoRise: 62
    readonly property int mLogoRadius: 14
    // Whether the page is on screen: the light's animations run only then.
    readonly property bool mSeen: visible && Window.visibility !== Window.Hidden
                                  && Window.visibility !== Window.Minimized

    // The effects' names as a plain array: a repeater makes no items from the model's list type itself.
    readonly property var mModeNames: {
        var names = mLogo ? mLogo.text : []
        var plain = []
        for (var i = 0; names && i < names.length; ++i)
            plain.push(String(names[i]))
        return plain
    }

    function changeBaseImg() {
        var pictures = g_image.lightImgMap
        var picture = pictures[String(index)]
        var device = g_image.deviceName
        if (device.toLowerCase().indexOf("harlo") === 0)
            picture = "qrc:/common/newUI/Harlo_Hollis/backup.png"
        else if (device.toLowerCase().indexOf("dunmor") === 0)
            picture = "qrc:/common/newUI/Dunmor_Hollis/backup.png"
        mZonePicture.source = picture || ""
    }

    function selectedModel(model) {
        mLogo.writeModel(model, index)
    }
    function selectedBrightness(value) {
        mLogo.writeBrightness(value, index)
    }
    function selectedSpeed(value) {
        mLogo.writeSpeed(value, index)
    }
    function selectedColor(text) {
        var rgb = mLogo.changeTextToRGB(text, true)
        if (!rgb || rgb.length < 3)
            return
        mRField.text = rgb[0]
        mGField.text = rgb[1]
        mBField.text = rgb[2]
        mLogo.writeRGB(rgb[0], rgb[1], rgb[2], index)
    }
    // "Send": the colour the R, G and B fields show. A field that holds no value from 0 to 255 (emptied, say) is
    // refused with a tip and nothing is sent; it would have gone out as 0.
    function sendFieldColor() {
        var fields = [mRField, mGField, mBField]
        for (var i = 0; i < fields.length; ++i) {
            if (Channels.channelValue(fields[i].text) < 0) {
                h_suspension.showTips(1, qsTr("Colour values go from 0 to 255"))
                fields[i].forceActiveFocus()
                return false
            }
        }
        selectedColor(String(mNewColor.color))
        return true
    }
    // A colour picked on the wheel or among the presets goes into the R, G and B fields, which the new colour
    // and "Send" follow (typing into a field after a pick still counts).
    function showPickedColor(picked) {
        mRField.text = Math.round(picked.r * 255)
        mGField.text = Math.round(picked.g * 255)
        mBField.text = Math.round(picked.b * 255)
    }
    // The R, G and B fields show the zone's colour until the user picks another.
    function showCurrentColor() {
        mRField.text = Math.round(mCurrentColor.r * 255)
        mGField.text = Math.round(mCurrentColor.g * 255)
        mBField.text = Math.round(mCurrentColor.b * 255)
        if (mColorWheel)
            mColorWheel.colorValue = mCurrentColor
    }
    onMCurrentColorChanged: showCurrentColor()

    // The preview of the mouse model: the device name without its link and variant endings.
    function matchMouse() {
        var model = g_image.deviceName.replace(/(_Wireless|_LOW|_HIGH|_Hollis)+$/, "")
        if (mLightEffect.item)
            mLightEffect.item.matchingModel(model)
        changeBaseImg()
    }

    Connections {
        target: g_image
        function onDeviceNameChanged() { root.matchMouse() }
        function onLightImgMapChanged() { root.changeBaseImg() }
    }
    // The dials follow the lighting model (a profile applied, a reset): a turned dial no longer binds.
    Connections {
        target: g_lightModel.logo
        function onBrightnessChanged() { mBrightnessDial.updateCurrentAngleByValue(root.mLogo.brightness) }
        function onSpeedChanged() { mSpeedDial.updateCurrentAngleByValue(root.mLogo.speed) }
    }
    Component.onCompleted: {
        matchMouse()
        showCurrentColor()
    }

    PaintLine {
        id: mPaintLine
    }

    component SectionTitle: HText {
        mFontBold: true
        mFontSize: 14
    }

    component ChoiceButton: KTxtBtn {
        height: g_resolution.getScaleLength(30)
        mRadius: 4
        mBgColor: Theme.white
        mBgColorSel: Theme.accent
        mColorSel: Theme.white
        mColorHovered: Theme.accent
    }

    Flickable {
        id: mScroll
        anchors.fill: parent
        contentHeight: mContent.height + g_resolution.getScaleLength(40)
        clip: true
        boundsBehavior: Flickable.StopAtBounds
        // Seen at rest whenever the page holds more than the window shows.
        ScrollBar.vertical: ScrollBar {
            policy: mScroll.height > 0 && mScroll.contentHeight > mScroll.height + 0.5 ? ScrollBar.AlwaysOn
                                                                                     : ScrollBar.AsNeeded
        }

        Column {
            id: mContent
            x: g_resolution.getScaleLength(30)
            y: g_resolution.getScaleLength(20)
            width: parent.width - g_resolution.getScaleLength(60)
            spacing: g_resolution.getScaleLength(12)
            enabled: root.lightEnable

            Row {
                visible: g_image.hasWheel
                spacing: g_resolution.getScaleLength(10)
                ChoiceButton {
                    objectName: "zoneWheel"
                    width: g_resolution.getScaleLength(100)
                    mText: qsTr("Wheel light")
                    mIsSelect: root.index !== 5
                    onClicked: {
                        root.index = 0
                        root.changeBaseImg()
                    }
                }
                ChoiceButton {
                    objectName: "zoneStrip"
                    width: g_resolution.getScaleLength(100)
                    mText: qsTr("Light strip")
                    mIsSelect: root.index === 5
                    onClicked: {
                        root.index = 5
                        root.changeBaseImg()
                    }
                }
            }

            Row {
                spacing: g_resolution.getScaleLength(20)
                Item {
                    // The page fits the window at the smallest scale: the power-saving switch at its foot included.
                    width: g_resolution.getScaleLength(260)
                    height: g_resolution.getScaleLength(200)
                    Image {
                        asynchronous: true
                        id: mZonePicture
                        objectName: "zonePicture"
                        anchors.fill: parent
                        fillMode: Image.PreserveAspectFit
                    }
                    // The previews exist only while a mouse is attached (the keyboards have their own page).
                    Loader {
                        id: mLightEffect
                        objectName: "lightEffect"
                        anchors.fill: parent
                        active: g_image.deviceType === 1
                        sourceComponent: HLightEffectControl {}
                        onLoaded: root.matchMouse()
                    }
                    // The logo's light, over the picture and its preview.
                    Item {
                        id: mLogoLight
                        objectName: "logoLight"
                        readonly property real mShare: mZonePicture.implicitHeight > 0
                                                       ? mZonePicture.paintedHeight / mZonePicture.implicitHeight : 0
                        property int mHue: 0
                        property bool mFlashOn: true
                        property real mBreath: 1
                        visible: root.mLightOn && mShare > 0 && mZonePicture.status === Image.Ready
                        x: (mZonePicture.width - mZonePicture.paintedWidth) / 2 + root.mLogoShareX * mZonePicture.paintedWidth
                        y: (mZonePicture.height + mZonePicture.paintedHeight) / 2 - root.mLogoRise * mShare
                        opacity: root.mLightStrength * mBreath * (mFlashOn ? 1 : 0.1)

                        // The colour lit now: the zone's, or the spectrum in turn for a cycling effect.
                        readonly property color mShown: root.mLightCycles ? Qt.hsva(mHue / 12, 1, 1, 1) : root.mCurrentColor

                        Repeater {
                            // A glow fading outwards round the lit logo.
                            model: [2.2, 1.8, 1.45, 1.15]
                            Rectangle {
                                readonly property real mRadius: modelData * root.mLogoRadius * mLogoLight.mShare
                                x: -mRadius
                                y: -mRadius
                                width: 2 * mRadius
                                height: width
                                radius: mRadius
                                color: mLogoLight.mShown
                                opacity: 0.22
                            }
                        }
                        Rectangle {
                            objectName: "logoLightCore"
                            readonly property real mRadius: root.mLogoRadius * mLogoLight.mShare
                            x: -mRadius
                            y: -mRadius
                            width: 2 * mRadius
                            height: width
                            radius: mRadius
                            color: mLogoLight.mShown
                        }

                        SequentialAnimation on mBreath {
                            running: root.mSeen && mLogoLight.visible && root.mLightBreathes
                            loops: Animation.Infinite
                            NumberAnimation { to: 0.1; duration: root.mLightPeriod / 2; easing.type: Easing.InOutSine }
                            NumberAnimation { to: 1; duration: root.mLightPeriod / 2; easing.type: Easing.InOutSine }
                            onRunningChanged: {
                                if (!running)
                                    mLogoLight.mBreath = 1
                            }
                        }
                        Timer {
                            interval: Math.max(100, root.mLightPeriod / (root.mLightFlashes ? 2 : 12))
                            repeat: true
                            running: root.mSeen && mLogoLight.visible && (root.mLightFlashes || root.mLightCycles)
                            onTriggered: {
                                if (root.mLightFlashes)
                                    mLogoLight.mFlashOn = !mLogoLight.mFlashOn
                                else
                                    mLogoLight.mHue = (mLogoLight.mHue + 1) % 12
                            }
                            onRunningChanged: mLogoLight.mFlashOn = true
                        }
                    }
                }
                Column {
                    spacing: g_resolution.getScaleLength(8)
                    SectionTitle { mTextName: qsTr("Lighting effect") }
                    // As wide as the page leaves beside the picture; each name fits its button.
                    Flow {
                        width: mContent.width - g_resolution.getScaleLength(280)
                        spacing: g_resolution.getScaleLength(8)
                        Repeater {
                            model: root.mModeNames
                            delegate: ChoiceButton {
                                objectName: "lightMode" + index
                                width: Math.max(g_resolution.getScaleLength(130),
                                                g_resolution.getStringWidth_Pixel(mText, g_resolution.getScaleLength(mFontSize),
                                                                                  Qt.application.font.family)
                                                + g_resolution.getScaleLength(24))
                                mText: qsTr(modelData)
                                mIsSelect: index === root.mModel
                                onClicked: root.selectedModel(index)
                            }
                        }
                    }
                }
            }

            Row {
                spacing: g_resolution.getScaleLength(40)
                Column {
                    visible: root.mLogo && root.mLogo.brightnessState[root.mModel] === true
                    SectionTitle { mTextName: qsTr("LIGHTING INTENSITY") }
                    HLightControl {
                        id: mBrightnessDial
                        objectName: "brightness"
                        width: g_resolution.getScaleLength(130)
                        height: width
                        mBackground: g_image.lightBrightnessBaseImg
                        minValue: root.mLogo ? root.mLogo.brightnessMin : 0
                        maxValue: root.mLogo ? root.mLogo.brightnessMax : 10
                        currentValue: root.mLogo ? root.mLogo.brightness : 0
                        onSetLightValue: root.selectedBrightness(Math.round(value))
                    }
                }
                Column {
                    visible: root.mLogo && root.mLogo.speedState[root.mModel] === true
                    SectionTitle { mTextName: qsTr("SPEED OF LIGHT") }
                    HLightControl {
                        id: mSpeedDial
                        objectName: "speed"
                        width: g_resolution.getScaleLength(130)
                        height: width
                        mBackground: g_image.lightSpeedBaseImg
                        minValue: root.mLogo ? root.mLogo.speedMin : 0
                        maxValue: root.mLogo ? root.mLogo.speedMax : 10
                        currentValue: root.mLogo ? root.mLogo.speed : 0
                        onSetLightValue: root.selectedSpeed(Math.round(value))
                    }
                }
            }

            SectionTitle { mTextName: qsTr("LOGO Light color"); visible: root.mColorEnable }
            Row {
                visible: root.mColorEnable
                spacing: g_resolution.getScaleLength(20)
                HColorInfo {
                    id: mColorWheel
                    objectName: "colorWheel"
                    width: g_resolution.getScaleLength(150)
                    onColorChanged: root.showPickedColor(changedColor)
                }
                Column {
                    spacing: g_resolution.getScaleLength(6)
                    Row {
                        spacing: g_resolution.getScaleLength(6)
                        HText { anchors.verticalCenter: parent.verticalCenter; mTextName: qsTr("R") }
                        FQuorField {
                            id: mRField
                            objectName: "red"
                            width: g_resolution.getScaleLength(60)
                            validator: IntValidator { bottom: 0; top: 255 }
                        }
                    }
                    Row {
                        spacing: g_resolution.getScaleLength(6)
                        HText { anchors.verticalCenter: parent.verticalCenter; mTextName: qsTr("G") }
                        FQuorField {
                            id: mGField
                            objectName: "green"
                            width: g_resolution.getScaleLength(60)
                            validator: IntValidator { bottom: 0; top: 255 }
                        }
                    }
                    Row {
                        spacing: g_resolution.getScaleLength(6)
                        HText { anchors.verticalCenter: parent.verticalCenter; mTextName: qsTr("B") }
                        FQuorField {
                            id: mBField
                            objectName: "blue"
                            width: g_resolution.getScaleLength(60)
                            validator: IntValidator { bottom: 0; top: 255 }
                        }
                    }
                }
                Column {
                    spacing: g_resolution.getScaleLength(6)
                    Row {
                        spacing: g_resolution.getScaleLength(6)
                        HText { anchors.verticalCenter: parent.verticalCenter; mTextName: qsTr("New") }
                        Rectangle {
                            id: mNewColor
                            width: g_resolution.getScaleLength(40)
                            height: g_resolution.getScaleLength(20)
                            color: Qt.rgba((parseInt(mRField.text) || 0) / 255, (parseInt(mGField.text) || 0) / 255,
                                           (parseInt(mBField.text) || 0) / 255, 1)
                        }
                    }
                    Row {
                        spacing: g_resolution.getScaleLength(6)
                        HText { anchors.verticalCenter: parent.verticalCenter; mTextName: qsTr("Old") }
                        Rectangle {
                            width: g_resolution.getScaleLength(40)
                            height: g_resolution.getScaleLength(20)
                            color: root.mCurrentColor
                        }
                    }
                    HText { mTextName: qsTr("Preset") }
                    HPalettes {
                        objectName: "presets"
                        onSetPalettes: {
                            root.showPickedColor(value)
                            mColorWheel.colorValue = value
                        }
                    }
                    HButton {
                        objectName: "sendColor"
                        width: g_resolution.getScaleLength(90)
                        height: g_resolution.getScaleLength(30)
                        mTextName: qsTr("Send")
                        onClicked: root.sendFieldColor()
                    }
                }
            }

            Row {
                spacing: g_resolution.getScaleLength(30)
                Column {
                    visible: g_image.hasShortCut
                    spacing: g_resolution.getScaleLength(6)
                    SectionTitle { mTextName: qsTr("Quick settings") }
                    HLightShortCutSelector {
                        objectName: "shortCut"
                        width: g_resolution.getScaleLength(200)
                        model: root.mLogo ? root.mLogo.shortCutStrList : []
                        currentIndex: root.mLogo ? root.mLogo.shortCutModel : 0
                        // The choice goes to the mouse; the box shows the setting the model holds, which is
                        // the choice once the mouse took it (stored first, the write would find nothing to send).
                        onActivated: {
                            var chosen = index
                            currentIndex = Qt.binding(function () {
                                return root.mLogo ? root.mLogo.shortCutModel : 0
                            })
                            root.mLogo.writeShortCutModel(chosen, true)
                        }
                    }
                }
                HOperatingmodeSelector {
                    objectName: "operatingMode"
                    visible: root.mLogo && root.mLogo.hasOperatingMode
                    width: g_resolution.getScaleLength(200)
                    model: root.mLogo ? root.mLogo.operatingModeList : []
                    currentIndex: root.mLogo ? root.mLogo.operatingMode : 0
                    onActivated: root.mLogo.writeOperatingMode(currentIndex, true)
                }
            }

            Column {
                objectName: "powerSaving"
                visible: g_image.isWireLess
                enabled: true
                spacing: g_resolution.getScaleLength(6)
                Row {
                    spacing: g_resolution.getScaleLength(10)
                    SectionTitle { anchors.verticalCenter: parent.verticalCenter; mTextName: qsTr("Power-saving mode") }
                    FImgBtn {
                        objectName: "powerSaveSwitch"
                        width: g_resolution.getScaleLength(50)
                        height: g_resolution.getScaleLength(26)
                        mImg: f_battreyModel.power ? "qrc:/common/newUI/powerSaveBtn_Open.png"
                                                   : "qrc:/common/newUI/powerSaveBtn_Close.png"
                        onClicked: f_battreyModel.setPowerSaving(!f_battreyModel.power)
                    }
                }
                Text {
                    text: qsTr("*Note: Power-saving mode (in the wireless mode, turn off the light and OLED screen display when moving the mouse)")
                    color: Theme.textNote
                    font.pixelSize: g_resolution.getScaleLength(12)
                }
            }
        }
    }
}
