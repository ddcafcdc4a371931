import QtQuick 2.12
import "qrc:/theme"

// Side label of the keyboard picture: a short line with a text, placed by whoever holds it.
Rectangle {
    id: root

    property string mText: ""
    property int mTextWidth: 60

    width: g_resolution.getScaleLength(mTextWidth)
    height: g_resolution.getScaleLength(22)
    radius: g_resolution.getScaleLength(3)
    color: Theme.text

    Text {
        anchors.fill: parent
        text: root.mText
        color: Theme.white
        font.pixelSize: g_resolution.getScaleLength(12)
        horizontalAlignment: Text.AlignHCenter
        verticalAlignment: Text.AlignVCenter
        elide: Text.ElideRight
    }
}
