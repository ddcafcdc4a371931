import QtQuick 2.12
import "qrc:/theme"

// The soft glows around the key lights of a keyboard preview's view: a ring outside each key. A view's glows are a
// layer of their own under its lights, made asynchronously once the view is: each is a rounded rectangle, which the
// software renderer sets up one by one, and a hundred lights with their hundred glows took one frame of over 16 ms
// at scale 1.5; made after, each half takes a frame of its own.
Loader {
    id: glows

    property color mColor: Theme.lightPreview
    property int mBrightness: 100
    // How far a glow reaches out of its key, as a share of its radius.
    property real mSpread: 0
    // The indexes in the key list of the keys that glow, or null for every key.
    property var mLit: null

    readonly property real mGlow: 20 * mSpread
    readonly property real mOpacity: mBrightness / 200

    anchors.fill: parent
    asynchronous: true
    sourceComponent: Item {
        Repeater {
            model: g_keyModel.keyList
            Rectangle {
                readonly property string mId: String(modelData ? modelData.key : -1)

                visible: glows.mGlow > 0 && glows.mBrightness > 0
                         && (glows.mLit === null || glows.mLit.indexOf(index) >= 0)
                x: (g_image.keyXMap[mId] || 0) - glows.mGlow
                y: (g_image.keyYMap[mId] || 0) - glows.mGlow
                width: (g_image.keyWidthMap[mId] || 0) + 2 * glows.mGlow
                height: (g_image.keyHeightMap[mId] || 0) + 2 * glows.mGlow
                radius: glows.mGlow * 2
                color: "transparent"
                border.width: glows.mGlow
                border.color: glows.mColor
                opacity: glows.mOpacity
            }
        }
    }
}
