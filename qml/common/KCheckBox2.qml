import QtQuick 2.12
import QtQuick.Controls 2.12
import "qrc:/theme"

// Earlier check box, second style: a round mark that fills while checked.
CheckBox {
    id: root

    property bool mChecked: false
    property string mColor: Theme.accent

    checked: mChecked
    onToggled: mChecked = checked
    font.pixelSize: g_resolution.getScaleLength(13)

    indicator: Rectangle {
        x: root.leftPadding
        y: (root.height - height) / 2
        width: g_resolution.getScaleLength(16)
        height: width
        radius: width / 2
        color: Theme.white
        border.width: 1
        border.color: root.checked ? root.mColor : Theme.border
        Rectangle {
            anchors.centerIn: parent
            width: parent.width / 2
            height: width
            radius: width / 2
            color: root.mColor
            visible: root.checked
        }
    }
}
