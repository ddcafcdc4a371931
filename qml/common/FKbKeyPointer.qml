import QtQuick 2.12
import "qrc:/control"
import "qrc:/theme"

// The pointer over the keys of a keyboard picture (the FKbKeyItem children of mKeys): the key under the pointer
// is tinted, deeper while pressed, the key being set (mCurrentKey) is framed, and a click on a key emits it. A
// picture has a hundred keys and the pointer is over one at a time, so it is followed once for the whole picture
// rather than by every key. It lies where mKeys lies, under the keys' own texts, which take no clicks.
//
// By keyboard the picture is one stop of Tab, ringed while it has the focus: the arrow keys move a frame from key
// to key (to the nearest key that way), and Enter or Space clicks the key framed.
Item {
    id: root

    property Item mKeys: null
    property int mCurrentKey: -1
    property color mColor: Theme.accent
    // The key whose cut legend shows its whole text under the pointer: that legend's tip takes the pointer's hover
    // from the area here, so the key is known through its tip instead (the panel's legends set it).
    property Item mTipKey: null
    // The key under the pointer, or null.
    readonly property Item mUnder: mArea.containsMouse ? keyAt(mArea.mouseX, mArea.mouseY) : mTipKey

    // The key the keyboard frames (null: none yet; it starts at the key being set, else at the first key).
    property Item mFocusKey: null

    signal clicked(int key)

    // The nearest key from the framed one in a direction (dx, dy: one of them 0): the nearest along it, keys out of
    // its line weighing more.
    function keyToward(dx, dy) {
        var from = mFocusKey
        var items = mKeys ? mKeys.children : []
        var best = null
        var bestScore = 0
        for (var i = 0; i < items.length; ++i) {
            var key = items[i]
            if (key === from || key.mKey === undefined || key.width <= 0)
                continue
            var ax = (key.x + key.width / 2) - (from.x + from.width / 2)
            var ay = (key.y + key.height / 2) - (from.y + from.height / 2)
            var along = ax * dx + ay * dy
            if (along <= 1)
                continue
            var across = Math.abs(ax * dy) + Math.abs(ay * dx)
            var score = along + 3 * across
            if (!best || score < bestScore) {
                best = key
                bestScore = score
            }
        }
        return best
    }

    function firstKey() {
        var items = mKeys ? mKeys.children : []
        for (var i = 0; i < items.length; ++i) {
            if (items[i].mKey !== undefined && items[i].width > 0)
                return items[i]
        }
        return null
    }

    activeFocusOnTab: true
    onActiveFocusChanged: {
        if (activeFocus && !mFocusKey)
            mFocusKey = keyItem(mCurrentKey) || firstKey()
    }
    Keys.onPressed: {
        var directions = { [Qt.Key_Left]: [-1, 0], [Qt.Key_Right]: [1, 0], [Qt.Key_Up]: [0, -1], [Qt.Key_Down]: [0, 1] }
        var direction = directions[event.key]
        if (direction && mFocusKey) {
            event.accepted = true
            mFocusKey = keyToward(direction[0], direction[1]) || mFocusKey
        } else if ((event.key === Qt.Key_Return || event.key === Qt.Key_Enter || event.key === Qt.Key_Space)
                   && mFocusKey && !event.isAutoRepeat) {
            event.accepted = true
            root.clicked(mFocusKey.mKey)
        }
    }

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

    // The keyboard's frame, and its ring round the picture.
    KeyLook {
        objectName: "keyboardFrame"
        visible: root.activeFocus && mKey !== null
        mKey: root.mFocusKey
        color: Qt.rgba(root.mColor.r, root.mColor.g, root.mColor.b, 0.25)
        border.width: 3
        border.color: Theme.focusMark
    }
    HFocusMark {
        mShows: root.activeFocus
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
