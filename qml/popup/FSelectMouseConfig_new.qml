import QtQuick 2.12
import QtQuick.Templates 2.12 as T
import "qrc:/control"
import "qrc:/common"
import "qrc:/theme"

// The connected device's settings match no stored profile (the profile controller found a difference): keep
// the device's settings in the current profile ("Retain"), or put the profile on the device ("Not Retained").
// The window opens the dialog with its mask when asked through mSender.
HPopupBase {
    id: root

    mDefaultButton: mRetain
    // The device's settings and its profile differ: one of them must be chosen.
    mMustAnswer: true

    property string mConfigPath: ""

    signal mSender()

    // Asks about the profile at path, the one the device was compared with.
    function showSelectMouseConfig(path) {
        mConfigPath = path
        mSender()
    }

    // Whether the profile asked about is still the open device's. Another device may have taken the place of
    // the one asked about while the question was open: its settings would go into that profile, or that profile
    // onto it. The answer then changes nothing, and says so.
    function askedDeviceOpen() {
        var folder = g_common.getMSConfigFolderPath() + "/" + g_image.deviceName + "/"
        if (g_deviceCtl.online && g_image.deviceName !== "" && mConfigPath.indexOf(folder) === 0
                && mConfigPath.indexOf("/", folder.length) < 0)
            return true
        h_suspension.showTips(1, qsTr("The device changed while the question was open: the profile was left as it was"))
        return false
    }

    function retain() {
        close()
        if (askedDeviceOpen())
            g_configFileController.saveMouseData(mConfigPath)
    }

    function notRetained() {
        close()
        if (askedDeviceOpen())
            g_configFileController.readConfigData(mConfigPath)
    }

    Connections {
        target: g_configFileController
        function onSendSignalToUser(path) { root.showSelectMouseConfig(path) }
    }

    parent: T.Overlay.overlay
    x: parent ? Math.round((parent.width - width) / 2) : 0
    y: parent ? Math.round((parent.height - height) / 2) : 0
    z: 2
    width: g_resolution.getScaleLength(480)
    height: g_resolution.getScaleLength(240)
    padding: g_resolution.getScaleLength(24)
    // An answer is needed: the device and the profile disagree until one is chosen.
    closePolicy: T.Popup.NoAutoClose

    background: Rectangle {
        color: Theme.white
        radius: g_resolution.getScaleLength(8)
        border.color: Theme.border
    }

    contentItem: Item {
        Text {
            id: mTitle
            width: parent.width
            wrapMode: Text.WordWrap
            text: qsTr("Device configuration is inconsistent with current configuration data")
            color: Theme.text
            font.pixelSize: g_resolution.getScaleLength(17)
            font.bold: true
        }
        Text {
            anchors.top: mTitle.bottom
            anchors.topMargin: g_resolution.getScaleLength(16)
            width: parent.width
            wrapMode: Text.WordWrap
            text: qsTr("The current configuration of your device is inconsistent with all the configurations in the driver. Do you want to keep the current configuration in the device")
            color: Theme.textSecondary
            font.pixelSize: g_resolution.getScaleLength(14)
        }
        Row {
            anchors.right: parent.right
            anchors.bottom: parent.bottom
            spacing: g_resolution.getScaleLength(12)
            KTxtBtn {
                objectName: "notRetained"
                width: g_resolution.getScaleLength(110)
                height: g_resolution.getScaleLength(34)
                mText: qsTr("Not Retained")
                mColor: Theme.text
                mBgColor: Theme.secondaryButton
                mBgColorHovered: Theme.accentPale
                mRadius: 4
                onClicked: root.notRetained()
            }
            KTxtBtn {
                id: mRetain
                objectName: "retain"
                width: g_resolution.getScaleLength(110)
                height: g_resolution.getScaleLength(34)
                mText: qsTr("Retain")
                mColor: Theme.white
                mBgColor: Theme.accent
                mBgColorHovered: Theme.accentHover
                mRadius: 4
                onClicked: root.retain()
            }
        }
    }
}
