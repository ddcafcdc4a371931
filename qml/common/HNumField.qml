import QtQuick 2.12
import "qrc:/control"
import "qrc:/theme"

// A number with reduce and add buttons either side and an input between them. The field only reports: the
// buttons emit reduceBtnClicked and addBtnClicked, a typed number goes out through inputValue as typed, and the
// user applies its own bounds and sets mValue back. stepValue is what the user's buttons step by.
Item {
    id: root

    property bool mIsSelected: false
    property int mFieldWidth: 64
    property int mFieldHeight: 26
    property int mImageWidth: 12
    property int mImageHeight: 12
    property int mCpiBtnLabelWidth: 0
    property int mCpiBtnLabelHeight: 0
    property int mBtnWidth: 24
    property int mBtnHeight: 26
    property int mIndex: 0
    property int mValue: 0
    property int stepValue: 1
    property string mAccentColor: Theme.accent
    // Why the field cannot take a number now (shown in a tip while it is off).
    property string mOffReason: ""

    readonly property int mSpacing: g_resolution.getScaleLength(4)

    signal addBtnClicked()
    signal reduceBtnClicked()
    signal inputValue(var value)

    implicitWidth: 2 * g_resolution.getScaleLength(mBtnWidth) + field.width + 2 * mSpacing
    implicitHeight: Math.max(g_resolution.getScaleLength(mBtnHeight), field.height)

    onMValueChanged: field.text = String(mValue)

    // A typed number goes out once per edit; leaving an untouched field sends nothing, and a field left without a
    // number shows the value in effect again.
    function submit() {
        if (field.text === "" || field.text === "-") {
            field.text = String(mValue)
            return
        }
        if (field.text === String(mValue))
            return
        inputValue(parseInt(field.text, 10))
    }

    Repeater {
        model: [false, true]
        delegate: HButtonBase {
            x: modelData ? field.x + field.width + root.mSpacing : 0
            anchors.verticalCenter: parent.verticalCenter
            width: g_resolution.getScaleLength(root.mBtnWidth)
            height: g_resolution.getScaleLength(root.mBtnHeight)
            hoverEnabled: true
            padding: 0
            contentItem: Text {
                text: modelData ? "+" : "\u2212"
                color: parent.hovered || root.mIsSelected ? root.mAccentColor : Theme.text
                font.pixelSize: g_resolution.getScaleLength(Math.max(1, root.mImageHeight + 4))
                horizontalAlignment: Text.AlignHCenter
                verticalAlignment: Text.AlignVCenter
            }
            background: Rectangle {
                radius: g_resolution.getScaleLength(3)
                color: parent.down ? Theme.accentPale : Theme.white
                border.width: 1
                border.color: Theme.border
            }
            onClicked: modelData ? root.addBtnClicked() : root.reduceBtnClicked()
        }
    }

    HReasonTip {
        mControl: root
    }

    HTextFieldBase {
        id: field
        x: g_resolution.getScaleLength(root.mBtnWidth) + root.mSpacing
        anchors.verticalCenter: parent.verticalCenter
        width: g_resolution.getScaleLength(root.mFieldWidth)
        height: g_resolution.getScaleLength(root.mFieldHeight)
        padding: 0
        text: String(root.mValue)
        horizontalAlignment: TextInput.AlignHCenter
        verticalAlignment: TextInput.AlignVCenter
        selectByMouse: true
        // Off (the field or what holds it), it looks off as its buttons do.
        color: enabled ? Theme.text : Theme.controlTextDisabled
        font.pixelSize: g_resolution.getScaleLength(13)
        validator: RegExpValidator { regExp: /-?[0-9]{0,9}/ }
        background: Rectangle {
            radius: g_resolution.getScaleLength(3)
            color: field.enabled ? Theme.controlBase : Theme.controlBaseDisabled
            border.width: 1
            border.color: field.activeFocus || root.mIsSelected ? root.mAccentColor : Theme.border
        }
        onAccepted: root.submit()
        onEditingFinished: root.submit()
    }
}
