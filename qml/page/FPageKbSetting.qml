import QtQuick 2.12
import "qrc:/common"
import "qrc:/control"
import "qrc:/panel"

// Key page of the keyboard: the keyboard picture with the key-press preview of the model over it and a button
// per key above both; a click on a key opens the key-setting dialog, and mDialogVisable tells the window that it
// is open.
Item {
    id: root

    property string mConfigPath: ""

    signal mDialogVisable(bool state)

    function closeDialog() {
        if (mSettingDialog.item && mSettingDialog.item.visible)
            mSettingDialog.item.close()
    }

    // The preview of the current model; rebuilt when a device comes online and when its layout changes.
    function matchKeyboard() {
        mKeyLightEffect.matchingModel(g_image.deviceName)
    }

    Connections {
        target: g_image
        function onDeviceNameChanged() { root.matchKeyboard() }
    }
    Connections {
        target: g_deviceCtl
        function onOnlineChanged() {
            if (g_deviceCtl.online)
                root.matchKeyboard()
            else
                root.closeDialog()
        }
    }
    Component.onCompleted: matchKeyboard()
    onVisibleChanged: {
        if (!visible)
            closeDialog()
    }

    // A picture wider than the page (the full-size keyboard) is shown smaller.
    Item {
        id: mPictureArea
        anchors.horizontalCenter: parent.horizontalCenter
        anchors.verticalCenter: parent.verticalCenter
        anchors.verticalCenterOffset: g_resolution.getScaleLength(30)
        width: mKbDevPanel.width
        height: mKbDevPanel.height
        scale: width > 0 ? Math.min(1, (root.width - g_resolution.getScaleLength(40)) / width) : 1

        FKbDevicePanel {
            id: mKbDevPanel
            objectName: "kbDevicePanel"
            mDrawnScale: mPictureArea.scale
            onClickedBtn: {
                mSettingDialog.active = true
                mSettingDialog.item.showDialog(key)
            }
        }
        // Drawn over the keyboard picture (which is opaque) and under the key buttons.
        HKeyLightEffect {
            id: mKeyLightEffect
            objectName: "keyLightEffect"
            parent: mKbDevPanel.mLightLayer
            anchors.fill: parent
        }
    }

    // The key-setting dialog, made the first time a key is clicked: its document reads Qt Quick's controls, which
    // the page itself does not need.
    Loader {
        id: mSettingDialog
        anchors.fill: parent
        active: false
        source: "qrc:/panel/KKeySettingDialog_new.qml"
        onLoaded: item.objectName = "keySettingDialog"
    }
    Binding {
        target: mSettingDialog.item
        when: mSettingDialog.item !== null
        property: "mConfigPath"
        value: root.mConfigPath
    }
    Connections {
        target: mSettingDialog.item
        function onOpened() { root.mDialogVisable(true) }
        function onClosed() {
            mKbDevPanel.selectKey(-1)
            root.mDialogVisable(false)
        }
    }
}
