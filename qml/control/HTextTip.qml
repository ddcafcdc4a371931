import QtQuick 2.12

// The whole text of an elided text, in a bubble while the pointer rests on it. Laid in the text it belongs to
// (its parent); takes no clicks, so whatever lies under the text keeps them.
MouseArea {
    id: root

    objectName: "textTip"
    anchors.fill: parent
    acceptedButtons: Qt.NoButton
    hoverEnabled: parent ? parent.truncated : false

    // The bubble is made while it shows: a page holds a tip for every text that may be cut (a keyboard's
    // legends), and most are never cut.
    Loader {
        active: root.containsMouse && !!root.parent && root.parent.truncated
        z: 10
        y: root.height + g_resolution.getScaleLength(4)
        sourceComponent: Rectangle {
            objectName: "textTipBubble"
            width: mWhole.implicitWidth + g_resolution.getScaleLength(16)
            height: mWhole.implicitHeight + g_resolution.getScaleLength(8)
            radius: g_resolution.getScaleLength(4)
            color: "#303344"
            Text {
                id: mWhole
                anchors.centerIn: parent
                text: root.parent ? root.parent.text : ""
                color: "#FFFFFF"
                font.pixelSize: g_resolution.getScaleLength(12)
            }
        }
    }
}
