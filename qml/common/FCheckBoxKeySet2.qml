import QtQuick 2.12
import "qrc:/control"
import "qrc:/theme"

// Check box of the key-setting dialog with an indicator of the given size.
HCheckBoxBase {
    id: root

    property int mWidth: 16
    property int mHeight: 16

    font.pixelSize: g_resolution.getScaleLength(13)

    indicator: Rectangle {
        x: root.leftPadding
        y: (root.height - height) / 2
        width: g_resolution.getScaleLength(root.mWidth)
        height: g_resolution.getScaleLength(root.mHeight)
        radius: g_resolution.getScaleLength(3)
        border.width: 1
        border.color: root.checked ? Theme.accent : Theme.border
        color: root.checked ? Theme.accent : Theme.white
        Text {
            anchors.centerIn: parent
            visible: root.checked
            text: "\u2713"
            color: Theme.white
            font.pixelSize: Math.max(1, parent.height - g_resolution.getScaleLength(2))
        }
    }
}
