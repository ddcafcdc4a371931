import QtQuick 2.12
import QtQuick.Templates 2.12 as T
import "qrc:/theme"

// Rounded text field. The text is centred in the field's whole height (the padding keeps it off the sides only),
// so a field made low for a small interface scale shows its text whole rather than cut by the padding.
// Built on the templates alone, with the looks the controls' style gave it (see HScrollBar): the personal centre
// uses it, and a walk through the keyboard's pages then reads none of the style's library, plugin and documents.
T.TextField {
    id: root

    property int mRadius: 4

    implicitWidth: implicitBackgroundWidth + leftInset + rightInset
                   || Math.max(contentWidth, placeholder.implicitWidth) + leftPadding + rightPadding
    implicitHeight: Math.max(implicitBackgroundHeight + topInset + bottomInset, contentHeight + 2 * padding)

    // The program's interface font, as the controls' style gives it (the templates alone would take the
    // platform's).
    font.family: Qt.application.font.family
    font.pixelSize: g_resolution.getScaleLength(13)
    padding: 6
    leftPadding: padding + 4
    topPadding: 0
    bottomPadding: 0

    verticalAlignment: TextInput.AlignVCenter
    selectByMouse: true
    color: Theme.text
    selectionColor: Theme.controlHighlight
    selectedTextColor: Theme.controlHighlightedText
    // Half the text's colour, as the style gives it (its alpha of 127).
    placeholderTextColor: Qt.rgba(color.r, color.g, color.b, 127 / 255)

    Text {
        id: placeholder
        x: root.leftPadding
        y: root.topPadding
        width: root.width - (root.leftPadding + root.rightPadding)
        height: root.height - (root.topPadding + root.bottomPadding)

        text: root.placeholderText
        font: root.font
        color: root.placeholderTextColor
        horizontalAlignment: root.horizontalAlignment
        verticalAlignment: root.verticalAlignment
        visible: !root.length && !root.preeditText && (!root.activeFocus || root.horizontalAlignment !== Qt.AlignHCenter)
        elide: Text.ElideRight
        renderType: root.renderType
    }

    background: Rectangle {
        radius: g_resolution.getScaleLength(root.mRadius)
        color: Theme.white
        border.width: 1
        border.color: root.activeFocus ? Theme.accent : Theme.border
    }
}
