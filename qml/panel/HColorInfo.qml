import QtQuick 2.12
import "qrc:/control"
import "qrc:/theme"

// Colour wheel: hue round the ring, saturation from the centre outwards, and a brightness slider (mSlider, 0 to
// 1) below. Every choice of the user emits colorChanged with the colour; setting colorValue moves the handles.
// By keyboard the wheel and the slider are a stop of Tab each: on the wheel the left and right arrows turn the hue,
// up and down the saturation; on the slider left and right set the brightness.
Item {
    id: root

    property color colorValue: Theme.lightRed
    property int colorHandleRadius: 6
    property real mSlider: 1.0

    signal colorChanged(color changedColor)

    property real mHue: 0
    property real mSaturation: 1

    implicitWidth: g_resolution.getScaleLength(180)
    implicitHeight: wheel.height + slider.height + g_resolution.getScaleLength(12)

    function pickAt(x, y) {
        var dx = x - wheel.width / 2
        var dy = y - wheel.height / 2
        var angle = Math.atan2(dy, dx)
        mHue = (angle < 0 ? angle + 2 * Math.PI : angle) / (2 * Math.PI)
        mSaturation = Math.min(1, Math.sqrt(dx * dx + dy * dy) / (wheel.width / 2))
        emitColor()
    }

    // One step of the keyboard: the hue by 1/60 round, the saturation and brightness by a twentieth.
    function stepWheel(hueStep, saturationStep) {
        mHue = (mHue + hueStep / 60 + 1) % 1
        mSaturation = Math.max(0, Math.min(1, mSaturation + saturationStep / 20))
        emitColor()
    }
    function stepBrightness(step) {
        mSlider = Math.max(0, Math.min(1, mSlider + step / 20))
        emitColor()
    }

    function emitColor() {
        colorValue = Qt.hsva(mHue, mSaturation, mSlider, 1)
        colorChanged(colorValue)
    }

    onColorValueChanged: {
        if (colorValue.hsvHue >= 0)
            mHue = colorValue.hsvHue
        mSaturation = colorValue.hsvSaturation
        mSlider = colorValue.hsvValue
    }

    HCanvas {
        id: wheel
        objectName: "colorWheel"
        width: root.width
        height: width
        activeFocusOnTab: true
        Keys.onPressed: {
            var steps = { [Qt.Key_Left]: [-1, 0], [Qt.Key_Right]: [1, 0], [Qt.Key_Up]: [0, 1], [Qt.Key_Down]: [0, -1] }
            var step = steps[event.key]
            if (step) {
                event.accepted = true
                root.stepWheel(step[0], step[1])
            }
        }
        // The hues round the ring in one conical fill, clockwise from 3 o'clock as pickAt reads them (between two
        // neighbouring stops of the six, red to yellow and so on, a straight blend is the hue's own step), then white
        // fading outwards over it: at each point the hue blended with white as far as it lies from the centre.
        onPaint: {
            var ctx = getContext("2d")
            var cx = width / 2, cy = height / 2, radius = width / 2
            ctx.reset()
            // A conical gradient turns counter-clockwise: the hue at its position p is 1 - p.
            var hues = ctx.createConicalGradient(cx, cy, 0)
            for (var i = 0; i <= 6; ++i)
                hues.addColorStop(i / 6, Qt.hsva((6 - i) % 6 / 6, 1, 1, 1))
            ctx.beginPath()
            ctx.arc(cx, cy, radius, 0, 2 * Math.PI, false)
            ctx.closePath()
            ctx.fillStyle = hues
            ctx.fill()
            var white = ctx.createRadialGradient(cx, cy, 0, cx, cy, radius)
            white.addColorStop(0, Theme.white)
            white.addColorStop(1, Theme.whiteFaded)
            ctx.fillStyle = white
            ctx.fill()
        }

        Rectangle {
            objectName: "wheelMarker"
            width: g_resolution.getScaleLength(root.colorHandleRadius * 2)
            height: width
            radius: width / 2
            x: wheel.width / 2 + Math.cos(root.mHue * 2 * Math.PI) * root.mSaturation * wheel.width / 2 - width / 2
            y: wheel.height / 2 + Math.sin(root.mHue * 2 * Math.PI) * root.mSaturation * wheel.height / 2 - height / 2
            color: "transparent"
            border.width: 2
            border.color: Theme.text
        }

        MouseArea {
            anchors.fill: parent
            onPressed: root.pickAt(mouse.x, mouse.y)
            onPositionChanged: root.pickAt(mouse.x, mouse.y)
        }
        HFocusMark {
            mShows: wheel.activeFocus
            mRadius: width / 2
        }
    }

    Rectangle {
        id: slider
        objectName: "brightnessSlider"
        activeFocusOnTab: true
        Keys.onPressed: {
            if (event.key === Qt.Key_Left || event.key === Qt.Key_Right) {
                event.accepted = true
                root.stepBrightness(event.key === Qt.Key_Right ? 1 : -1)
            }
        }
        anchors.top: wheel.bottom
        anchors.topMargin: g_resolution.getScaleLength(12)
        width: root.width
        height: g_resolution.getScaleLength(10)
        radius: height / 2
        gradient: Gradient {
            orientation: Gradient.Horizontal
            GradientStop { position: 0.0; color: Theme.black }
            GradientStop { position: 1.0; color: Qt.hsva(root.mHue, root.mSaturation, 1, 1) }
        }

        Rectangle {
            objectName: "brightnessMarker"
            width: g_resolution.getScaleLength(root.colorHandleRadius * 2)
            height: width
            radius: width / 2
            anchors.verticalCenter: parent.verticalCenter
            x: root.mSlider * slider.width - width / 2
            color: Theme.white
            border.width: 2
            border.color: Theme.text
        }

        // Reaches past the bar by the handle's radius at the ends and far enough above and below to be hit.
        MouseArea {
            id: mSliderArea
            readonly property int mReach: g_resolution.getScaleLength(root.colorHandleRadius)
            anchors.fill: parent
            anchors.leftMargin: -mReach
            anchors.rightMargin: -mReach
            anchors.topMargin: -Math.max(mReach, (g_resolution.getScaleLength(24) - slider.height + 1) / 2)
            anchors.bottomMargin: anchors.topMargin
            function pick(mouse) {
                root.mSlider = Math.max(0, Math.min(1, (mouse.x - mReach) / Math.max(1, slider.width)))
                root.emitColor()
            }
            onPressed: pick(mouse)
            onPositionChanged: pick(mouse)
        }
        // Around the bar and its handle.
        HFocusMark {
            anchors.fill: undefined
            anchors.centerIn: parent
            width: parent.width + 2 * mSliderArea.mReach
            height: Math.max(parent.height, g_resolution.getScaleLength(root.colorHandleRadius * 2)) + 2 * mRing
            mShows: slider.activeFocus
            mRadius: height / 2
        }
    }
}
