import QtQuick 2.12
import "qrc:/common"
import "qrc:/lightEffect/previewModels.js" as PreviewModels
import "qrc:/theme"

// The key picture of the RGB keyboard on the key page: the picture's keycaps with their legends, each key that is
// lit tinted in its own colour and brightness from the per-key light model (a key whose light is off, or not read
// yet, stays as the picture draws it: painted black or white it hid its keycap and legend), and a key pressed in
// the program's window lit while it is held (key-press preview).
HLightEffect {
    id: root

    property bool mHooked: false
    property int mCurrentKey: -1
    // The light of each key by its number, from the per-key light model.
    readonly property var mLightByKey: {
        var byKey = {}
        var list = f_keyLightModel.keyLightList
        for (var i = 0; i < list.length; ++i) {
            if (list[i])
                byKey[list[i].key] = list[i]
        }
        return byKey
    }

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

    mModels: PreviewModels.quenbyRgb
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

    // The keys are made with the preview, which is made only for the model it serves, in slices while its page is
    // made (made when the page first showed, the hundred keys held that turn for more than a frame).
    Repeater {
        model: g_keyModel.keyValueList

        FKbKeyLightItem {
            readonly property var mItem: g_keyModel.keyList[index]
            readonly property string mId: mItem ? String(mItem.key) : ""
            readonly property var mLight: mItem ? root.mLightByKey[mItem.key] || null : null
            objectName: "pressed" + mId
            mKey: mItem ? mItem.key : -1
            x: g_image.keyXMap[mId] || 0
            y: g_image.keyYMap[mId] || 0
            width: g_image.keyWidthMap[mId] || 0
            height: g_image.keyHeightMap[mId] || 0
            isCenter: mKey === root.mCurrentKey
            // The key's light in percent (0: off or not read), and its colour.
            readonly property int mLevel: mLight && mLight.color !== "" && !/^0{6}$/.test(mLight.color)
                                          && f_keyLightModel.maxValue > 0
                                          ? Math.round(100 * mLight.brightness / f_keyLightModel.maxValue) : 0
            readonly property color mLitColor: mLevel > 0 ? "#" + mLight.color : Theme.accent
            mFlashes: false
            mIsDown: modelData ? modelData.isDown : false
            // A tint that leaves the keycap and its legend to be seen; strong while the key is held.
            mColor: mIsDown || mLevel > 0 ? mLitColor : "transparent"
            mBrightness: mIsDown ? 75 : 20 + Math.round(0.3 * mLevel)
        }
    }
}
