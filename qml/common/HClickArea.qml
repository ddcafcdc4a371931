import QtQuick 2.12
import QtQuick.Window 2.12
import "qrc:/control"
import "qrc:/control/keyboard.js" as Keyboard

// What a plain item needs to act as a button, without a control's cost: hover and press states, a click signal,
// the focus taken on a click (a text field being edited gives it up, as it does for a button) and, for the
// keyboard, what every control of the window does (HButtonBase): Tab reaches it, a ring shows while the keyboard's
// focus is on it, Space and Enter click it only then; off, it looks faded and, with mOffReason, says why in a tip.
// Whatever the item draws goes on top; the mouse area lies under it.
Item {
    id: root

    readonly property alias hovered: mouse.containsMouse
    readonly property alias down: mouse.pressed
    readonly property alias pressed: mouse.pressed
    property string mOffReason: ""
    property bool mIsDefault: false
    // The focus came with the click of the mouse: no ring then (see keyboard.js).
    property bool mFocusByMouse: false
    readonly property bool mShowsFocus: activeFocus && !mFocusByMouse
    readonly property bool mTakesEnter: true
    property Item mOffTip: null
    property Item mFocusMark: null
    // The item has a context menu: a right click, or the menu key (Shift+F10) with the keyboard's focus on it, asks
    // for it at a place in the item.
    property bool mContextMenu: false

    signal clicked()
    signal doubleClicked()
    signal contextMenuAt(real x, real y)

    function mActivate() {
        clicked()
    }

    // The tip saying why the control is off, made once there is a reason to give (HReasonTip lays it).
    function makeOffTip() {
        if (!mOffTip && mOffReason !== "")
            mOffTip = Qt.createComponent("qrc:/control/HReasonTip.qml").createObject(root, { "mControl": root })
    }

    activeFocusOnTab: true
    opacity: enabled ? 1 : 0.45
    onActiveFocusChanged: {
        // The focus went elsewhere in the window (not with the window itself, which gives it back as it was).
        if (!activeFocus && root.Window.active)
            mFocusByMouse = false
        Keyboard.needMark(root)
    }
    Keys.onPressed: {
        if (Keyboard.pressed(root, event))
            return
        // The click comes as Space is let go; its press is the item's too.
        if (event.key === Qt.Key_Space) {
            event.accepted = true
            return
        }
        if (mContextMenu && (event.key === Qt.Key_Menu
                             || (event.key === Qt.Key_F10 && (event.modifiers & Qt.ShiftModifier)))) {
            event.accepted = true
            root.contextMenuAt(width / 2, height / 2)
        }
    }
    Keys.onReleased: {
        if (Keyboard.released(root, event))
            return
        if (event.key === Qt.Key_Space && !event.isAutoRepeat) {
            event.accepted = true
            root.clicked()
        }
    }
    onMOffReasonChanged: makeOffTip()
    onMIsDefaultChanged: Keyboard.needMark(root)
    Component.onCompleted: makeOffTip()

    MouseArea {
        id: mouse
        anchors.fill: parent
        hoverEnabled: true
        acceptedButtons: root.mContextMenu ? Qt.LeftButton | Qt.RightButton : Qt.LeftButton
        onPressed: {
            root.mFocusByMouse = true
            root.forceActiveFocus(Qt.MouseFocusReason)
        }
        onClicked: {
            if (mouse.button === Qt.RightButton)
                root.contextMenuAt(mouse.x, mouse.y)
            else
                root.clicked()
        }
        onDoubleClicked: root.doubleClicked()
    }
}
