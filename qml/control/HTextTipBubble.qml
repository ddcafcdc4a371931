import QtQuick 2.12
import "qrc:/theme"

// The bubble of a text tip (HTextTip): the whole text, under the text it belongs to.
Rectangle {
    id: root

    property Item mTip: null

    objectName: "textTipBubble"
    z: 10
    y: mTip ? mTip.height + g_resolution.getScaleLength(4) : 0
    width: mWhole.implicitWidth + g_resolution.getScaleLength(16)
    height: mWhole.implicitHeight + g_resolution.getScaleLength(8)
    radius: g_resolution.getScaleLength(4)
    color: Theme.text

    Text {
        id: mWhole
        anchors.centerIn: parent
        text: root.mTip && root.mTip.parent ? root.mTip.parent.text : ""
        color: Theme.white
        font.pixelSize: g_resolution.getScaleLength(12)
    }
}
