import QtQuick 2.12
import QtQuick.Templates 2.12 as T
import "qrc:/control"
import "qrc:/theme"

// Brightness and speed of the RGB keyboard as two sliders over the lighting model's ranges; a value is
// reported when the slider is let go (selectedBrightness, selectedSpeed), not while it moves. A slider the
// effect of the moment does not use (mBrightnessOn, mSpeedOn) is off: faded, with a tip that says why.
Item {
    id: root

    property bool mBrightnessOn: true
    property bool mSpeedOn: true

    signal selectedBrightness(int value)
    signal selectedSpeed(int value)

    function changeBrighenessValue(value, moving) {
        if (!moving)
            selectedBrightness(value)
    }

    function changeSpeedValue(value, moving) {
        if (!moving)
            selectedSpeed(value)
    }

    implicitHeight: mColumn.implicitHeight

    Column {
        id: mColumn
        anchors.left: parent.left
        anchors.right: parent.right
        spacing: g_resolution.getScaleLength(10)

        Repeater {
            model: 2

            Column {
                id: mHolder
                readonly property var mLogo: g_lightModel.logo
                width: mColumn.width
                enabled: index === 0 ? root.mBrightnessOn : root.mSpeedOn
                opacity: enabled ? 1 : 0.4
                spacing: g_resolution.getScaleLength(4)
                Text {
                    text: index === 0 ? qsTr("Lightning Intensity") : qsTr("Speed Of Light")
                    color: Theme.text
                    font.pixelSize: g_resolution.getScaleLength(13)
                }
                HSliderBase {
                    objectName: index === 0 ? "brightnessSlider" : "speedSlider"
                    width: parent.width
                    stepSize: 1
                    snapMode: T.Slider.SnapAlways
                    from: parent.mLogo ? (index === 0 ? parent.mLogo.brightnessMin : parent.mLogo.speedMin) : 0
                    to: parent.mLogo ? (index === 0 ? parent.mLogo.brightnessMax : parent.mLogo.speedMax) : 0
                    value: parent.mLogo ? (index === 0 ? parent.mLogo.brightness : parent.mLogo.speed) : 0
                    onMoved: {
                        if (index === 0)
                            root.changeBrighenessValue(Math.round(value), pressed)
                        else
                            root.changeSpeedValue(Math.round(value), pressed)
                    }
                    onPressedChanged: {
                        if (pressed)
                            return
                        if (index === 0)
                            root.changeBrighenessValue(Math.round(value), false)
                        else
                            root.changeSpeedValue(Math.round(value), false)
                    }
                }
                HReasonTip {
                    mControl: mHolder
                    mText: index === 0 ? qsTr("This effect has no brightness to set")
                                       : qsTr("This effect runs at a speed of its own")
                }
            }
        }
    }
}
