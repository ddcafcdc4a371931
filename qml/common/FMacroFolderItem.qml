import QtQuick 2.12
import "qrc:/theme"

// One entry of a macro folder menu.
KTxtBtn {
    width: parent ? parent.width : implicitWidth
    height: g_resolution.getScaleLength(30)
    mFontSize: 13
    mColor: Theme.text
    mColorHovered: Theme.white
    mBgColor: Theme.white
    mBgColorHovered: Theme.accent
    mHorizontalAlignment: Text.AlignLeft
    leftPadding: g_resolution.getScaleLength(12)
}
