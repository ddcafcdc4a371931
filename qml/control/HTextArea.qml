import QtQuick 2.12
import QtQuick.Templates 2.12 as T
import "qrc:/theme"

// The pages' text area, with the padding, the colours and the placeholder text (one line, cut short) the controls'
// default style gives one. Built on the templates alone (see HScrollBar). Tab and Shift+Tab move the focus on, as
// from any control: typed into the text they would keep the keyboard in the area for good.
T.TextArea {
    id: control

    Keys.onTabPressed: {
        event.accepted = true
        control.nextItemInFocusChain(true).forceActiveFocus(Qt.TabFocusReason)
    }
    Keys.onBacktabPressed: {
        event.accepted = true
        control.nextItemInFocusChain(false).forceActiveFocus(Qt.BacktabFocusReason)
    }

    implicitWidth: Math.max(contentWidth + leftPadding + rightPadding,
                            implicitBackgroundWidth + leftInset + rightInset,
                            placeholder.implicitWidth + leftPadding + rightPadding)
    implicitHeight: Math.max(contentHeight + topPadding + bottomPadding,
                             implicitBackgroundHeight + topInset + bottomInset,
                             placeholder.implicitHeight + topPadding + bottomPadding)

    // The program's interface font, as the controls' style gives it (the templates alone would take the
    // platform's).
    font.family: Qt.application.font.family
    padding: 6
    leftPadding: padding + 4

    color: enabled ? Theme.controlText : Theme.controlTextDisabled
    placeholderTextColor: Qt.rgba(color.r, color.g, color.b, color.a / 2)
    selectionColor: enabled ? Theme.controlHighlight : Theme.controlHighlightDisabled
    selectedTextColor: Theme.controlHighlightedText

    Text {
        id: placeholder
        x: control.leftPadding
        y: control.topPadding
        width: control.width - (control.leftPadding + control.rightPadding)
        height: control.height - (control.topPadding + control.bottomPadding)
        text: control.placeholderText
        font: control.font
        color: control.placeholderTextColor
        verticalAlignment: control.verticalAlignment
        visible: !control.length && !control.preeditText
                 && (!control.activeFocus || control.horizontalAlignment !== Qt.AlignHCenter)
        elide: Text.ElideRight
        renderType: control.renderType
    }
}
