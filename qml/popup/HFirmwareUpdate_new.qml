import QtQuick 2.12
import "qrc:/common"
import QtQuick.Controls 2.12
import "qrc:/control"
import "qrc:/theme"

// The device's firmware is too old: the update is offered. Opened when the device controller reports it;
// "To update" lets the window open the firmware dialog.
HPopupBase {
    id: root

    mDefaultButton: mToUpdate
    mCancelButton: mCancel

    property int mFlag: g_deviceCtl.flag
    // The newer firmware the support page's check found; empty when the device itself reported its firmware too
    // old.
    property string mNewVersion: ""

    signal mSender(int buttonIndex)

    function showUpdateFirmware() {
        mNewVersion = ""
        open()
    }

    closePolicy: Popup.NoAutoClose
    anchors.centerIn: Overlay.overlay
    width: g_resolution.getScaleLength(420)
    // Taller where the texts need it (they fold into more lines at the smaller scales).
    height: Math.max(g_resolution.getScaleLength(230),
                     mContent.implicitHeight + 2 * g_resolution.getScaleLength(16) + topPadding + bottomPadding)
    background: Rectangle { radius: g_resolution.getScaleLength(8); color: Theme.white }

    Connections {
        target: g_deviceCtl
        function onNeedUpdateFirmware() {
            root.showUpdateFirmware()
        }
    }

    Column {
        id: mContent
        anchors.fill: parent
        anchors.margins: g_resolution.getScaleLength(16)
        spacing: g_resolution.getScaleLength(12)
        HText { mTextName: qsTr("Firmware Update"); mFontBold: true; mFontSize: 16 }
        HPicture {
            width: g_resolution.getScaleLength(24)
            height: width
            source: g_appModel.language === "zh" ? "qrc:/common/newUI/firmware_update.png"
                                                 : "qrc:/common/newUI/firmware_update_en.png"
        }
        Text {
            width: parent.width
            wrapMode: Text.WordWrap
            objectName: "offerText"
            text: root.mNewVersion !== ""
                  ? qsTr("Firmware %1 is available (the device has %2)").arg(root.mNewVersion).arg(g_image.deviceVersion)
                  : qsTr("Current firmware version is too low, please upgrade to the latest version of firmware")
            color: Theme.text
            font.pixelSize: g_resolution.getScaleLength(13)
        }
        Text {
            visible: root.mNewVersion === ""
            width: parent.width
            wrapMode: Text.WordWrap
            text: qsTr("Otherwise, the driver will not be able to be used normally")
            color: Theme.error
            font.pixelSize: g_resolution.getScaleLength(12)
        }
        Row {
            anchors.horizontalCenter: parent.horizontalCenter
            spacing: g_resolution.getScaleLength(16)
            HButton {
                id: mToUpdate
                objectName: "toUpdate"
                width: g_resolution.getScaleLength(110)
                height: g_resolution.getScaleLength(32)
                mTextName: qsTr("To update")
                onClicked: {
                    root.close()
                    root.mSender(root.mFlag)
                }
            }
            HButton {
                id: mCancel
                objectName: "cancel"
                width: g_resolution.getScaleLength(110)
                height: g_resolution.getScaleLength(32)
                mTextName: qsTr("Cancel")
                onClicked: root.close()
            }
        }
    }
}
