import QtQuick 2.12
import QtQuick.Templates 2.12 as T
import "keyboard.js" as Keyboard

// The ground of every button of the window: a button of Qt Quick's templates with the padding and the implicit
// size the controls' default style gives a button. Built on the templates alone, a button does not make the window
// import Qt Quick's controls (reading their style costs the start about 15 ms); the buttons that use it set their
// own content and background.
//
// It carries what every button does for the keyboard and when it cannot act: Tab and Shift+Tab reach it, a ring
// shows while the keyboard's focus is on it, Space and Enter click it only then (keyboard.js), the default button
// of a question wears a frame (mIsDefault, set by HPopupBase), and a button that cannot act looks faded and, with
// mOffReason, says why in a tip while the pointer rests on it.
T.Button {
    id: control

    // Why the button cannot act now (shown while it is off).
    property string mOffReason: ""
    // The default button of its question or dialog: Enter takes it while the focus is on no other button.
    property bool mIsDefault: false
    // The keyboard's focus is on the button: Tab or Shift+Tab brought it, or its question opened on it.
    readonly property bool mShowsFocus: activeFocus && !mFocusByMouse
    property bool mFocusByMouse: false
    readonly property bool mTakesEnter: true
    property Item mOffTip: null
    property Item mFocusMark: null

    function mActivate() {
        clicked()
    }

    // The tip saying why the control is off, made once there is a reason to give (HReasonTip lays it).
    function makeOffTip() {
        if (!mOffTip && mOffReason !== "")
            mOffTip = Qt.createComponent("qrc:/control/HReasonTip.qml").createObject(control, { "mControl": control })
    }

    implicitWidth: Math.max(implicitBackgroundWidth + leftInset + rightInset,
                            implicitContentWidth + leftPadding + rightPadding)
    implicitHeight: Math.max(implicitBackgroundHeight + topInset + bottomInset,
                             implicitContentHeight + topPadding + bottomPadding)
    padding: 6
    horizontalPadding: padding + 2
    focusPolicy: Qt.StrongFocus
    // A button that cannot act now looks so.
    opacity: enabled ? 1 : 0.45

    Keys.onPressed: Keyboard.pressed(control, event)
    Keys.onReleased: Keyboard.released(control, event)
    onMOffReasonChanged: makeOffTip()
    onMIsDefaultChanged: Keyboard.needMark(control)
    onActiveFocusChanged: Keyboard.needMark(control)
    onFocusReasonChanged: mFocusByMouse = Keyboard.focusByMouse(control, mFocusByMouse)
    Component.onCompleted: makeOffTip()
}
