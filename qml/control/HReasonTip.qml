import QtQuick 2.12
import "keyboard.js" as Keyboard
import "qrc:/theme"

// Why a control is off, in a bubble while the pointer rests on it. Laid over the control as its sibling, since a
// disabled item takes no hover; takes no clicks and shows only while the control is off.
//
// Either its user lays it (position, size, mOff and mText), or it is given the control (mControl, as the control
// bases do with their mOffReason): it then lays itself over the control, in the nearest ancestor that does not lay
// out its children (a row would move the tip into a place of its own), and shows while the control is off and
// seen. It belongs to the control (its object parent), and goes with it.
MouseArea {
    id: root

    property string mText: ""
    property bool mOff: false
    property Item mControl: null
    // The ancestor, still being made, whose place the tip waits for.
    property Item mWaitingOn: null

    // Lays the tip over mControl and follows it (once the control's ancestors are laid in their places).
    function follow() {
        if (mWaitingOn) {
            mWaitingOn.parentChanged.disconnect(root, follow)
            mWaitingOn = null
        }
        var host = Keyboard.freeAncestor(mControl)
        if (!host) {
            mWaitingOn = Keyboard.topAncestor(mControl)
            mWaitingOn.parentChanged.connect(root, follow)
            return
        }
        parent = host
        x = Qt.binding(function() {
            var at = 0
            for (var item = root.mControl; item && item !== root.parent; item = item.parent)
                at += item.x
            return at
        })
        y = Qt.binding(function() {
            var at = 0
            for (var item = root.mControl; item && item !== root.parent; item = item.parent)
                at += item.y
            return at
        })
        width = Qt.binding(function() { return root.mControl ? root.mControl.width : 0 })
        height = Qt.binding(function() { return root.mControl ? root.mControl.height : 0 })
        mOff = Qt.binding(function() { return !!root.mControl && !root.mControl.enabled && root.mControl.visible })
        // The control's own reason, unless the tip was given one.
        if (mText === "")
            mText = Qt.binding(function() { return root.mControl ? root.mControl.mOffReason || "" : "" })
    }

    objectName: "reasonTip"
    acceptedButtons: Qt.NoButton
    hoverEnabled: mOff
    visible: mOff && mText !== ""
    Component.onCompleted: {
        if (mControl)
            follow()
    }

    Rectangle {
        visible: root.containsMouse
        z: 10
        y: root.height + g_resolution.getScaleLength(4)
        width: Math.min(g_resolution.getScaleLength(360), mReason.implicitWidth) + g_resolution.getScaleLength(16)
        height: mReason.height + g_resolution.getScaleLength(8)
        radius: g_resolution.getScaleLength(4)
        color: Theme.text
        Text {
            id: mReason
            objectName: "reason"
            x: g_resolution.getScaleLength(8)
            anchors.verticalCenter: parent.verticalCenter
            width: Math.min(g_resolution.getScaleLength(360), implicitWidth)
            wrapMode: Text.WordWrap
            text: root.mText
            color: Theme.white
            font.pixelSize: g_resolution.getScaleLength(12)
        }
    }
}
