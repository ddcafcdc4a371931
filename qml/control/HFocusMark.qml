import QtQuick 2.12
import "qrc:/theme"

// What the keyboard acts on, drawn on a control: a ring along the inside of its edge while the keyboard's focus is
// on it (Space and Enter act on it then), and a thin frame on the default button of a question while the focus is
// on no other button (Enter takes it). The ring is blue with a white line inside it, so that it shows on the
// white pages, on the dark navigation bar and on the blue buttons alike. Laid over the control (its parent);
// takes no input. The control bases make it the first time it is needed (keyboard.js), as most controls are never
// reached by the keyboard: it then follows mControl. A control whose content runs to its edges (a text button with
// no padding) sets mFocusOutset, and the mark stands that far outside it instead of over its text.
Rectangle {
    id: root

    property Item mControl: null
    // The keyboard's focus is on the control.
    property bool mShows: !!mControl && mControl.mShowsFocus
    // The control is the default button of its question, and the focus is on no other button.
    property bool mDefault: !!mControl && mControl.mIsDefault === true && !mControl.activeFocus
    property real mRadius: g_resolution.getScaleLength(3)
    readonly property int mRing: Math.max(2, g_resolution.getScaleLength(2))

    objectName: "focusMark"
    anchors.fill: parent
    anchors.margins: mControl && mControl.mFocusOutset !== undefined ? -mControl.mFocusOutset : 0
    z: 100
    visible: mShows || mDefault
    radius: mRadius
    color: "transparent"
    border.width: mShows ? mRing : 1
    border.color: mShows ? Theme.focusMark : Theme.text

    Rectangle {
        visible: root.mShows
        anchors.fill: parent
        anchors.margins: root.mRing
        radius: Math.max(0, root.mRadius - root.mRing)
        color: "transparent"
        border.width: 1
        border.color: Theme.white
    }
}
