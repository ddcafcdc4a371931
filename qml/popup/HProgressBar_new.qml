import QtQuick 2.12
import QtQuick.Controls 2.12
import "qrc:/common"
import "qrc:/control"
import "qrc:/theme"

// Progress of the program's download: the bar follows the download object; the close button cancels the
// download. When the download object has ended (the installer started, or the download or the installer's start
// failed) the dialog closes, with "finished!!!" only when the installer started and a failure tip when the
// download broke off (the download object tells an installer that could not start itself).
HPopupBase {
    id: root

    // Escape cancels the download, as the close button does; there is nothing to confirm.
    mCancelButton: mClose

    property int mMaxValue: 100
    property int mMinValue: 0
    property int mValue: 0

    signal mSender(int buttonIndex)

    // The transfer ended: whole, or broken off (the download object ends every transfer so).
    function sortFinished() {
        var outcome = h_httpDownload.lastOutcome()
        if (outcome === 0)
            h_suspension.showTips(0, qsTr("finished!!!"))
        else if (outcome === 1)
            h_suspension.showTips(1, h_httpDownload.failureText())   // with its reason
        close()
        mSender(0)
    }
    function sortMaxValue() {
        mMaxValue = h_httpDownload.progressMaxValue
    }
    function sortValue() {
        mValue = h_httpDownload.progressValue
    }
    function cancel() {
        h_httpDownload.cancelDownload()
        h_suspension.showTips(1, qsTr("Download cancelled"))
        close()
        mSender(0)
    }

    parent: Overlay.overlay
    x: parent ? Math.round((parent.width - width) / 2) : 0
    y: parent ? Math.round((parent.height - height) / 2) : 0
    z: 2
    width: g_resolution.getScaleLength(460)
    height: g_resolution.getScaleLength(170)
    padding: g_resolution.getScaleLength(24)
    closePolicy: Popup.NoAutoClose

    onOpened: {
        mValue = 0
        if (typeof h_httpDownload !== "undefined") {
            sortMaxValue()
            sortValue()
        }
    }

    Connections {
        target: typeof h_httpDownload !== "undefined" ? h_httpDownload : null
        function onProgressValueChanged() { root.sortValue() }
        function onProgressMaxValueChanged() { root.sortMaxValue() }
        function onSig_SortFinished() {
            if (root.visible)
                root.sortFinished()
        }
    }

    background: Rectangle {
        color: Theme.white
        radius: g_resolution.getScaleLength(8)
        border.color: Theme.border
    }

    contentItem: Item {
        Text {
            id: mText
            width: parent.width - mClose.width
            wrapMode: Text.WordWrap
            text: qsTr("Please wait while the driver version is being upgraded...")
            color: Theme.text
            font.pixelSize: g_resolution.getScaleLength(14)
        }
        KImgBtn {
            id: mClose
            objectName: "cancel"
            anchors.right: parent.right
            anchors.top: parent.top
            mImg: "qrc:/common/newUI/btn_close_normal.png"
            mImgWidth: 20
            mImgHeight: 20
            onClicked: root.cancel()
        }
        ProgressBar {
            objectName: "bar"
            anchors.left: parent.left
            anchors.right: parent.right
            anchors.bottom: parent.bottom
            from: root.mMinValue
            to: Math.max(root.mMinValue + 1, root.mMaxValue)
            value: root.mValue
        }
    }
}
