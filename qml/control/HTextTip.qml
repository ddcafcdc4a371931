import QtQuick 2.12

// The whole text of an elided text, in a bubble while the pointer rests on it. Laid in the text it belongs to
// (its parent); takes no clicks, so whatever lies under the text keeps them.
MouseArea {
    id: root

    // The bubble while it shows. A page holds a tip for every text that may be cut (a keyboard's legends), and
    // most are never cut nor pointed at: a tip is this one area, the bubble made when it shows and let go after.
    property Item mBubble: null
    readonly property bool mShows: containsMouse && !!parent && parent.truncated

    objectName: "textTip"
    anchors.fill: parent
    acceptedButtons: Qt.NoButton
    hoverEnabled: parent ? parent.truncated : false

    onMShowsChanged: {
        if (mShows && !mBubble) {
            mBubble = Qt.createComponent("HTextTipBubble.qml").createObject(root, { "mTip": root })
        } else if (!mShows && mBubble) {
            mBubble.destroy()
            mBubble = null
        }
    }
}
