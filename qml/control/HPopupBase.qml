import QtQuick 2.12
import QtQuick.Templates 2.12 as T
import QtQuick.Window 2.12
import "qrc:/theme"

// The ground of every popup of the window: a popup of Qt Quick's templates with what the controls' default style
// gives a popup (padding, implicit size, a white ground with a dark border), so that the popups the window makes
// at start import no Qt Quick controls (see HButtonBase).
//
// Every popup is modal: while one is open nothing behind it takes a click, and the whole window behind it, the
// navigation bar included, lies under one grey layer, drawn by this base for every popup alike (the default
// style's shadow colour at half its strength, the alpha rounded down as that style does). A menu keeps the
// modality (a press beside it closes it and reaches nothing) without the grey (dim: false).
//
// A popup takes the keyboard as it opens, as it takes the mouse: Escape reaches it (a popup hears Escape only while
// it has the focus, so one that may be dismissed closes on it), Tab and Shift+Tab move among its own controls, and
// no key reaches the page behind it (the space key would click the control that held the focus there).
//
// A question or dialog names its buttons for the keyboard, as a desktop's dialogs have them:
// - mDefaultButton opens with the focus and wears the default frame; Enter takes the button the focus is on, or
//   the default one while the focus is on none (in a text field Enter is the field's own: the field's accepted).
//   A question that destroys data has its Cancel as the default (mDestructiveButton names the button that
//   destroys, which then never is).
// - mCancelButton, where cancelling does more than closing: Escape clicks it. Such a popup leaves Escape out of its
//   closePolicy (the popup's own Escape and this one would take the key from each other, and neither would act).
// - mMustAnswer: a question the program cannot go on without (waking the mouse, keeping the device's settings):
//   Escape leaves it open. Any other popup with a button closes on Escape.
// When the popup closes, the focus goes back where it was before it opened.
T.Popup {
    id: popup

    property Item mDefaultButton: null
    property Item mCancelButton: null
    property Item mDestructiveButton: null
    property bool mMustAnswer: false
    // The window has drawn the grey layer since the popup opened (see the popup's opacity below).
    property bool mDimDrawn: false
    // The window is drawn by the CPU on this thread (Qt Quick's software renderer), frame by frame in its turns.
    readonly property bool mDrawnHere: !!contentItem && contentItem.GraphicsInfo.api === GraphicsInfo.Software
    // What had the keyboard's focus before the popup opened, and whether it showed it.
    property Item mFocusBefore: null
    property bool mFocusBeforeShown: false
    readonly property Item mFocused: contentItem ? contentItem.Window.activeFocusItem : null
    // The focus is on a button of the popup other than the default one: Enter takes that button.
    readonly property bool mFocusOnOtherButton: !!mFocused && mFocused !== mDefaultButton
                                                && mFocused.mTakesEnter === true && isInside(mFocused)

    // Whether item lies in the popup.
    function isInside(item) {
        for (var at = item; at; at = at.parent) {
            if (at === contentItem)
                return true
        }
        return false
    }

    function takeEnter() {
        var focused = mFocused
        if (focused && isInside(focused)) {
            // A text field keeps Enter for itself, as it does outside a popup.
            if (focused.accepted !== undefined && focused.acceptableInput !== undefined) {
                if (focused.acceptableInput) {
                    focused.accepted()
                    focused.editingFinished()
                }
                return
            }
            if (focused.mTakesEnter === true) {
                if (focused.enabled)
                    focused.mActivate()
                return
            }
        }
        if (mDefaultButton && mDefaultButton.enabled && mDefaultButton.visible)
            mDefaultButton.mActivate()
    }

    implicitWidth: Math.max(implicitBackgroundWidth + leftInset + rightInset,
                            contentWidth + leftPadding + rightPadding)
    implicitHeight: Math.max(implicitBackgroundHeight + topInset + bottomInset,
                             contentHeight + topPadding + bottomPadding)
    padding: 12
    modal: true
    focus: true
    // Drawn by the CPU, the frame the grey layer appears in draws the whole window again under it; the popup shows in
    // the frame after, which draws only its own rectangle, so that opening it costs two frames of half the work
    // instead of one long one. The popup takes clicks and keys from the start. With OpenGL the two are drawn at
    // once: the graphics chip draws them, and a renderer on a thread of its own would tell of its frames through
    // the event loop.
    opacity: mDimDrawn || !dim || !mDrawnHere ? 1 : 0

    onMDefaultButtonChanged: {
        if (mDefaultButton)
            mDefaultButton.mIsDefault = Qt.binding(function() { return !popup.mFocusOnOtherButton })
    }
    onAboutToShow: {
        mDimDrawn = false
        var window = contentItem ? contentItem.Window.window : null
        mFocusBefore = window ? window.activeFocusItem : null
        mFocusBeforeShown = !!mFocusBefore && mFocusBefore.mShowsFocus === true
    }
    onOpened: {
        if (mDefaultButton && mDefaultButton.visible && mDefaultButton.enabled)
            mDefaultButton.forceActiveFocus(Qt.TabFocusReason)
    }
    onClosed: {
        var before = mFocusBefore
        mFocusBefore = null
        if (before && before.visible && before.enabled) {
            before.forceActiveFocus(mFocusBeforeShown ? Qt.TabFocusReason : Qt.MouseFocusReason)
            // A plain item that clicks keeps how its focus came itself.
            if (before.mFocusByMouse !== undefined)
                before.mFocusByMouse = !mFocusBeforeShown
        }
    }

    Connections {
        target: popup.visible && popup.dim && popup.mDrawnHere && !popup.mDimDrawn ? popup.contentItem.Window.window
                                                                                   : null
        function onAfterRendering() { popup.mDimDrawn = true }
    }

    // The keys are the popup's while the keyboard is in it (of two popups open, the one on top).
    property Shortcut mEnterKey: Shortcut {
        sequences: ["Return", "Enter"]
        enabled: popup.opened && popup.activeFocus
        onActivated: popup.takeEnter()
    }
    property Shortcut mEscapeKey: Shortcut {
        sequence: "Escape"
        enabled: popup.opened && popup.activeFocus && !!popup.mCancelButton && popup.mCancelButton.visible
                 && popup.mCancelButton.enabled && !(popup.closePolicy & T.Popup.CloseOnEscape)
        onActivated: popup.mCancelButton.mActivate()
    }

    background: Rectangle {
        color: Theme.white
        border.color: Theme.popupBorder
    }

    T.Overlay.modal: Rectangle {
        objectName: "popupDimmer"
        color: Theme.overlay
    }
}
