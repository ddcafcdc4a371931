import QtQuick 2.12
import "qrc:/common"
import "qrc:/popup"
import "qrc:/common/fileNames.js" as FileNames
import "qrc:/theme"

// User label: head portrait, nickname (or the way to log in), the current profile with its menu, and the
// switch-device button while several devices are connected.
Rectangle {
    id: mLabelUser

    property bool mIsSelect: false
    property string mHeadportrait: g_configCommon.getHeadportrait() !== "" ? g_configCommon.getHeadportrait()
                                                                          : "qrc:/common/newUI/ProfilePhoto/head1.jpg"
    // Signed in is the settings' signed-in state, not a nickname: a server may give none, and the account's
    // name stands in for it.
    readonly property bool mLoggedIn: g_configCommon.login
    readonly property string mShownName: g_appModel.nickname !== "" ? g_appModel.nickname : g_appModel.username
    readonly property string mConfigName: {
        var name = g_appModel.configPath.replace(/\\/g, "/")
        name = name.substring(name.lastIndexOf("/") + 1)
        return name.replace(/\.json$/i, "")
    }

    signal setOtherConfigMenu(string configName, int index)
    signal openLogin()
    signal openSelectEquipment()

    // The profile menu's current entry; the menu takes it when it is made and follows it after.
    property string mMenuTitle: ""
    property int mMenuIndex: 0
    // The menu is made the first time it is opened, and kept.
    property bool mMenuMade: false

    onMIsSelectChanged: if (mIsSelect) mMenuMade = true

    function setCurrentConfig(configName, index) {
        mMenuTitle = configName
        mMenuIndex = index
        if (menuHolder.item && menuHolder.item.menu) {
            menuHolder.item.menu.mCurrentTitle = configName
            menuHolder.item.menu.mConfigIndex = index
        }
    }

    function changeHeadportrait(headportrait) {
        mHeadportrait = headportrait
    }

    function hideDeviceBtn() {
        mChangeEquipment.visible = false
    }

    function showChangeEquipment() {
        mChangeEquipment.visible = true
    }

    function showMChangeEquipment(status) {
        mChangeEquipment.visible = status
    }

    function hideMChangeEquipment() {
        mChangeEquipment.visible = false
    }

    function nameClicked() {
        if (mLoggedIn) {
            mWindow.updatewindow(9)
        } else {
            openLogin()
            mWindow.mGeter(9)
        }
    }

    // How far the label's content reaches (the label's own width is only its room).
    readonly property real mContentWidth: row.width
    // "Switch devices" shows its icon alone (its words in a tip) where the title bar has too little room left for
    // the window's passing notices; the window decides from how far the label reaches with the words written out.
    property bool mSwitchFolded: false
    readonly property real mUnfoldedWidth: mChangeEquipment.visible
                                           ? mChangeEquipment.x + changeIcon.width + changeContent.spacing
                                             + changeText.implicitWidth + 16
                                           : mContentWidth

    color: "transparent"
    height: g_resolution.getScaleLength(40)

    Row {
        id: row
        anchors.left: parent.left
        anchors.verticalCenter: parent.verticalCenter
        spacing: g_resolution.getScaleLength(10)

        // The portrait leads to the personal centre once logged in; off (faded, with its tip) before.
        HClickArea {
            objectName: "portrait"
            width: g_resolution.getScaleLength(30)
            height: width
            anchors.verticalCenter: parent.verticalCenter
            enabled: mLabelUser.mLoggedIn
            mOffReason: qsTr("Log in to open the personal centre")
            onClicked: mWindow.updatewindow(9)
            HPicture {
                anchors.fill: parent
                anchors.margins: g_resolution.getScaleLength(2)
                source: mLabelUser.mHeadportrait
                fillMode: Image.PreserveAspectCrop
            }
            // The frame rounds the portrait off.
            Image {
                asynchronous: true
                anchors.fill: parent
                source: "qrc:/common/newUI/label_user.png"
            }
        }
        // The user label's buttons are click areas with a button's padding (8 at the sides, 6 above and below)
        // rather than controls: the window shows them at start, which then reads no Qt Quick templates.
        HClickArea {
            id: userName
            objectName: "userName"
            property string mText: mLabelUser.mLoggedIn ? mLabelUser.mShownName : qsTr("Not logged in")
            anchors.verticalCenter: parent.verticalCenter
            // A long name is cut short: the label keeps to its place at the window's top.
            implicitWidth: Math.min(userNameLabel.implicitWidth, g_resolution.getScaleLength(160)) + 16
            implicitHeight: userNameLabel.implicitHeight + 12
            Accessible.role: Accessible.Button
            Accessible.name: mText
            Accessible.onPressAction: clicked()
            Text {
                id: userNameLabel
                x: 8
                y: 6
                width: parent.width - 16
                height: parent.height - 12
                text: userName.mText
                color: userName.hovered ? Theme.accent : Theme.text
                font.pixelSize: g_resolution.getScaleLength(14)
                horizontalAlignment: Text.AlignHCenter
                verticalAlignment: Text.AlignVCenter
                elide: Text.ElideRight
            }
            onClicked: mLabelUser.nameClicked()
        }
        Text {
            anchors.verticalCenter: parent.verticalCenter
            visible: configButton.visible
            text: "|"
            color: Theme.textMuted
            font.pixelSize: g_resolution.getScaleLength(14)
        }
        HClickArea {
            id: configButton
            objectName: "configButton"
            anchors.verticalCenter: parent.verticalCenter
            // Without a device there is no profile to name nor to choose: no title waits for a name there.
            visible: g_deviceCtl.online && mLabelUser.mConfigName !== ""
            implicitWidth: configContent.implicitWidth + 16
            implicitHeight: configContent.implicitHeight + 12
            Accessible.role: Accessible.Button
            Accessible.name: configText.text
            Accessible.onPressAction: clicked()
            Row {
                id: configContent
                x: 8
                y: 6
                width: parent.width - 16
                height: parent.height - 12
                spacing: g_resolution.getScaleLength(6)
                Text {
                    id: configText
                    anchors.verticalCenter: parent.verticalCenter
                    // A profile's name may be as long as a file name: cut short, as on the profile cards.
                    width: Math.min(implicitWidth, g_resolution.getScaleLength(280))
                    elide: Text.ElideRight
                    text: qsTr("Configuration: ") + FileNames.shown(mLabelUser.mConfigName)
                    color: configButton.hovered ? Theme.accent : Theme.text
                    font.pixelSize: g_resolution.getScaleLength(14)
                }
                HPicture {
                    anchors.verticalCenter: parent.verticalCenter
                    width: g_resolution.getScaleLength(12)
                    height: width
                    source: configButton.down ? "qrc:/common/newUI/btn_open_press.png"
                                              : (configButton.hovered ? "qrc:/common/newUI/btn_open_hover.png"
                                                                      : "qrc:/common/newUI/btn_open_normal.png")
                }
            }
            onClicked: mLabelUser.mIsSelect = !mLabelUser.mIsSelect
        }
        HClickArea {
            id: mChangeEquipment
            objectName: "changeEquipment"
            anchors.verticalCenter: parent.verticalCenter
            visible: false
            implicitWidth: changeContent.implicitWidth + 16
            height: g_resolution.getScaleLength(28)
            Accessible.role: Accessible.Button
            Accessible.name: changeText.text
            Accessible.onPressAction: clicked()
            Rectangle {
                anchors.fill: parent
                radius: g_resolution.getScaleLength(4)
                color: mChangeEquipment.down ? Theme.userLabelPressed
                                              : (mChangeEquipment.hovered ? Theme.userLabelHovered : Theme.userLabel)
            }
            Row {
                id: changeContent
                x: 8
                y: 6
                width: parent.width - 16
                height: parent.height - 12
                spacing: g_resolution.getScaleLength(6)
                Image {
                    id: changeIcon
                    asynchronous: true
                    anchors.verticalCenter: parent.verticalCenter
                    width: g_resolution.getScaleLength(16)
                    height: width
                    source: "qrc:/common/newUI/changeEquipment_btn.png"
                }
                Text {
                    id: changeText
                    anchors.verticalCenter: parent.verticalCenter
                    visible: !mLabelUser.mSwitchFolded
                    text: qsTr("Switch devices")
                    color: Theme.white
                    font.pixelSize: g_resolution.getScaleLength(13)
                }
            }
            onClicked: mLabelUser.openSelectEquipment()
            // The words of a folded button, made while the pointer is on it.
            Loader {
                anchors.top: parent.bottom
                anchors.topMargin: g_resolution.getScaleLength(4)
                anchors.horizontalCenter: parent.horizontalCenter
                active: mLabelUser.mSwitchFolded && mChangeEquipment.hovered
                sourceComponent: HBtnTips { mText: changeText.text }
            }
        }
    }

    // The profile menu hangs below the profile button. Its document (and the controls it imports) is read only
    // when the menu is first opened; it closes by itself on a press beside it or Escape.
    Loader {
        id: menuHolder
        active: mLabelUser.mMenuMade
        x: configButton.x + configButton.width / 2 - width / 2
        y: mLabelUser.height
        width: g_resolution.getScaleLength(220)
        source: "qrc:/popup/HProfileMenu.qml"
        onLoaded: {
            item.parent = menuHolder
            item.menu.mCurrentTitle = Qt.binding(function() { return mLabelUser.mMenuTitle })
            item.menu.mConfigIndex = Qt.binding(function() { return mLabelUser.mMenuIndex })
            if (mLabelUser.mIsSelect)
                item.open()
        }
        Connections {
            target: mLabelUser
            function onMIsSelectChanged() {
                if (!menuHolder.item)
                    return
                if (mLabelUser.mIsSelect)
                    menuHolder.item.open()
                else
                    menuHolder.item.close()
            }
        }
        Connections {
            target: menuHolder.item
            function onClosed() {
                mLabelUser.mIsSelect = false
            }
        }
        Connections {
            target: menuHolder.item ? menuHolder.item.menu : null
            function onSelectdConfig(configName) {
                mLabelUser.mIsSelect = false
                mLabelUser.setOtherConfigMenu(configName, menuHolder.item.menu.mConfigIndex)
            }
            function onShowConfig() {
                mLabelUser.mIsSelect = false
            }
        }
    }
}
