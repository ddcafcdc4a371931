import QtQuick 2.12
import "qrc:/common"
import "qrc:/theme"

// HButton's push button (a text over a ground that follows normal, hover and press, with an optional border,
// underline and bold) on a click area instead of Qt Quick's templates, for what the window shows at start, which
// then reads no templates: the panel of a missing device. It keeps a button's padding (8 at the sides, 6 above and
// below), and contentItem is its label, as a button's is.
HClickArea {
    id: root

    property int mTextWidth: 100
    property int mTextHeight: 32
    property string mHoverColor: Theme.accent
    property string mPressedColor: Theme.accentHover
    property string mNormal: Theme.text
    property string mColor: mNormal
    property string mTextName: ""
    property string mTextColor: Theme.white
    property string mBorderColor: "transparent"
    property int mFontsize: 14
    property bool mUnderline: false
    property bool mFontBold: false
    property int mRadius: 4

    readonly property int leftPadding: 8
    readonly property int rightPadding: 8
    readonly property int topPadding: 6
    readonly property int bottomPadding: 6
    readonly property alias contentItem: label

    implicitWidth: g_resolution.getScaleLength(mTextWidth)
    implicitHeight: g_resolution.getScaleLength(mTextHeight)

    Accessible.role: Accessible.Button
    Accessible.name: mTextName
    Accessible.onPressAction: clicked()

    Rectangle {
        anchors.fill: parent
        radius: root.mRadius
        border.width: root.mBorderColor === "transparent" ? 0 : 1
        border.color: root.mBorderColor
        color: root.down ? root.mPressedColor : (root.hovered ? root.mHoverColor : root.mColor)
    }
    Text {
        id: label
        x: root.leftPadding
        y: root.topPadding
        width: root.width - root.leftPadding - root.rightPadding
        height: root.height - root.topPadding - root.bottomPadding
        text: root.mTextName
        color: root.mTextColor
        font.pixelSize: g_resolution.getScaleLength(Math.max(1, root.mFontsize))
        font.underline: root.mUnderline
        font.bold: root.mFontBold
        horizontalAlignment: Text.AlignHCenter
        verticalAlignment: Text.AlignVCenter
        elide: Text.ElideRight
    }
}
