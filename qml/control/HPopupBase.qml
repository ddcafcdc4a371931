import QtQuick 2.12
import QtQuick.Templates 2.12 as T

// The ground of the window's own popups (the busy indicator, the device picker, the question of a device that
// matches no profile, the mask behind dialogs): a popup of Qt Quick's templates with what the controls' default
// style gives a popup (padding, implicit size, a white ground with a dark border, the grey laid over the window
// behind a modal popup), so that they import no Qt Quick controls (see HButtonBase). The colours are
// the default style's own; the grey is its shadow colour at half its strength, the alpha rounded down as that
// style does.
T.Popup {
    implicitWidth: Math.max(implicitBackgroundWidth + leftInset + rightInset,
                            contentWidth + leftPadding + rightPadding)
    implicitHeight: Math.max(implicitBackgroundHeight + topInset + bottomInset,
                             contentHeight + topPadding + bottomPadding)
    padding: 12

    background: Rectangle {
        color: "#ffffff"
        border.color: "#353637"
    }

    T.Overlay.modal: Rectangle {
        color: "#7f28282a"
    }
}
