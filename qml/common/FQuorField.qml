import QtQuick 2.12
import QtQuick.Controls 2.12
import "qrc:/theme"

// Rounded text field. The text is centred in the field's whole height (the padding keeps it off the sides only),
// so a field made low for a small interface scale shows its text whole rather than cut by the padding.
TextField {
    id: root

    property int mRadius: 4

    implicitHeight: Math.max(implicitBackgroundHeight + topInset + bottomInset, contentHeight + 2 * padding)
    topPadding: 0
    bottomPadding: 0
    verticalAlignment: TextInput.AlignVCenter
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
