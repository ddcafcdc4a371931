.pragma library

// What the window's controls share about the keyboard (HButtonBase, HCheckBoxBase, HClickArea):
// - Space and Enter act on a control only while it shows the keyboard's focus (HFocusMark). A control a click of
//   the mouse focused shows none, and a key would act where nothing tells the user it will.
// - Enter clicks a button as Space does, as a desktop's buttons take both.

// Whether the keyboard's focus on a control of the templates came with the mouse, from the reason it came (or went)
// for: a click, or Tab and Shift+Tab. Any other reason leaves it as it was: the window going and coming back (the
// window gives its items the focus back for no particular reason), a popup, a script. A button clicked before the
// user switched windows shows no ring when the window comes back, nor does one reached by Tab lose it.
function focusByMouse(control, before) {
    var reason = control.focusReason
    if (reason === Qt.MouseFocusReason)
        return true
    if (reason === Qt.TabFocusReason || reason === Qt.BacktabFocusReason || reason === Qt.ShortcutFocusReason)
        return false
    return before
}

// Handles a key pressed on control; true when the control took it.
function pressed(control, event) {
    if (event.key === Qt.Key_Space && !control.mShowsFocus) {
        event.accepted = true
        return true
    }
    if ((event.key === Qt.Key_Return || event.key === Qt.Key_Enter) && control.mTakesEnter) {
        event.accepted = true
        if (control.mShowsFocus && control.enabled && !event.isAutoRepeat)
            control.mActivate()
        return true
    }
    return false
}

// Handles a key let go on control; true when the control took it.
function released(control, event) {
    if (event.key === Qt.Key_Space && !control.mShowsFocus) {
        event.accepted = true
        return true
    }
    return false
}

// Makes the control's focus mark (HFocusMark) once it is needed: when the keyboard's focus first comes, or the
// control becomes the default button of a question.
function needMark(control) {
    if (control.mFocusMark || !(control.activeFocus || control.mIsDefault))
        return
    var maker = Qt.createComponent("qrc:/control/HFocusMark.qml")
    control.mFocusMark = maker.createObject(control, { "mControl": control })
}

// The first ancestor of item that lays out none of its children by itself (rows, columns, grids and layouts
// have a spacing): an item laid there stays where it is put. Null while the item is still being made and its
// ancestors end, not yet laid in their place, in one that lays out its children.
function freeAncestor(item) {
    var host = item.parent
    while (host && host.spacing !== undefined) {
        if (!host.parent)
            return null
        host = host.parent
    }
    return host
}

// The highest ancestor of item (the item itself without one).
function topAncestor(item) {
    var top = item
    while (top.parent)
        top = top.parent
    return top
}
