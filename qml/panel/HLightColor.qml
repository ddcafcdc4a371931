import QtQuick 2.12
import "qrc:/common"
import "qrc:/common/colorChannels.js" as Channels
import "qrc:/control"
import "qrc:/theme"

// A light colour panel: the colour wheel, the R, G and B fields, the new and the old colour, the preset palette
// and "Send", which reports the new colour as six hex digits (selectedColor). A colour field takes 0 to 255,
// confirmed with Enter; anything else is refused with a tip and the field shows its value again.
Rectangle {
    id: root

    property string mTitle: qsTr("LOGO Light color")
    property string mNewsetColor: Theme.white
    property string mCurrentColor: Theme.white
    property int mRValue: 255
    property int mGValue: 255
    property int mBValue: 255
    property bool mColorEnable: true
    // "Send", the default button of a dialog the panel stands in.
    readonly property alias mSendButton: mSend

    // The new colour came from the wheel, which shows it already.
    property bool mFromWheel: false

    signal selectedColor(string color)

    // The wheel's marker and brightness bar show the new colour, whoever chose it.
    onMNewsetColorChanged: {
        if (!mFromWheel)
            mWheel.colorValue = mNewsetColor
    }
    Component.onCompleted: mWheel.colorValue = mNewsetColor

    // Six hex digits of the fields' colour (no "#").
    function changeRGBToText() {
        return g_lightModel.logo.changeRGBToText(mRValue, mGValue, mBValue, false)
    }

    // Takes a colour ("#rrggbb" or a color value) as the new colour and into the fields.
    function changeColor(value) {
        var c = Qt.lighter(value, 1.0)
        mRValue = Math.round(c.r * 255)
        mGValue = Math.round(c.g * 255)
        mBValue = Math.round(c.b * 255)
        mNewsetColor = "#" + changeRGBToText()
    }

    // What is typed into a field and not yet confirmed counts as confirmed: "Send" sends the colour the fields
    // show. False when a field holds no channel value (it is refused as Enter refuses it).
    function takeTypedChannels() {
        for (var i = 0; i < mChannels.count; ++i) {
            var row = mChannels.itemAt(i)
            if (row && row.mInput.text !== String(row.mValue) && !row.mInput.take())
                return false
        }
        return true
    }

    function changeLightColorEnable(enable) {
        mColorEnable = enable
    }

    function setChannel(index, value) {
        if (index === 0)
            mRValue = value
        else if (index === 1)
            mGValue = value
        else
            mBValue = value
        mNewsetColor = "#" + changeRGBToText()
    }

    implicitWidth: g_resolution.getScaleLength(330)
    implicitHeight: mColumn.implicitHeight + g_resolution.getScaleLength(24)
    radius: g_resolution.getScaleLength(6)
    color: Theme.accentPale
    enabled: mColorEnable
    opacity: mColorEnable ? 1 : 0.4

    HReasonTip {
        mControl: root
        mText: qsTr("This effect has no colour to set")
    }

    Column {
        id: mColumn
        anchors.left: parent.left
        anchors.right: parent.right
        anchors.top: parent.top
        anchors.margins: g_resolution.getScaleLength(12)
        spacing: g_resolution.getScaleLength(8)

        Row {
            spacing: g_resolution.getScaleLength(8)
            Image {
                asynchronous: true
                width: g_resolution.getScaleLength(18)
                height: width
                source: "qrc:/common/newUI/lightColor_label.png"
            }
            Text {
                text: root.mTitle
                color: Theme.text
                font.pixelSize: g_resolution.getScaleLength(14)
                font.bold: true
            }
        }

        Row {
            spacing: g_resolution.getScaleLength(14)

            HColorInfo {
                id: mWheel
                width: g_resolution.getScaleLength(140)
                onColorChanged: {
                    root.mFromWheel = true
                    root.changeColor(changedColor)
                    root.mFromWheel = false
                }
            }

            Column {
                spacing: g_resolution.getScaleLength(8)

                Repeater {
                    id: mChannels
                    model: ["R", "G", "B"]

                    Row {
                        spacing: g_resolution.getScaleLength(8)
                        readonly property Item mInput: mField
                        readonly property int mValue: index === 0 ? root.mRValue
                                                                  : (index === 1 ? root.mGValue : root.mBValue)
                        Text {
                            anchors.verticalCenter: parent.verticalCenter
                            width: g_resolution.getScaleLength(14)
                            text: index === 0 ? qsTr("R") : (index === 1 ? qsTr("G") : qsTr("B"))
                            color: Theme.text
                            font.pixelSize: g_resolution.getScaleLength(13)
                        }
                        HTextFieldBase {
                            id: mField
                            objectName: "field" + modelData
                            width: g_resolution.getScaleLength(64)
                            height: g_resolution.getScaleLength(28)
                            font.pixelSize: g_resolution.getScaleLength(13)
                            selectByMouse: true
                            text: String(parent.mValue)
                            validator: RegExpValidator { regExp: /^[0-9]{1,3}$/ }
                            // The typed value as the channel's; false (with the tip) when it is none.
                            function take() {
                                var value = Channels.channelValue(text)
                                if (value < 0) {
                                    h_suspension.showTips(1, qsTr("Colour values go from 0 to 255"))
                                    // The field shows its value again (and follows the value from now on).
                                    text = Qt.binding(function () { return String(mField.parent.mValue) })
                                    return false
                                }
                                root.setChannel(index, value)
                                return true
                            }
                            onAccepted: take()
                        }
                    }
                }
            }
        }

        Row {
            spacing: g_resolution.getScaleLength(12)
            Text {
                anchors.verticalCenter: parent.verticalCenter
                text: qsTr("New")
                color: Theme.text
                font.pixelSize: g_resolution.getScaleLength(13)
            }
            Rectangle {
                objectName: "newColor"
                width: g_resolution.getScaleLength(40)
                height: g_resolution.getScaleLength(22)
                color: root.mNewsetColor
                border.color: Theme.border
            }
            Text {
                anchors.verticalCenter: parent.verticalCenter
                text: qsTr("Old")
                color: Theme.text
                font.pixelSize: g_resolution.getScaleLength(13)
            }
            Rectangle {
                objectName: "oldColor"
                width: g_resolution.getScaleLength(40)
                height: g_resolution.getScaleLength(22)
                color: root.mCurrentColor
                border.color: Theme.border
            }
        }

        Text {
            text: qsTr("Preset")
            color: Theme.text
            font.pixelSize: g_resolution.getScaleLength(13)
        }
        HPalettes {
            objectName: "palettes"
            palettes: root.mNewsetColor
            onSetPalettes: root.changeColor(value)
        }

        KTxtBtn {
            id: mSend
            objectName: "send"
            width: g_resolution.getScaleLength(100)
            height: g_resolution.getScaleLength(32)
            mText: qsTr("Send")
            mColor: Theme.white
            mBgColor: Theme.accent
            mBgColorHovered: Theme.accentHover
            mRadius: 4
            onClicked: {
                if (root.takeTypedChannels())
                    root.selectedColor(root.changeRGBToText())
            }
        }
    }
}
