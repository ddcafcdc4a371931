import QtQuick 2.12
import "qrc:/control"
import "pictures.js" as Pictures
import "qrc:/theme"

// Text button with a line under the text; colours follow hover and press.
HButtonBase {
    id: root

    property string hoverColor: Theme.accent
    property string pressedColor: Theme.accentHover
    property string commonColor: Theme.text
    property int textWidth: 0
    property int mFontSize: 14
    property int mUnderlineMargin: 2
    property int mUnderlineThick: 1
    property string mHorizontalAlignment: "center"
    property string mVerticalAlignment: "center"
    property string mText: ""
    // The text and its line run to the button's edges: the focus mark stands around them, not over them.
    readonly property real mFocusOutset: g_resolution.getScaleLength(4)

    readonly property string mCurrentColor: down ? pressedColor : (hovered ? hoverColor : commonColor)

    hoverEnabled: true
    text: mText
    // No room around the text: the style's horizontal and vertical paddings too.
    padding: 0
    horizontalPadding: 0
    verticalPadding: 0
    implicitWidth: textWidth > 0 ? g_resolution.getScaleLength(textWidth) : label.implicitWidth
    // The text with its line is as tall as its letters, the button at least 24 px (at scale 1) to hit.
    implicitHeight: Math.max(g_resolution.getScaleLength(24), mBlock.implicitHeight)
    background: Item {}
    contentItem: Item {
        Item {
            id: mBlock
            implicitHeight: label.implicitHeight + g_resolution.getScaleLength(root.mUnderlineMargin + root.mUnderlineThick)
            width: parent.width
            height: Math.min(parent.height, implicitHeight)
            anchors.verticalCenter: parent.verticalCenter

            Text {
                id: label
                anchors.fill: parent
                anchors.bottomMargin: g_resolution.getScaleLength(root.mUnderlineMargin + root.mUnderlineThick)
                text: root.mText
                color: root.mCurrentColor
                font.pixelSize: g_resolution.getScaleLength(Math.max(1, root.mFontSize))
                horizontalAlignment: Pictures.horizontal(root.mHorizontalAlignment)
                verticalAlignment: Pictures.vertical(root.mVerticalAlignment)
            }
            Rectangle {
                anchors.bottom: parent.bottom
                x: label.horizontalAlignment === Text.AlignLeft ? 0
                   : (label.horizontalAlignment === Text.AlignRight ? parent.width - width : (parent.width - width) / 2)
                width: Math.min(label.contentWidth, parent.width)
                height: Math.max(1, g_resolution.getScaleLength(root.mUnderlineThick))
                color: root.mCurrentColor
            }
        }
    }
}
