import QtQuick 2.12
import "qrc:/theme"

// Earlier colour item: one preset colour of the light panel; clicking it reports the colour as text.
Rectangle {
    id: root

    property string mColor: Theme.white
    property bool mIsSelected: false

    signal clickedColor(string value)

    width: g_resolution.getScaleLength(22)
    height: width
    radius: g_resolution.getScaleLength(3)
    color: mColor
    border.width: mIsSelected ? g_resolution.getScaleLength(2) : 1
    border.color: mIsSelected ? Theme.accent : Theme.border

    MouseArea {
        anchors.fill: parent
        cursorShape: Qt.PointingHandCursor
        onClicked: root.clickedColor(root.mColor)
    }
}
