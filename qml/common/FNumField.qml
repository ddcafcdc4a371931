import QtQuick 2.12
import "qrc:/theme"

// Number field of the OLED page, in the page's accent colour.
HNumField {
    property string mColor: Theme.accent

    mAccentColor: mColor
    mFieldWidth: 48
    mFieldHeight: 24
    mBtnWidth: 24
    mBtnHeight: 24
}
