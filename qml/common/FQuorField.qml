import QtQuick 2.12
import QtQuick.Controls 2.12
import "qrc:/theme"

// Rounded text field.
TextField {
    id: root

    property int mRadius: 4

    selectByMouse: true
    color: Theme.text
    font.pixelSize: g_resolution.getScaleLength(13)
    background: Rectangle {
        radius: g_resolution.getScaleLength(root.mRadius)
        color: Theme.white
        border.width: 1
        border.color: root.activeFocus ? Theme.accent : Theme.border
    }
}
