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

    // The key a click asked the dialog for while the dialog was still being made (-1: none).
    property int mWaitingKey: -1

    function closeDialog() {
        // A dialog still being made opens on nothing: its key is let go as a closed dialog lets it go.
        if (mWaitingKey >= 0) {
            mWaitingKey = -1
            mKbDevPanel.selectKey(-1)
        }
        if (mSettingDialog.item && mSettingDialog.item.visible)
            mSettingDialog.item.close()
    }

    // Opens the key-setting dialog on key: at once once it is made; the first time, the key is marked at once and
    // the dialog opens on it once it is made.
    function openDialog(key) {
        if (mSettingDialog.item) {
            mSettingDialog.item.showDialog(key)
            return
        }
        mWaitingKey = key
        mSettingDialog.active = true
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
            onClickedBtn: root.openDialog(key)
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
    // the page itself does not need. It is read on the engine's loader thread and made in slices between frames,
    // so that the click's turn only marks the key (made at once, it held the window for several frames).
    Loader {
        id: mSettingDialog
        anchors.fill: parent
        active: false
        asynchronous: true
        source: "qrc:/panel/KKeySettingDialog_new.qml"
        onLoaded: {
            item.objectName = "keySettingDialog"
            var key = root.mWaitingKey
            root.mWaitingKey = -1
            // Asked for and not left meanwhile (the page hidden, the device gone, the key let go).
            if (key >= 0 && root.visible)
                item.showDialog(key)
        }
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
