import QtQuick 2.12
import "qrc:/common"

// Title bar: minimise and close on the right with the battery gauge before them; the window lays the device card
// in it and the user label over its left part, and says how much room the card takes at the right (mCardRoom),
// which the gauge keeps clear of.
Rectangle {
    id: mLabelRoutine

    property int mCardRoom: 0

    signal mMinBtnClick()
    signal mCloseBtnClick()

    color: "transparent"
    height: g_resolution.getScaleLength(40)

    // Where the right part of the bar (the battery gauge, the card, the window's buttons) begins.
    readonly property real mRightPartX: mBattery.x

    FBattery_new {
        id: mBattery
        objectName: "battery"
        anchors.right: parent.right
        anchors.rightMargin: Math.max(mButtons.width + g_resolution.getScaleLength(12), mLabelRoutine.mCardRoom)
                             + g_resolution.getScaleLength(16)
        anchors.verticalCenter: parent.verticalCenter
    }

    Row {
        id: mButtons
        anchors.right: parent.right
        anchors.rightMargin: g_resolution.getScaleLength(12)
        anchors.verticalCenter: parent.verticalCenter
        spacing: g_resolution.getScaleLength(8)

        Repeater {
            model: [{ "name": "minimize", "close": false, "normal": "qrc:/common/newUI/btn_minimize_normal.png",
                      "hover": "qrc:/common/newUI/btn_minimize_hover.png",
                      "press": "qrc:/common/newUI/btn_minimize_press.png" },
                    { "name": "close", "close": true, "normal": "qrc:/common/newUI/btn_close_normal.png",
                      "hover": "qrc:/common/newUI/btn_close_hover.png",
                      "press": "qrc:/common/newUI/btn_close_press.png" }]
            delegate: FImgBtn {
                objectName: modelData.name
                width: g_resolution.getScaleLength(24)
                height: width
                mIsSelected: down
                mImg: modelData.normal
                mImgHovered: modelData.hover
                mImgSel: modelData.press
                onClicked: modelData.close ? mLabelRoutine.mCloseBtnClick() : mLabelRoutine.mMinBtnClick()
            }
        }
    }
}
