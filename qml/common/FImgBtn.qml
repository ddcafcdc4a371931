import QtQuick 2.12
import "pictures.js" as Pictures

// Image button: one of four pictures from hover and the selected flag. A plain item that clicks like a button.
HClickArea {
    id: root

    property bool mIsSelected: false
    property string mImg: ""
    property string mImgHovered: ""
    property string mImgSel: ""
    property string mImgHoveredSel: ""

    // The picture keeps the 2 px side margins it had as a button's content.
    implicitWidth: picture.implicitWidth + 4
    implicitHeight: picture.implicitHeight

    HPicture {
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
}
