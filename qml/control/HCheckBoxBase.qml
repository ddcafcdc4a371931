import QtQuick 2.12
import QtQuick.Templates 2.12 as T
import "styleColours.js" as Colours

// The ground of the window's check boxes: a check box of Qt Quick's templates with the padding, the spacing, the
// implicit size and the label the controls' default style gives one, the label after the indicator each check
// box draws for itself. Built on the templates alone (see HScrollBar).
T.CheckBox {
    id: control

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

    contentItem: Text {
        leftPadding: control.indicator && !control.mirrored ? control.indicator.width + control.spacing : 0
        rightPadding: control.indicator && control.mirrored ? control.indicator.width + control.spacing : 0
        text: control.text
        font: control.font
        color: control.enabled ? Colours.windowText : Colours.windowTextDisabled
        elide: Text.ElideRight
        verticalAlignment: Text.AlignVCenter
    }
}
