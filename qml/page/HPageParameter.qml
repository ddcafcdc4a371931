import QtQuick 2.12
import QtQuick.Controls 2.12
import "qrc:/common"
import "qrc:/control"
import "qrc:/panel"
import "qrc:/theme"

// Parameter page: the system's pointer speed and wheel scrolling, the mouse's report rate and sensor lift
// height, and the device picture whose buttons open the key-setting dialog. mDialogVisable tells the window
// that the dialog is open.
Item {
    id: root

    property string mConfigPath: ""
    readonly property var mReports: ["125HZ", "250HZ", "500HZ", "1000HZ"]

    signal mDialogVisable(bool state)

    function closeDialog() {
        if (mSettingDialog.visible)
            mSettingDialog.close()
    }

    // The lines per notch the system takes (a value outside is held to the nearest bound), written at once.
    function writeScrollLine(value) {
        var lines = Math.max(1, Math.min(100, value))
        g_sysparameter.setWheelScrollLine(lines)
        // Back to following the system (an entry or a refused count leaves the field at what it holds).
        mLineField.mValue = Qt.binding(function() { return root.shownScrollLines() })
    }
    function shownScrollLines() {
        return g_sysparameter.WheelScrollLine > 0 ? g_sysparameter.WheelScrollLine : 3
    }

    // The desktop's settings are read again each time the page is shown: they may have changed outside.
    onVisibleChanged: {
        if (visible)
            g_sysparameter.refresh()
        else
            closeDialog()
    }

    // The dial follows the system's speed when it changes elsewhere.
    readonly property int mMouseSpeed: g_sysparameter.MouseSpeed
    onMMouseSpeedChanged: mGauge.updateCurrentAngleByValue(mMouseSpeed)

    component SectionTitle: HText {
        mFontBold: true
        mFontSize: 15
    }

    component ChoiceButton: KTxtBtn {
        width: g_resolution.getScaleLength(90)
        height: g_resolution.getScaleLength(30)
        mRadius: 4
        mBgColor: Theme.white
        mBgColorSel: Theme.accent
        mColorSel: Theme.white
        mColorHovered: Theme.accent
    }

    Column {
        id: mSettings
        x: g_resolution.getScaleLength(30)
        y: g_resolution.getScaleLength(20)
        width: g_resolution.getScaleLength(460)
        spacing: g_resolution.getScaleLength(12)

        SectionTitle { mTextName: qsTr("Pointer speed") }
        // Offered only where the desktop has the setting.
        HText {
            objectName: "pointerSpeedUnavailable"
            visible: !g_sysparameter.MouseSpeedOffered
            mTextName: qsTr("Not available on this desktop")
        }
        Row {
            visible: g_sysparameter.MouseSpeedOffered
            spacing: g_resolution.getScaleLength(16)
            Image {
                asynchronous: true
                anchors.verticalCenter: parent.verticalCenter
                width: g_resolution.getScaleLength(40)
                height: width
                source: "qrc:/common/newUI/windows_speed.png"
            }
            HGauge {
                id: mGauge
                objectName: "pointerSpeed"
                width: g_resolution.getScaleLength(130)
                height: width
                currentValue: g_sysparameter.MouseSpeed
                onSetMouseSpeed: g_sysparameter.setMouseSpeed(Math.round(value))
            }
        }

        SectionTitle { mTextName: qsTr("Wheel scrolling") }
        HText {
            objectName: "wheelLinesUnavailable"
            visible: !g_sysparameter.WheelScrollLineOffered
            mTextName: qsTr("Not available on this desktop")
        }
        Row {
            visible: g_sysparameter.WheelScrollLineOffered
            spacing: g_resolution.getScaleLength(10)
            RadioButton {
                id: mByLines
                objectName: "scrollByLines"
                anchors.verticalCenter: parent.verticalCenter
                text: qsTr("Scroll by the number of rows set at a time")
                checked: g_sysparameter.WheelScrollType !== 0
                onClicked: {
                    g_sysparameter.setWheelScrollType(1)
                    root.writeScrollLine(mLineField.mValue)
                }
            }
            HNumField {
                id: mLineField
                objectName: "scrollLines"
                anchors.verticalCenter: parent.verticalCenter
                enabled: mByLines.checked
                mOffReason: qsTr("Choose scrolling by rows to set how many")
                mValue: root.shownScrollLines()
                onAddBtnClicked: root.writeScrollLine(mValue + 1)
                onReduceBtnClicked: root.writeScrollLine(mValue - 1)
                onInputValue: root.writeScrollLine(value)
            }
        }
        RadioButton {
            objectName: "scrollByPages"
            visible: g_sysparameter.WheelScrollLineOffered
            text: qsTr("Scroll one screen at a time")
            checked: g_sysparameter.WheelScrollType === 0
            onClicked: g_sysparameter.setWheelScrollLine(-1)
        }

        SectionTitle { mTextName: qsTr("USB report rate") }
        Row {
            spacing: g_resolution.getScaleLength(10)
            Repeater {
                model: root.mReports
                delegate: ChoiceButton {
                    objectName: "report" + index
                    mText: modelData
                    mIsSelect: g_reportModel.currentReport === index
                    onClicked: g_reportModel.selectReport(index)
                }
            }
        }

        SectionTitle { mTextName: qsTr("Sensor lift-off distance") }
        Row {
            spacing: g_resolution.getScaleLength(10)
            Repeater {
                model: ["2mm", "3mm"]
                // No mouse of this program reports its lift-off distance or takes one: the choice is shown off,
                // rather than as a choice that marks nothing and changes nothing.
                delegate: ChoiceButton {
                    objectName: "liftOff" + index
                    mText: modelData
                    enabled: false
                    mOffReason: qsTr("This mouse does not let its lift-off distance be read or set")
                }
            }
        }
    }

    // The mouse drawing stands beside the settings or below them, wherever it is drawn larger: its labels, which
    // open the key dialog, keep the interface's text size, and the picture shrinks to leave them room.
    readonly property real mBesideScale: mMsDevPanel.scaleFor(root.width - mSettings.x - mSettings.width
                                                              - g_resolution.getScaleLength(20),
                                                              root.height - g_resolution.getScaleLength(40))
    readonly property real mBelowScale: mMsDevPanel.scaleFor(root.width - g_resolution.getScaleLength(60),
                                                             root.height - mSettings.y - mSettings.height
                                                             - g_resolution.getScaleLength(40))
    readonly property bool mDrawingBelow: mBelowScale > mBesideScale

    Item {
        id: mPictureArea
        x: root.mDrawingBelow ? 0 : mSettings.x + mSettings.width
        y: root.mDrawingBelow ? mSettings.y + mSettings.height : 0
        width: root.width - x
        height: root.height - y

        KMsDevicePanel_new {
            id: mMsDevPanel
            objectName: "msDevicePanel"
            anchors.centerIn: parent
            mRoomWidth: root.mDrawingBelow ? parent.width - g_resolution.getScaleLength(60)
                                           : parent.width - g_resolution.getScaleLength(20)
            mRoomHeight: parent.height - g_resolution.getScaleLength(40)
            onClickedBtn: mSettingDialog.showDialog(key)
        }
    }

    KKeySettingDialog_new {
        id: mSettingDialog
        objectName: "mouseKeySettingDialog"
        mConfigPath: root.mConfigPath
        onOpened: root.mDialogVisable(true)
        onClosed: {
            mMsDevPanel.selectKey(-1)
            root.mDialogVisable(false)
        }
    }
}
