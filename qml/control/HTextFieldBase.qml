import QtQuick 2.12
import QtQuick.Templates 2.12 as T
import "qrc:/theme"

// The ground of the pages' one-line text fields: a framed white field whose frame takes the highlight colour while it has the
// focus, the text centred in its height. The padding keeps the text off the frame at its sides; above and below,
// the text is centred in the whole field, so a field made low for a small interface scale (a macro delay, a
// colour's value at 0.75) still shows its text whole rather than cut by the padding. Built on the templates alone (see HScrollBar). Its pages give it no
// placeholder text, so it draws none.
T.TextField {
    id: control

    implicitWidth: implicitBackgroundWidth + leftInset + rightInset || contentWidth + leftPadding + rightPadding
    implicitHeight: Math.max(implicitBackgroundHeight + topInset + bottomInset, contentHeight + 2 * padding)

    // The program's interface font, as the controls' style gives it (the templates alone would take the
    // platform's).
    font.family: Qt.application.font.family
    padding: 6
    leftPadding: padding + 4
    topPadding: 0
    bottomPadding: 0

    color: enabled ? Theme.controlText : Theme.controlTextDisabled
    selectionColor: enabled ? Theme.controlHighlight : Theme.controlHighlightDisabled
    selectedTextColor: Theme.controlHighlightedText
    verticalAlignment: TextInput.AlignVCenter

    background: Rectangle {
        implicitWidth: 200
        implicitHeight: 40
        border.width: control.activeFocus ? 2 : 1
        color: control.enabled ? Theme.controlBase : Theme.controlBaseDisabled
        border.color: control.activeFocus ? control.selectionColor : Theme.controlMid
    }
}
