import QtQuick 2.12
import QtQuick.Controls 2.12
import "qrc:/common"
import "qrc:/control"
import "qrc:/theme"

// Confirms the log-out: the stored login goes from the settings file and the program's state, with a tip.
HPopupBase {
    id: root

    mDefaultButton: mOk

    signal sigLogoutSuccess()

    function logout() {
        // A sign-out the settings could not keep was told as such: that tip stays.
        var kept = g_configCommon.clearUserInfo()
        g_appModel.clearUserInfo()
        if (kept)
            h_suspension.showTips(0, qsTr("Exit successful"))
        close()
        sigLogoutSuccess()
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
            text: qsTr("Log out")
            color: Theme.text
            font.pixelSize: g_resolution.getScaleLength(18)
            font.bold: true
        }
        Text {
            anchors.top: mTitle.bottom
            anchors.topMargin: g_resolution.getScaleLength(20)
            width: parent.width
            wrapMode: Text.WordWrap
            text: qsTr("The parameters will not be synchronized to the personal account after logout. Are you sure you want to log out?")
            color: Theme.textSecondary
            font.pixelSize: g_resolution.getScaleLength(14)
        }
        Row {
            anchors.right: parent.right
            anchors.bottom: parent.bottom
            spacing: g_resolution.getScaleLength(12)
            KTxtBtn {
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
                onClicked: root.logout()
            }
        }
    }
}
