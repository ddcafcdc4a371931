import QtQuick 2.12

// The pointer over the keys of a keyboard picture (the FKbKeyItem children of mKeys): the key under the pointer
// is tinted, deeper while pressed, the key being set (mCurrentKey) is framed, and a click on a key emits it. A
// picture has a hundred keys and the pointer is over one at a time, so it is followed once for the whole picture
// rather than by every key. It lies where mKeys lies, under the keys' own texts, which take no clicks.
Item {
    id: root

    property Item mKeys: null
    property int mCurrentKey: -1
    property color mColor: "#6195C2"
    // The key whose cut legend shows its whole text under the pointer: that legend's tip takes the pointer's hover
    // from the area here, so the key is known through its tip instead (the panel's legends set it).
    property Item mTipKey: null
    // The key under the pointer, or null.
    readonly property Item mUnder: mArea.containsMouse ? keyAt(mArea.mouseX, mArea.mouseY) : mTipKey

    signal clicked(int key)

    // The key at a point of this item, or null between keys.
    function keyAt(x, y) {
        if (!mKeys)
            return null
        var key = mKeys.childAt(x, y)
        return key && key.mKey !== undefined ? key : null
    }

    // The item of a key, or null. A binding that calls it follows the keys as they are made again.
    function keyItem(key) {
        var items = mKeys ? mKeys.children : []
        for (var i = 0; i < items.length; ++i) {
            if (items[i].mKey === key)
                return items[i]
        }
        return null
    }

    component KeyLook: Rectangle {
        property Item mKey: null
        visible: mKey !== null
        x: mKey ? mKey.x : 0
        y: mKey ? mKey.y : 0
        width: mKey ? mKey.width : 0
        height: mKey ? mKey.height : 0
        radius: g_resolution.getScaleLength(3)
        border.width: 2
        border.color: root.mColor
    }

    KeyLook {
        objectName: "currentFrame"
        mKey: root.keyItem(root.mCurrentKey)
        color: "transparent"
    }
    KeyLook {
        objectName: "pointerTint"
        mKey: root.mUnder
        color: Qt.rgba(root.mColor.r, root.mColor.g, root.mColor.b, mArea.pressed ? 0.45 : 0.25)
    }

    MouseArea {
        id: mArea
        anchors.fill: parent
        hoverEnabled: true
        // A press between keys is not the picture's: it goes to what lies under it.
        onPressed: mouse.accepted = root.keyAt(mouse.x, mouse.y) !== null
        onClicked: {
            var key = root.keyAt(mouse.x, mouse.y)
            if (key)
                root.clicked(key.mKey)
        }
    }
}
