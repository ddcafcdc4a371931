import QtQuick 2.12
import QtQuick.Controls 2.12
import "qrc:/theme"

// Colour swatch button: a filled square that rings when hovered or selected and reports its colour.
Button {
    id: root

    property color mColor: Theme.white
    property bool mIsSelected: false
    property int mSize: 20

    signal colorClicked(color value)

    hoverEnabled: true
    implicitWidth: g_resolution.getScaleLength(mSize)
    implicitHeight: implicitWidth
    padding: 0
    onClicked: colorClicked(mColor)
    contentItem: Item {}
    background: Rectangle {
        radius: g_resolution.getScaleLength(3)
        color: root.mColor
        border.width: root.mIsSelected || root.hovered ? g_resolution.getScaleLength(2) : 1
        border.color: root.mIsSelected ? Theme.accent : (root.hovered ? Theme.accentBorderHover : Theme.border)
    }
}
