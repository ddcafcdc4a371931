import QtQuick 2.12
import QtQuick.Controls 2.12
import "qrc:/common"
import "qrc:/control"
import "qrc:/theme"

// Confirms restoring the factory settings: the current profile of the device (made first when it is missing)
// is reset to the model's factory profile, which goes onto the device.
HPopupBase {
    id: root

    // The factory settings replace the profile for good: Enter and the focus as it opens are on Cancel.
    mDefaultButton: mCancel
    mDestructiveButton: mOk

    property string mDefaultPath: g_common.getMSConfigFolderPath() + "/" + g_image.deviceName
    property string mConfigPath: mDefaultPath + "/" + g_appModel.configPath
    property string mMouseType: ""

    signal mSender(int buttonIndex)

    function mouseType() {
        mMouseType = g_deviceCtl.mouse
        return mMouseType
    }

    // The device the question is about: the one shown when it was asked. It may go while the question is open,
    // and another may take its place; the answer then resets nothing, and says so.
    property string mAskedDevice: ""
    onOpened: mAskedDevice = g_deviceCtl.online ? g_image.deviceName : ""

    function askedDeviceOpen() {
        if (!g_deviceCtl.online) {
            h_suspension.showTips(1, qsTr("The device is not connected"))
            return false
        }
        if (mAskedDevice === "" || g_image.deviceName !== mAskedDevice) {
            h_suspension.showTips(1, qsTr("The device changed while the question was open: the profile was left as it was"))
            return false
        }
        return true
    }

    function restore() {
        close()
        if (!askedDeviceOpen())
            return
        mouseType()
        if (!g_configFileController.isConfigFile(mConfigPath))
            g_configFileController.createConfig(mDefaultPath, g_appModel.configPath.replace(/\.json$/i, ""))
        g_configFileController.setDefaultConfig()
    }

    parent: Overlay.overlay
    x: parent ? Math.round((parent.width - width) / 2) : 0
    y: parent ? Math.round((parent.height - height) / 2) : 0
    z: 2
    width: g_resolution.getScaleLength(460)
    height: g_resolution.getScaleLength(220)
    padding: g_resolution.getScaleLength(24)
    closePolicy: Popup.CloseOnEscape

    background: Rectangle {
        color: Theme.white
        radius: g_resolution.getScaleLength(8)
        border.color: Theme.border
    }

    contentItem: Item {
        Text {
            id: mTitle
            text: qsTr("Restore factory settings")
            color: Theme.text
            font.pixelSize: g_resolution.getScaleLength(18)
            font.bold: true
        }
        Text {
            anchors.top: mTitle.bottom
            anchors.topMargin: g_resolution.getScaleLength(20)
            width: parent.width
            wrapMode: Text.WordWrap
            text: qsTr("Restoring factory settings will clear the current settings. Are you sure you want to restore factory settings?")
            color: Theme.textSecondary
            font.pixelSize: g_resolution.getScaleLength(14)
        }
        Row {
            anchors.right: parent.right
            anchors.bottom: parent.bottom
            spacing: g_resolution.getScaleLength(12)
            KTxtBtn {
                id: mCancel
                objectName: "cancel"
                width: g_resolution.getScaleLength(100)
                height: g_resolution.getScaleLength(34)
                mText: qsTr("Cancel")
                mColor: Theme.text
                mBgColor: Theme.secondaryButton
                mBgColorHovered: Theme.accentPale
                mRadius: 4
                onClicked: root.close()
            }
            KTxtBtn {
                id: mOk
                objectName: "ok"
                width: g_resolution.getScaleLength(100)
                height: g_resolution.getScaleLength(34)
                mText: qsTr("OK")
                mColor: Theme.white
                mBgColor: Theme.accent
                mBgColorHovered: Theme.accentHover
                mRadius: 4
                onClicked: root.restore()
            }
        }
    }
}
