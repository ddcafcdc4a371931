import QtQuick 2.12
import "qrc:/theme"

// One key of a light preview: lit in mColor at mBrightness (0 to 100), framed while its key is being set
// (isCenter). A press (mIsDown) flashes the light over mDuration where the preview wants it (mFlashes). A preview
// holds one per key of the layout and lies under the key buttons, which take the clicks, so a key is one rectangle
// taking none: its fill is the light and its border the frame. The border is always there, so that the light
// keeps clear of the key's edge where the picture draws it; it is seen only while the key is being set. The
// flash's animation is made with the key's first press, as most keys of a preview are never pressed while it
// shows.
Rectangle {
    id: root

    property bool isCenter: false
    property int mKey: 0
    property int mBrightness: 100
    property bool mIsDown: false
    property int mDuration: 500
    property bool mFlashes: true
    property color mColor: Theme.white
    // The share of the light a flash leaves on (1 outside a flash).
    property real mFlashLevel: 1
    property var mFlash: null

    // A key with no light that is not being set draws nothing (its frame is all but transparent): not drawn, the
    // hundred keys of a preview cost nothing while they are dark.
    visible: isCenter || color.a > 0
    radius: g_resolution.getScaleLength(3)
    color: Qt.rgba(mColor.r, mColor.g, mColor.b, mColor.a * mFlashLevel * Math.max(0, Math.min(100, mBrightness)) / 100)
    border.width: 2
    // A wholly transparent border is drawn as none, and the fill would reach the edge.
    border.color: isCenter ? Theme.accent : Theme.nearlyTransparent

    onMIsDownChanged: {
        if (!mIsDown || !mFlashes)
            return
        if (!mFlash)
            mFlash = Qt.createComponent("FKbKeyFlash.qml").createObject(root, { "mLight": root })
        if (mFlash)
            mFlash.restart()
    }
}
