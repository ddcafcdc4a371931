import QtQuick 2.12

// Why a control is off, in a bubble while the pointer rests on it. Laid over the control as its sibling
// (anchors.fill: the control), since a disabled item takes no hover; takes no clicks and shows only while the
// control is off.
MouseArea {
    id: root

    property string mText: ""
    property bool mOff: false

    acceptedButtons: Qt.NoButton
    hoverEnabled: mOff
    visible: mOff && mText !== ""

    Rectangle {
        visible: root.containsMouse
        z: 10
        y: root.height + g_resolution.getScaleLength(4)
        width: Math.min(g_resolution.getScaleLength(360), mReason.implicitWidth) + g_resolution.getScaleLength(16)
        height: mReason.height + g_resolution.getScaleLength(8)
        radius: g_resolution.getScaleLength(4)
        color: "#303344"
        Text {
            id: mReason
            objectName: "reason"
            x: g_resolution.getScaleLength(8)
            anchors.verticalCenter: parent.verticalCenter
            width: Math.min(g_resolution.getScaleLength(360), implicitWidth)
            wrapMode: Text.WordWrap
            text: root.mText
            color: "#FFFFFF"
            font.pixelSize: g_resolution.getScaleLength(12)
        }
    }
}
