import QtQuick 2.12
import QtQuick.Templates 2.12 as T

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
// it has the focus, so one that may be dismissed closes on it), Tab moves among its own controls, and no key reaches
// the page behind it (the space key would click the control that held the focus there).
T.Popup {
    implicitWidth: Math.max(implicitBackgroundWidth + leftInset + rightInset,
                            contentWidth + leftPadding + rightPadding)
    implicitHeight: Math.max(implicitBackgroundHeight + topInset + bottomInset,
                             contentHeight + topPadding + bottomPadding)
    padding: 12
    modal: true
    focus: true

    background: Rectangle {
        color: "#ffffff"
        border.color: "#353637"
    }

    T.Overlay.modal: Rectangle {
        objectName: "popupDimmer"
        color: "#7f28282a"
    }
}
