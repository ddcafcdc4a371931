import QtQuick 2.12
import "qrc:/common"
import QtQuick.Controls 2.12
import k.tools 1.0
import "qrc:/control"
import "qrc:/theme"

// Firmware upgrade and restoration with progress. With a device, "Upgrade" updates that device, with the
// download address only when it was offered for this very device (otherwise from the local firmware files); a
// wireless device is updated over its cable, so the dialog asks for it and offers "Upgrade" once the device is on
// the cable. Without a device (restoration from the no-device panel) the user chooses the model first: nothing
// is sent without one. The update program itself ends any leftover of an earlier run. The outcome: success lets
// the window show its notice (mSender(19)); a failed flash and a failed download are told apart. The dialog
// cannot be closed while the update runs.
HPopupBase {
    id: root

    // Flashing is no step to take by a stray Enter: the focus opens on "Close".
    mDefaultButton: mCloseButton
    mCancelButton: mCloseButton
    mDestructiveButton: mUpgrade

    property string mImg: ""
    property bool mUpdating: false
    property int count: 0
    property string mFailure: ""
    // The model chosen for a restoration (no device connected).
    property string mModel: ""
    readonly property bool mRestoring: !g_deviceCtl.online
    readonly property string mTarget: mRestoring ? mModel : g_image.deviceName
    readonly property bool mNeedsCable: !mRestoring && g_image.isWireLess
    // The models a restoration offers: those the firmware updater can flash.
    readonly property var mModels: g_uiManager.firmwareModels()

    signal mSender(int buttonIndex)

    function updateSuccess() {
        mUpdating = false
        close()
        mSender(19)
    }

    function chooseModel(model) {
        mModel = model
        mFailure = ""
        mImg = g_uiManager.firmwarePicture(model)
    }

    function startUpdate() {
        if (mUpdating)
            return
        if (mNeedsCable) {
            mFailure = qsTr("Data cable is needed to connect for upgrading")
            return
        }
        if (mTarget === "") {
            mFailure = qsTr("Please choose the model to restore first")
            return
        }
        mFailure = ""
        count = 0
        mUpdating = true
        mUpdate.setDownloadUrl(mRestoring ? "" : g_updater.firmwareUrlFor(mTarget))
        mUpdate.stateUpdateFirm(mTarget)
    }

    closePolicy: Popup.NoAutoClose
    anchors.centerIn: Overlay.overlay
    width: g_resolution.getScaleLength(460)
    height: g_resolution.getScaleLength(380)
    background: Rectangle { radius: g_resolution.getScaleLength(8); color: Theme.white }

    onOpened: {
        mFailure = ""
        count = 0
        if (mRestoring) {
            mModel = ""
            mImg = ""
        }
    }

    FUpdateFirmware {
        id: mUpdate
        onSigProgress: root.count = totleValue > 0 ? Math.round(100 * value / totleValue) : 0
        onSigUpdateRequest: {
            root.mUpdating = false
            if (code === 0)
                root.updateSuccess()
            else if (code === 3)   // with its reason when the update program told it
                root.mFailure = mUpdate.failureText() !== "" ? mUpdate.failureText()
                                                             : qsTr("The firmware could not be downloaded, please try again later")
            else if (code === 4)
                root.mFailure = qsTr("The firmware file is missing or damaged, please download it again")
            else if (mUpdate.failureText() !== "")
                root.mFailure = mUpdate.failureText()   // the update program could not run: no fault of the device
            else
                root.mFailure = qsTr("Firmware upgrade failed, please re-plug the device and try again")
        }
    }

    Column {
        anchors.fill: parent
        anchors.margins: g_resolution.getScaleLength(16)
        spacing: g_resolution.getScaleLength(10)
        HText { mTextName: qsTr("Firmware upgrade"); mFontBold: true; mFontSize: 16 }
        HPicture {
            anchors.horizontalCenter: parent.horizontalCenter
            width: g_resolution.getScaleLength(120)
            height: g_resolution.getScaleLength(70)
            source: root.mImg
            visible: root.mImg !== ""
        }
        Text {
            width: parent.width
            wrapMode: Text.WordWrap
            text: qsTr("You cannot insert or remove the device or turn off the software during the upgrade process. Please re-plug the device after the upgrade is complete")
            color: Theme.text
            font.pixelSize: g_resolution.getScaleLength(12)
        }
        Text {
            objectName: "cableNeeded"
            visible: root.mNeedsCable
            text: qsTr("Data cable is needed to connect for upgrading")
            color: Theme.error
            font.pixelSize: g_resolution.getScaleLength(12)
        }
        HText {
            objectName: "currentVersion"
            visible: !root.mRestoring
            mTextName: qsTr("Current Version:") + " " + g_image.deviceVersion
        }
        Row {
            visible: root.mRestoring
            spacing: g_resolution.getScaleLength(10)
            HText {
                anchors.verticalCenter: parent.verticalCenter
                mTextName: qsTr("Model:")
            }
            ComboBox {
                id: mModelBox
                objectName: "modelChoice"
                enabled: !root.mUpdating
                width: g_resolution.getScaleLength(200)
                height: g_resolution.getScaleLength(30)
                model: root.mModels
                currentIndex: root.mModels.indexOf(root.mModel)
                displayText: currentIndex < 0 ? qsTr("Choose the model") : currentText
                onActivated: root.chooseModel(root.mModels[index])
            }
        }
        ProgressBar {
            objectName: "progress"
            width: parent.width
            visible: root.mUpdating
            from: 0
            to: 100
            value: root.count
        }
        Text {
            visible: root.mUpdating
            text: qsTr("Firmware upgrade in progress")
            color: Theme.accent
            font.pixelSize: g_resolution.getScaleLength(12)
        }
        Text {
            objectName: "failure"
            visible: root.mFailure !== ""
            width: parent.width
            wrapMode: Text.WordWrap
            text: root.mFailure
            color: Theme.error
            font.pixelSize: g_resolution.getScaleLength(12)
        }
        Row {
            anchors.horizontalCenter: parent.horizontalCenter
            spacing: g_resolution.getScaleLength(16)
            HButton {
                id: mUpgrade
                objectName: "upgrade"
                width: g_resolution.getScaleLength(110)
                height: g_resolution.getScaleLength(32)
                enabled: !root.mUpdating && !root.mNeedsCable
                mOffReason: root.mUpdating ? qsTr("The firmware is being written") : qsTr("Connect the USB cable first")
                mTextName: qsTr("Upgrade")
                onClicked: root.startUpdate()
            }
            HButton {
                id: mCloseButton
                objectName: "close"
                width: g_resolution.getScaleLength(110)
                height: g_resolution.getScaleLength(32)
                enabled: !root.mUpdating
                mOffReason: qsTr("The firmware is being written: the dialog closes when it is done")
                mTextName: qsTr("Close")
                onClicked: root.close()
            }
        }
    }
}
