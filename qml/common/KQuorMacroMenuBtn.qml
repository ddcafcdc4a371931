import QtQuick 2.12
import "qrc:/theme"

// One entry of the macro event menu.
KTxtImgBtn {
    height: g_resolution.getScaleLength(30)
    mFontSize: 13
    mColor: Theme.text
    mColorHovered: Theme.accent
    leftPadding: g_resolution.getScaleLength(10)
}
