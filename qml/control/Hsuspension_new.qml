import QtQuick 2.12
import "qrc:/common"
import "qrc:/theme"

// Floating tip of the main window: a ground colour and an icon for the style (success, failure, warning) and the
// message its user lays in. It fades in on mShowTips and out on mCloseTips or by itself after a while.
Rectangle {
    id: root

    property int mDuration: 1000
    property int mStyle: 0
    property string mText: ""
    // The widest the tip may be (0: as wide as its content wants).
    property real mMaximumWidth: 0
    default property alias mContent: content.data

    function mShowTips(style, message) {
        mStyle = style
        mText = message
        hideTimer.restart()
        opacity = 1
    }

    // Shows the tip until mCloseTips: for a request that holds until the user acts.
    function mHoldTips(style, message) {
        mShowTips(style, message)
        hideTimer.stop()
    }

    function mCloseTips() {
        hideTimer.stop()
        opacity = 0
    }

    // Success, failure and warning each in their own colour: a failure never looks like a success.
    color: [Theme.tipInfo, Theme.tipError, Theme.tipWarning][Math.max(0, Math.min(2, mStyle))]
    radius: 5
    opacity: 0
    visible: opacity > 0
    width: {
        var wanted = Math.max(g_resolution.getScaleLength(200), content.childrenRect.width + g_resolution.getScaleLength(52))
        return mMaximumWidth > 0 ? Math.min(mMaximumWidth, wanted) : wanted
    }
    height: g_resolution.getScaleLength(40)

    Behavior on opacity {
        NumberAnimation { duration: root.mDuration }
    }

    Timer {
        id: hideTimer
        interval: 3000
        onTriggered: root.opacity = 0
    }

    HPicture {
        id: icon
        x: g_resolution.getScaleLength(12)
        anchors.verticalCenter: parent.verticalCenter
        width: g_resolution.getScaleLength(18)
        height: width
        source: ["qrc:/common/newUI/complete.png", "qrc:/common/newUI/error.png",
                 "qrc:/common/newUI/about.png"][Math.max(0, Math.min(2, root.mStyle))]
    }
    Item {
        id: content
        anchors.left: icon.right
        anchors.leftMargin: g_resolution.getScaleLength(10)
        anchors.right: parent.right
        anchors.top: parent.top
        anchors.bottom: parent.bottom
    }
}
