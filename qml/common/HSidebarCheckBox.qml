import QtQuick 2.12
import "pictures.js" as Pictures
import "qrc:/theme"

// One entry of the navigation bar: icon and text. Checked entries show the pressed icon; while the bar is
// collapsed only the icon stays and the text slides away. A plain item that clicks like a button; the bar
// decides which entry is checked.
HClickArea {
    id: root

    property string mText: ""
    property string mImg: ""
    property string mImgHovered: ""
    property string mImgPressed: ""
    property bool mCollapsed: false
    property bool checked: false
    readonly property alias text: root.mText

    height: g_resolution.getScaleLength(48)

    Rectangle {
        anchors.fill: parent
        color: root.checked ? Theme.sidebarChecked : (root.hovered ? Theme.sidebarHovered : "transparent")
        Rectangle {
            visible: root.checked
            width: g_resolution.getScaleLength(3)
            height: parent.height
            color: Theme.accent
        }
    }
    // The icon and text keep the 2 px side margins they had as a button's content.
    Item {
        anchors.fill: parent
        anchors.leftMargin: 2
        anchors.rightMargin: 2
        clip: true
        HPicture {
            // Let go at once when the picture changes: a picture left in the cache keeps a timer
            // waking the idle window until it expires.
            cache: false
            id: icon
            x: g_resolution.getScaleLength(20)
            anchors.verticalCenter: parent.verticalCenter
            width: g_resolution.getScaleLength(22)
            height: width
            source: Pictures.choose(root.checked || root.down, root.hovered, root.mImg, root.mImgHovered,
                                    root.mImgPressed, root.mImgPressed)
        }
        Text {
            // The text runs to the entry's end: the bar is as wide as its widest entry text needs.
            readonly property real mShownX: icon.x + icon.width + g_resolution.getScaleLength(14)
            x: root.mCollapsed ? root.width : mShownX
            anchors.verticalCenter: parent.verticalCenter
            width: Math.max(0, parent.width - mShownX)
            text: root.mText
            color: root.checked || root.hovered ? Theme.accent : Theme.white
            font.pixelSize: g_resolution.getScaleLength(14)
            elide: Text.ElideRight

            Behavior on x {
                NumberAnimation { duration: 400; easing.type: Easing.OutBounce }
            }
        }
    }
}
