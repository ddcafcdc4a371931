import QtQuick 2.12
import QtQuick.Controls 2.12
import k.tools 1.0
import "qrc:/common"
import "qrc:/control"
import "qrc:/theme"

// Confirms uploading the current device's profiles and the macro library to the cloud account. Send starts a new
// transfer with the busy indicator up; the transfer tells the user how it went, and the dialog closes when it
// has finished.
HPopupBase {
    id: root

    // The current profiles replace the cloud's for good: Enter and the focus as it opens are on Cancel.
    mDefaultButton: mCancel
    mDestructiveButton: mSend

    property var mTransfer: null

    function send() {
        if (mTransfer)
            return
        mTransfer = mTransferType.createObject(root)
        h_loaddialog.startLoading(mTransfer.longestMs())
        mTransfer.uploadCloud()
    }

    function finished() {
        h_loaddialog.stopLoading()
        var transfer = mTransfer
        mTransfer = null
        if (transfer)
            transfer.destroy()
        close()
    }

    Component {
        id: mTransferType
        FUpLoadFile {}
    }

    Connections {
        target: root.mTransfer
        ignoreUnknownSignals: true
        function onSig_finish() { root.finished() }
    }

    parent: Overlay.overlay
    x: parent ? Math.round((parent.width - width) / 2) : 0
    y: parent ? Math.round((parent.height - height) / 2) : 0
    z: 2
    width: g_resolution.getScaleLength(460)
    height: g_resolution.getScaleLength(220)
    padding: g_resolution.getScaleLength(24)
    // While a transfer runs the dialog stays: it closes when the transfer has finished.
    closePolicy: mTransfer ? Popup.NoAutoClose : Popup.CloseOnEscape

    background: Rectangle {
        color: Theme.white
        radius: g_resolution.getScaleLength(8)
        border.color: Theme.border
    }

    contentItem: Item {
        Text {
            id: mTitle
            text: qsTr("Upload current settings")
            color: Theme.text
            font.pixelSize: g_resolution.getScaleLength(18)
            font.bold: true
        }
        Text {
            anchors.top: mTitle.bottom
            anchors.topMargin: g_resolution.getScaleLength(20)
            width: parent.width
            wrapMode: Text.WordWrap
            text: qsTr("Uploading will overwrite the cloud configuration. Are you sure to upload?")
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
                enabled: !root.mTransfer
                mOffReason: qsTr("The transfer is under way")
                mText: qsTr("Cancel")
                mColor: Theme.text
                mBgColor: Theme.secondaryButton
                mBgColorHovered: Theme.accentPale
                mRadius: 4
                onClicked: root.close()
            }
            KTxtBtn {
                id: mSend
                objectName: "send"
                width: g_resolution.getScaleLength(100)
                height: g_resolution.getScaleLength(34)
                enabled: !root.mTransfer
                mOffReason: qsTr("The transfer is under way")
                mText: qsTr("Send")
                mColor: Theme.white
                mBgColor: Theme.accent
                mBgColorHovered: Theme.accentHover
                mRadius: 4
                onClicked: root.send()
            }
        }
    }
}
