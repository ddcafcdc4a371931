import QtQuick 2.12
import "qrc:/common"
import "qrc:/lightEffect/previewModels.js" as PreviewModels

// The key-press preview of the keyboard on the key page: while it is shown, a key pressed in the program's
// window lights in the picture, as long as the key still does what it does from the factory (the key model
// decides). Lies under the key buttons and takes no clicks itself.
HLightEffect {
    id: root

    property bool mHooked: false
    property color mColor: "#43DEF1"

    signal clickBtn(int key)

    function updateHook() {
        var want = visible && g_deviceCtl.online
        if (want === mHooked)
            return
        mHooked = want
        if (want)
            g_keyModel.installHook()
        else
            g_keyModel.unInstallHook()
    }

    mModels: PreviewModels.quenby8a
    width: g_image.keyImgWidth
    height: g_image.keyImgHeight

    onVisibleChanged: updateHook()
    Component.onCompleted: updateHook()
    Component.onDestruction: {
        if (mHooked)
            g_keyModel.unInstallHook()
    }

    Connections {
        target: g_deviceCtl
        function onOnlineChanged() { root.updateHook() }
    }

    // One light per key, on the key's place: lit while the key is held down. The lights take no clicks (the key
    // buttons above them do), so each is a plain rectangle.
    Repeater {
        objectName: "pressedKeys"
        model: g_keyModel.keyValueList

        Rectangle {
            readonly property var mItem: g_keyModel.keyList[index]
            readonly property string mId: mItem ? String(mItem.key) : ""
            readonly property int mKey: mItem ? mItem.key : -1
            readonly property int mBrightness: modelData && modelData.isDown ? 100 : 0
            readonly property int mMargin: g_resolution.getScaleLength(2)
            objectName: "pressed" + mId
            x: (g_image.keyXMap[mId] || 0) + mMargin
            y: (g_image.keyYMap[mId] || 0) + mMargin
            width: Math.max(0, (g_image.keyWidthMap[mId] || 0) - 2 * mMargin)
            height: Math.max(0, (g_image.keyHeightMap[mId] || 0) - 2 * mMargin)
            radius: mMargin
            color: root.mColor
            opacity: mBrightness / 100
        }
    }
}
