import QtQuick 2.12
import QtQuick.Templates 2.12 as T
import "qrc:/theme"
import "keyboard.js" as Keyboard

// The ground of the window's check boxes: a check box of Qt Quick's templates with the padding, the spacing, the
// implicit size and the label the controls' default style gives one, the label after the indicator each check
// box draws for itself. Built on the templates alone (see HScrollBar). For the keyboard and when it cannot act it
// does what every control of the window does (HButtonBase); Enter is left to the question it stands in.
T.CheckBox {
    id: control

    property string mOffReason: ""
    readonly property bool mShowsFocus: activeFocus && !mFocusByMouse
    property bool mFocusByMouse: false
    readonly property bool mTakesEnter: false
    property Item mOffTip: null
    property Item mFocusMark: null

    // The tip saying why the control is off, made once there is a reason to give (HReasonTip lays it).
    function makeOffTip() {
        if (!mOffTip && mOffReason !== "")
            mOffTip = Qt.createComponent("qrc:/control/HReasonTip.qml").createObject(control, { "mControl": control })
    }

    implicitWidth: Math.max(implicitBackgroundWidth + leftInset + rightInset,
                            implicitContentWidth + leftPadding + rightPadding)
    implicitHeight: Math.max(implicitBackgroundHeight + topInset + bottomInset,
                             implicitContentHeight + topPadding + bottomPadding,
                             implicitIndicatorHeight + topPadding + bottomPadding)

    // The program's interface font, as the controls' style gives it (the templates alone would take the
    // platform's).
    font.family: Qt.application.font.family
    padding: 6
    spacing: 6
    focusPolicy: Qt.StrongFocus
    opacity: enabled ? 1 : 0.45

    Keys.onPressed: Keyboard.pressed(control, event)
    Keys.onReleased: Keyboard.released(control, event)
    onMOffReasonChanged: makeOffTip()
    onActiveFocusChanged: Keyboard.needMark(control)
    onFocusReasonChanged: mFocusByMouse = Keyboard.focusByMouse(control, mFocusByMouse)
    Component.onCompleted: makeOffTip()

    contentItem: Text {
        leftPadding: control.indicator && !control.mirrored ? control.indicator.width + control.spacing : 0
        rightPadding: control.indicator && control.mirrored ? control.indicator.width + control.spacing : 0
        text: control.text
        font: control.font
        color: control.enabled ? Theme.controlWindowText : Theme.controlWindowTextDisabled
        elide: Text.ElideRight
        verticalAlignment: Text.AlignVCenter
    }
}
