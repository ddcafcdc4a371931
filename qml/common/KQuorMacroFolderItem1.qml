import QtQuick 2.12
import "qrc:/theme"

// Earlier entry of a macro folder menu: a left-aligned line that fills with the accent colour on hover.
KTxtBtn {
    width: parent ? parent.width : implicitWidth
    height: g_resolution.getScaleLength(28)
    mFontSize: 12
    mColor: Theme.text
    mColorHovered: Theme.white
    mBgColor: Theme.panelBackground
    mBgColorHovered: Theme.accent
    mHorizontalAlignment: Text.AlignLeft
    leftPadding: g_resolution.getScaleLength(10)
}
