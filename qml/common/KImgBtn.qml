import QtQuick 2.12
import "qrc:/control"
import "pictures.js" as Pictures

// Image button of a fixed picture size: one of four pictures from hover and the selected flag. However small the
// picture, the button takes clicks over at least 24 px (at scale 1) around it.
HButtonBase {
    id: root

    property bool mIsSelected: false
    property string mImg: ""
    property string mImgHovered: ""
    property string mImgSel: ""
    property string mImgHoveredSel: ""
    property int mImgWidth: 24
    property int mImgHeight: 24

    implicitWidth: g_resolution.getScaleLength(Math.max(24, mImgWidth))
    implicitHeight: g_resolution.getScaleLength(Math.max(24, mImgHeight))
    hoverEnabled: true
    padding: 0
    background: Item {}
    contentItem: HPicture {
        // Let go at once when the picture changes: a picture left in the cache keeps a timer
        // waking the idle window until it expires.
        cache: false
        // The picture at its own size, in the middle of a larger button.
        sourceSize.width: g_resolution.getScaleLength(root.mImgWidth)
        sourceSize.height: g_resolution.getScaleLength(root.mImgHeight)
        fillMode: Image.Pad
        source: Pictures.choose(root.mIsSelected, root.hovered, root.mImg, root.mImgHovered, root.mImgSel,
                                root.mImgHoveredSel)
    }
}
