import QtQuick 2.12
import QtQuick.Controls 2.12
import "qrc:/common"
import "qrc:/control"
import "qrc:/theme"

// A newer program version exists. "OK" starts its download and asks the window for the progress
// (mSender(1)); "Cancel" closes (mSender(0)).
HPopupBase {
    id: root

    mDefaultButton: mOk
    mCancelButton: mCancel

    property int mCounter: 0
    // The version offered, as the server named it.
    property string mNewVersion: ""

    signal mSender(int buttonIndex)

    function confirm() {
        ++mCounter
        if (typeof h_httpDownload !== "undefined")
            h_httpDownload.downloadFile()
        close()
        mSender(1)
    }

    parent: Overlay.overlay
    x: parent ? Math.round((parent.width - width) / 2) : 0
    y: parent ? Math.round((parent.height - height) / 2) : 0
    z: 2
    width: g_resolution.getScaleLength(440)
    height: g_resolution.getScaleLength(220)
    padding: g_resolution.getScaleLength(24)
    // Escape is Cancel's (mCancelButton), which does more than close.
    closePolicy: Popup.NoAutoClose

    background: Rectangle {
        color: Theme.white
        radius: g_resolution.getScaleLength(8)
        border.color: Theme.border
    }

    contentItem: Item {
        Text {
            id: mTitle
            text: qsTr("Version update")
            color: Theme.text
            font.pixelSize: g_resolution.getScaleLength(18)
            font.bold: true
        }
        Text {
            anchors.top: mTitle.bottom
            anchors.topMargin: g_resolution.getScaleLength(20)
            width: parent.width
            wrapMode: Text.WordWrap
            text: qsTr("The latest version of the current driver exists. Click OK to download the latest version")
            color: Theme.textSecondary
            font.pixelSize: g_resolution.getScaleLength(14)
        }
        Text {
            objectName: "newVersion"
            anchors.bottom: parent.bottom
            anchors.bottomMargin: g_resolution.getScaleLength(50)
            visible: root.mNewVersion !== ""
            width: parent.width
            elide: Text.ElideRight
            text: qsTr("Current version: %1, new version: %2").arg(g_common.getAppVersion()).arg(root.mNewVersion)
            color: Theme.text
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
                mBgColor: Theme.accentPale
                mBgColorHovered: Theme.secondaryButtonHover
                mRadius: 4
                onClicked: {
                    root.close()
                    root.mSender(0)
                }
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
                onClicked: root.confirm()
            }
        }
    }
}
