import QtQuick 2.12
import "qrc:/common"
import "qrc:/lightEffect/previewModels.js" as PreviewModels
import "qrc:/theme"

// The key-press preview of the keyboard on the key page: while it is shown, a key pressed in the program's
// window lights in the picture, as long as the key still does what it does from the factory (the key model
// decides). Lies under the key buttons and takes no clicks itself.
HLightEffect {
    id: root

    property bool mHooked: false
    property color mColor: Theme.lightPreview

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

    // The keys held down now, by id: a light is made for each while it is held, not one for every key of the
    // layout (one binding follows every key's state).
    readonly property var mHeld: {
        var values = g_keyModel.keyValueList
        var keys = g_keyModel.keyList
        var held = []
        for (var i = 0; i < values.length && i < keys.length; ++i) {
            if (values[i] && values[i].isDown && keys[i])
                held.push(String(keys[i].key))
        }
        return held
    }

    // The light of a held key, on the key's place. It takes no clicks (the key buttons above it do).
    Repeater {
        objectName: "pressedKeys"
        model: root.mHeld

        Rectangle {
            readonly property string mId: modelData
            readonly property int mMargin: g_resolution.getScaleLength(2)
            objectName: "pressed" + mId
            x: (g_image.keyXMap[mId] || 0) + mMargin
            y: (g_image.keyYMap[mId] || 0) + mMargin
            width: Math.max(0, (g_image.keyWidthMap[mId] || 0) - 2 * mMargin)
            height: Math.max(0, (g_image.keyHeightMap[mId] || 0) - 2 * mMargin)
            radius: mMargin
            color: root.mColor
        }
    }
}
