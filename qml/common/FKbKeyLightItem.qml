import QtQuick 2.12

// One key of a light preview: lit in mColor at mBrightness (0 to 100). A press (mIsDown) flashes the target
// rectangle over mDuration. A preview holds one per key of the layout and lies under the key buttons, which take
// the clicks, so it is a plain rectangle taking none: framed while its key is being set (isCenter). The flash's
// animation is made with the key's first press, as most keys of a preview are never pressed while it shows.
Rectangle {
    id: root

    property bool isCenter: false
    property int mKey: 0
    property int mBrightness: 100
    property bool mIsDown: false
    property int mDuration: 500
    property Rectangle target: light
    property color mColor: "#FFFFFF"
    property var mFlash: null

    color: "transparent"
    radius: g_resolution.getScaleLength(3)
    border.width: isCenter ? 2 : 0
    border.color: "#6195C2"

    Rectangle {
        id: light
        anchors.fill: parent
        anchors.margins: g_resolution.getScaleLength(2)
        radius: g_resolution.getScaleLength(2)
        color: root.mColor
        opacity: Math.max(0, Math.min(100, root.mBrightness)) / 100
    }

    onMIsDownChanged: {
        if (!mIsDown || !target)
            return
        if (!mFlash)
            mFlash = mFlashMaker.createObject(root)
        mFlash.stop()
        mFlash.start()
    }

    Component {
        id: mFlashMaker
        SequentialAnimation {
            NumberAnimation { target: root.target; property: "opacity"; to: 0; duration: root.mDuration / 2 }
            NumberAnimation {
                target: root.target
                property: "opacity"
                to: Math.max(0, Math.min(100, root.mBrightness)) / 100
                duration: root.mDuration / 2
            }
        }
    }
}
