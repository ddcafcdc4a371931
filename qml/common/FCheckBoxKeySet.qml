import QtQuick 2.12
import "qrc:/control"
import "qrc:/theme"

// Check box of the key-setting dialog: border colour when off, filled colour when on. mChecked mirrors the state.
HCheckBoxBase {
    id: root

    property string mColor: Theme.border
    property string mColorSel: Theme.accent
    property var mChecked: false

    checked: false
    onMCheckedChanged: checked = !!mChecked
    onToggled: mChecked = checked
    Component.onCompleted: checked = !!mChecked
    font.pixelSize: g_resolution.getScaleLength(13)

    indicator: Rectangle {
        x: root.leftPadding
        y: (root.height - height) / 2
        width: g_resolution.getScaleLength(16)
        height: width
        radius: g_resolution.getScaleLength(3)
        border.width: 1
        border.color: root.checked ? root.mColorSel : root.mColor
        color: root.checked ? root.mColorSel : Theme.white
        Text {
            anchors.centerIn: parent
            visible: root.checked
            text: "\u2713"
            color: Theme.white
            font.pixelSize: parent.height - g_resolution.getScaleLength(2)
        }
    }
}
