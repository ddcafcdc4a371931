import QtQuick 2.12
import "pictures.js" as Pictures

// Image button: one of four pictures from hover and the selected flag. A plain item with a mouse area.
Item {
    id: root

    property bool mIsSelected: false
    property string mImg: ""
    property string mImgHovered: ""
    property string mImgSel: ""
    property string mImgHoveredSel: ""
    readonly property alias hovered: mouse.containsMouse
    readonly property alias down: mouse.pressed
    readonly property alias pressed: mouse.pressed

    signal clicked()

    // The picture keeps the 2 px side margins it had as a button's content.
    implicitWidth: picture.implicitWidth + 4
    implicitHeight: picture.implicitHeight

    Image {
        id: picture
        // Let go at once when the picture changes: a picture left in the cache keeps a timer
        // waking the idle window until it expires.
        cache: false
        anchors.fill: parent
        anchors.leftMargin: 2
        anchors.rightMargin: 2
        source: Pictures.choose(root.mIsSelected, root.hovered, root.mImg, root.mImgHovered, root.mImgSel,
                                root.mImgHoveredSel)
        fillMode: Image.PreserveAspectFit
    }
    // Like a button: a click takes the focus (a text field being edited gives it up), and with the focus the
    // space key clicks.
    activeFocusOnTab: true
    Keys.onReleased: {
        if (event.key === Qt.Key_Space && !event.isAutoRepeat) {
            event.accepted = true
            root.clicked()
        }
    }

    MouseArea {
        id: mouse
        anchors.fill: parent
        hoverEnabled: true
        onPressed: root.forceActiveFocus(Qt.MouseFocusReason)
        onClicked: root.clicked()
    }
}
