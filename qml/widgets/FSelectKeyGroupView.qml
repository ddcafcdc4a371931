import QtQuick 2.12
import QtQuick.Controls 2.12
import "qrc:/common"
import "qrc:/control"
import "qrc:/theme"

// The key combination of the key-setting dialog: the modifiers Ctrl, Shift, Alt and Win and one key, which the
// key field takes from the next key pressed once it was clicked. hCompositeKey is the modifier mask
// (1 Ctrl, 2 Shift, 4 Alt, 8 Win), hQtCode the key's Qt code and hKeyCode its scan code (0: no key).
//
// A clicked field takes every key, Escape and Tab included (both can be given to a key, and Escape is what a
// user most often wants to put on Caps Lock), before the window's shortcuts see it. It lets go once the key
// taken is released, so that Escape then closes the dialog again; until clicked, the keyboard is the
// dialog's. By keyboard the field is a stop of Tab like any control, and Enter or Space arms it as a click does:
// reaching it by Tab takes no key (the next Tab would otherwise be taken as the key).
Item {
    id: root

    property int hCompositeKey: (mCtrl.checked ? 1 : 0) | (mShift.checked ? 2 : 0) | (mAlt.checked ? 4 : 0)
                                | (mWin.checked ? 8 : 0)
    property int hQtCode: 0
    property int hKeyCode: 0
    property string mKeyText: ""
    // The native code of the key taken: its release may come as another Qt key (Shift let go first: "1", not "!").
    property int mPressedNative: 0

    // Takes a pressed key: its Qt code and the native scan code the window reported.
    function getCode(qtKey, nativeScanCode) {
        hQtCode = qtKey
        hKeyCode = g_keyModel.scanCodeOfNative(nativeScanCode)
        mKeyText = g_keyModel.getKeyStr(qtKey)
    }

    // The modifiers held with a key pressed into the field are ticked: the key Shift+1 gives is "!", which
    // the keyboard only types with Shift. A modifier pressed alone is the key itself and ticks nothing.
    function takeModifiers(qtKey, modifiers) {
        if (qtKey === Qt.Key_Control || qtKey === Qt.Key_Shift || qtKey === Qt.Key_Alt || qtKey === Qt.Key_Meta
                || qtKey === Qt.Key_Super_L || qtKey === Qt.Key_Super_R || qtKey === Qt.Key_AltGr)
            return
        if (modifiers & Qt.ControlModifier)
            mCtrl.mChecked = true
        if (modifiers & Qt.ShiftModifier)
            mShift.mChecked = true
        if (modifiers & Qt.AltModifier)
            mAlt.mChecked = true
        if (modifiers & Qt.MetaModifier)
            mWin.mChecked = true
    }

    function resetKeys() {
        mKeyField.mArmed = false
        mKeyField.focus = false
        mCtrl.mChecked = false
        mShift.mChecked = false
        mAlt.mChecked = false
        mWin.mChecked = false
        hQtCode = 0
        hKeyCode = 0
        mKeyText = ""
    }

    Row {
        id: mModifiers
        anchors.top: parent.top
        anchors.topMargin: g_resolution.getScaleLength(20)
        anchors.horizontalCenter: parent.horizontalCenter
        spacing: g_resolution.getScaleLength(16)

        FCheckBoxKeySet { id: mCtrl; objectName: "ctrl"; text: qsTr("Ctrl") }
        FCheckBoxKeySet { id: mShift; objectName: "shift"; text: qsTr("Shift") }
        FCheckBoxKeySet { id: mAlt; objectName: "alt"; text: qsTr("Alt") }
        FCheckBoxKeySet { id: mWin; objectName: "win"; text: qsTr("Win") }
    }

    Text {
        id: mPlus
        anchors.top: mModifiers.bottom
        anchors.topMargin: g_resolution.getScaleLength(16)
        anchors.horizontalCenter: parent.horizontalCenter
        text: "+"
        color: Theme.text
        font.pixelSize: g_resolution.getScaleLength(18)
    }

    Rectangle {
        id: mKeyField
        objectName: "keyField"
        anchors.top: mPlus.bottom
        anchors.topMargin: g_resolution.getScaleLength(10)
        anchors.horizontalCenter: parent.horizontalCenter
        width: g_resolution.getScaleLength(220)
        height: g_resolution.getScaleLength(36)
        radius: g_resolution.getScaleLength(4)
        color: Theme.white
        border.width: mArmed ? 2 : 1
        border.color: mArmed ? Theme.accent : Theme.border

        // The field waits for a key (clicked, or Enter or Space with the keyboard's focus on it).
        property bool mArmed: false
        function arm() {
            mArmed = true
            forceActiveFocus(Qt.MouseFocusReason)
        }

        activeFocusOnTab: true
        onActiveFocusChanged: {
            if (!activeFocus)
                mArmed = false
        }
        // The window's shortcuts (the dialog's Escape among them) come before a key press: the field claims
        // them while it waits for a key; Enter, which arms it, is its own too.
        Keys.onShortcutOverride: event.accepted = mArmed || event.key === Qt.Key_Return || event.key === Qt.Key_Enter
        Keys.onPressed: {
            if (!mArmed) {
                if ((event.key === Qt.Key_Return || event.key === Qt.Key_Enter || event.key === Qt.Key_Space)
                        && !event.isAutoRepeat) {
                    event.accepted = true
                    mArmed = true
                }
                return
            }
            root.getCode(event.key, event.nativeScanCode)
            root.takeModifiers(event.key, event.modifiers)
            root.mPressedNative = event.nativeScanCode
            event.accepted = true
        }
        Keys.onReleased: {
            if (!mArmed)
                return
            event.accepted = true
            if (!event.isAutoRepeat && (event.key === root.hQtCode
                                        || (event.nativeScanCode !== 0 && event.nativeScanCode === root.mPressedNative))) {
                mArmed = false
                mKeyField.focus = false
            }
        }

        Text {
            objectName: "keyFieldText"
            anchors.centerIn: parent
            text: root.mKeyText !== "" ? root.mKeyText
                                       : (mKeyField.mArmed ? qsTr("Press a key")
                                                                : qsTr("Click here, then press a key"))
            color: root.mKeyText !== "" ? Theme.text : Theme.textPlaceholder
            font.pixelSize: g_resolution.getScaleLength(14)
        }
        MouseArea {
            anchors.fill: parent
            onClicked: mKeyField.arm()
        }
        HFocusMark {
            mShows: mKeyField.activeFocus && !mKeyField.mArmed
        }
    }
}
