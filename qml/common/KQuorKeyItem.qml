import QtQuick 2.12
import "qrc:/theme"

// One key of the mouse picture: its number and name; highlighted while chosen.
KTxtBtn {
    property int mKey: 0

    mFontSize: 12
    mColor: Theme.text
    mColorSel: Theme.white
    mColorHovered: Theme.accent
    mBgColor: Theme.white
    mBgColorSel: Theme.accent
    mRadius: 4
}
