import QtQuick 2.12

// What a plain item needs to act as a button, without a control's cost: hover and press states, a click signal,
// the focus taken on a click (a text field being edited gives it up, as it does for a button) and, with the
// focus, the space key as a click. Whatever the item draws goes on top; the mouse area lies under it.
Item {
    id: root

    readonly property alias hovered: mouse.containsMouse
    readonly property alias down: mouse.pressed
    readonly property alias pressed: mouse.pressed

    signal clicked()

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
