import QtQuick 2.12
import QtQuick.Controls 2.12
import "qrc:/common"
import "qrc:/control"
import "qrc:/theme"

// The password was changed on the user page: the stored login goes, and the user logs in again with the new
// password (popup 1).
HPopupBase {
    id: root

    mDefaultButton: mOk

    signal mSender(int buttonIndex)
    signal siglogout()

    function confirmed() {
        g_configCommon.clearUserInfo()
        close()
        siglogout()
        mSender(1)
    }

    // However it is closed, the old login does not stay.
    onClosed: {
        if (g_appModel.token !== "" || g_appModel.nickname !== "") {
            g_configCommon.clearUserInfo()
            siglogout()
        }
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
            text: qsTr("Password modified successfully")
            color: Theme.text
            font.pixelSize: g_resolution.getScaleLength(18)
            font.bold: true
        }
        Text {
            anchors.top: mTitle.bottom
            anchors.topMargin: g_resolution.getScaleLength(20)
            width: parent.width
            wrapMode: Text.WordWrap
            text: qsTr("Your password has been modified successfully. Please login again")
            color: Theme.textSecondary
            font.pixelSize: g_resolution.getScaleLength(14)
        }
        Row {
            anchors.right: parent.right
            anchors.bottom: parent.bottom
            spacing: g_resolution.getScaleLength(12)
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
                onClicked: root.confirmed()
            }
        }
    }
}
