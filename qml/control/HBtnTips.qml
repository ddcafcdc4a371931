import QtQuick 2.12
import "qrc:/theme"

// Tip of the collapsed navigation bar: the entry's text on the bubble picture.
Item {
    id: root

    property string mText: ""

    width: label.implicitWidth + g_resolution.getScaleLength(28)
    height: g_resolution.getScaleLength(32)

    Image {
        asynchronous: true
        anchors.fill: parent
        source: "qrc:/common/newUI/sidebarTips.png"
    }
    Text {
        id: label
        anchors.centerIn: parent
        anchors.horizontalCenterOffset: g_resolution.getScaleLength(4)
        text: root.mText
        color: Theme.text
        font.pixelSize: g_resolution.getScaleLength(13)
    }
}
