import QtQuick 2.12
import QtQuick.Controls 2.12
import "qrc:/theme"

// Text input on its own ground with a border; the name is the hint shown while the field is empty.
TextField {
    id: root

    property string mBGColor: Theme.white
    property string mTextName: ""
    property string mTextColor: Theme.text
    property string mColor: Theme.textMuted
    property int mFontSize: 14
    property string mBorderColor: Theme.border

    placeholderText: mTextName
    placeholderTextColor: mColor
    color: mTextColor
    selectByMouse: true
    font.pixelSize: g_resolution.getScaleLength(Math.max(1, mFontSize))
    leftPadding: g_resolution.getScaleLength(10)
    background: Rectangle {
        color: root.mBGColor
        radius: g_resolution.getScaleLength(4)
        border.width: 1
        border.color: root.activeFocus ? Theme.accent : root.mBorderColor
    }
}
