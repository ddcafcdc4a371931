import QtQuick 2.12
import "qrc:/theme"

// Selectable text button: white with a border, filled with the accent colour while selected.
KTxtBtn {
    property bool mIsSelected: false

    mIsSelect: mIsSelected
    height: g_resolution.getScaleLength(30)
    mRadius: 4
    mFontSize: 13
    mBgColor: Theme.white
    mBgColorHovered: Theme.accentFaint
    mBgColorSel: Theme.accent
    mColorHovered: Theme.accent
    mColorSel: Theme.white
}
