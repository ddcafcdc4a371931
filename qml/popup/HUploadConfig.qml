import QtQuick 2.12
import QtQuick.Controls 2.12
import k.tools 1.0
import "qrc:/control"
import "qrc:/theme"

// Asks before every profile and macro goes up to the cloud account. "OK" starts the upload, which reports
// its own outcome; the dialog stays, without its buttons, until the upload has ended.
Popup {
    id: root

    property bool mBusy: false

    function upload() {
        if (mBusy)
            return
        mBusy = true
        mUpload.uploadCloud()
    }

    modal: true
    closePolicy: mBusy ? Popup.NoAutoClose : Popup.CloseOnEscape
    anchors.centerIn: Overlay.overlay
    width: g_resolution.getScaleLength(420)
    height: g_resolution.getScaleLength(210)
    background: Rectangle { radius: g_resolution.getScaleLength(8); color: Theme.white }

    FUpLoadFile {
        id: mUpload
        onSig_finish: {
            root.mBusy = false
            root.close()
        }
    }

    Column {
        anchors.fill: parent
        anchors.margins: g_resolution.getScaleLength(20)
        spacing: g_resolution.getScaleLength(16)
        HText { mTextName: qsTr("Upload all configurations"); mFontBold: true; mFontSize: 16 }
        Text {
            width: parent.width
            wrapMode: Text.WordWrap
            text: qsTr("Uploading will overwrite the cloud configuration. Are you sure to upload?")
            color: Theme.text
            font.pixelSize: g_resolution.getScaleLength(13)
        }
        Row {
            anchors.horizontalCenter: parent.horizontalCenter
            spacing: g_resolution.getScaleLength(16)
            enabled: !root.mBusy
            HButton {
                objectName: "ok"
                width: g_resolution.getScaleLength(100)
                height: g_resolution.getScaleLength(32)
                mTextName: qsTr("OK")
                onClicked: root.upload()
            }
            HButton {
                objectName: "cancel"
                width: g_resolution.getScaleLength(100)
                height: g_resolution.getScaleLength(32)
                mNormal: Theme.accentPale
                mTextColor: Theme.text
                mTextName: qsTr("Cancel")
                onClicked: root.close()
            }
        }
    }
}
