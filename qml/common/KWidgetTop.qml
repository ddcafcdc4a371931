import QtQuick 2.12
import "qrc:/control"
import "qrc:/theme"

// Earlier top bar: the signed-in user's name (or the way to log in) and the battery of a wireless device.
Rectangle {
    id: root

    readonly property bool mLoggedIn: g_appModel.token !== ""

    signal loginClicked()
    signal userClicked()

    color: Theme.text
    height: g_resolution.getScaleLength(36)

    KTxtBtn {
        objectName: "user"
        anchors.left: parent.left
        anchors.leftMargin: g_resolution.getScaleLength(16)
        anchors.verticalCenter: parent.verticalCenter
        mText: root.mLoggedIn ? (g_appModel.nickname !== "" ? g_appModel.nickname : g_appModel.username)
                              : qsTr("Log in")
        mColor: Theme.white
        mColorHovered: Theme.accent
        mFontSize: 13
        onClicked: root.mLoggedIn ? root.userClicked() : root.loginClicked()
    }
    FBattery {
        anchors.right: parent.right
        anchors.rightMargin: g_resolution.getScaleLength(16)
        anchors.verticalCenter: parent.verticalCenter
    }
}
