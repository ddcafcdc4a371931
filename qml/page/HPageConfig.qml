import QtQuick 2.12
import QtQuick.Templates 2.12 as T
import Model 1.0
import "qrc:/common"
import "qrc:/control"
import "qrc:/common/fileNames.js" as FileNames
import "qrc:/theme"

// Profile page: the current device's profiles as cards. A click on a card applies that profile to the device and
// makes it current; each card offers rename (with a picture), restore to the factory profile, share and delete.
// The first card adds a profile. The popups of the window confirm and come back through changeDele,
// deleteConfig and restoreConfig.
Rectangle {
    id: root

    property string mCurrentTitle: ""
    property string mFilePath: ""
    property string mRootPath: g_common.getMSConfigFolderPath()
    property string mBasePath: mRootPath
    property string mConfigPath: mRootPath + "/" + mDeviceName
    property int mIndex: -1
    property int mConfigIndex: 0
    property string mDeviceName: g_image.deviceName
    property string mPicture: "qrc:/common/newUI/configPic1.png"
    property string mPicturePath: ""
    // The profile last chosen on this page.
    property string mCurrentConfig: ""

    signal selectedConfig(string configName)
    signal showConfig(string configName)
    signal mSender(int buttonIndex)
    signal showEditName(string configName)
    // Emitted by the window's rename and restore popups; handled below.
    signal changeDele(string text, string pic)
    signal restoreConfig()

    onSelectedConfig: mCurrentConfig = configName

    // A folder URL is used without its "file:///" prefix.
    function localPath(path) {
        return path.replace(/^file:\/\/\//, "/").replace(/^\/\//, "/")
    }

    function profilePath(name) {
        return mConfigPath + "/" + name + ".json"
    }

    // The folder is read on the pool; the current card is marked once the list shows it (onFolderRead below).
    function initFromFile() {
        h_configView.readFolder(localPath(mConfigPath))
    }

    // After a cloud download or a change of the list elsewhere: the list again, the current profile marked.
    function getItemIndexAgain() {
        initFromFile()
        var name = g_appModel.configPath.replace(/\.json$/i, "")
        showConfig(name)
    }

    function downLoadConfig() {
        getItemIndexAgain()
    }

    function setCurrentConfig(configName, index) {
        mCurrentTitle = configName
        mConfigIndex = index
    }

    // The profile becomes current once the device took it (profileApplied below); one that cannot be used
    // is refused with a tip and the current one stays marked.
    function applyConfig(index, name) {
        mApplying = profilePath(name)
        g_configFileController.applyProfile(mApplying)
    }
    property string mApplying: ""
    Connections {
        target: g_configFileController
        function onProfileApplied(path) {
            if (path !== root.mApplying)
                return
            root.mApplying = ""
            var name = path.substring(path.lastIndexOf("/") + 1).replace(/\.json$/i, "")
            root.mConfigIndex = h_configView.getItemIndex()
            root.selectedConfig(name + ".json")
            root.showConfig(name)
        }
    }

    function cardClicked(index, name) {
        if (index === 0) {
            mSender(25)
            return
        }
        applyConfig(index, name)
    }

    function editCard(index, name) {
        mIndex = index
        mFilePath = profilePath(name)
        showEditName(name)
        mSender(26)
    }

    function deleteCard(index, name) {
        mIndex = index
        mFilePath = profilePath(name)
        mSender(27)
    }

    function restoreCard(index, name) {
        mIndex = index
        mFilePath = profilePath(name)
        mSender(28)
    }

    // The rename confirmed in the dialog: the profile and its picture take the new name; a new picture is
    // stored under it. The current profile's name follows.
    onChangeDele: renameCard(text, pic)
    onRestoreConfig: restoreAskedCard()

    // Whether the card a question was opened on is still the one at its place. The list is another device's once
    // the device went while the question was open (another one opened in its place): the answer then changes
    // nothing, and says so.
    function askedCardShown() {
        if (mIndex >= 1 && mFilePath !== "" && profilePath(h_configView.getItemText(mIndex)) === mFilePath)
            return true
        h_suspension.showTips(1, qsTr("The device changed while the question was open: the profile was left as it was"))
        return false
    }

    function renameCard(text, pic) {
        if (!askedCardShown())
            return
        var name = h_configView.getItemText(mIndex)
        if (text === "") {
            h_suspension.showTips(1, qsTr("The profile name cannot be empty"))
            return
        }
        if (text !== name && h_configView.isFolderHaveSameFile(text)) {
            h_suspension.showTips(1, qsTr("The profile name cannot be the same"))
            return
        }
        if (mIndex < 1 || name === "")
            return
        var folder = localPath(mConfigPath) + "/"
        var isCurrent = g_appModel.configPath === name + ".json"
        // The current profile's new name is kept for the device that is open: without it, the device would not
        // find its profile under the new name when it comes back.
        if (text !== name && isCurrent && !g_deviceCtl.online) {
            h_suspension.showTips(1, qsTr("The device is not connected"))
            return
        }
        if (text !== name) {
            if (!g_configFileController.isProfileName(text)) {
                h_suspension.showTips(1, qsTr("The profile name is not valid"))
                return
            }
            if (!g_configFileController.renameFile(folder + name + ".json", text + ".json")) {
                h_suspension.showTips(1, qsTr("Failed to rename the profile"))
                return
            }
            if (g_configFileController.isConfigFile(folder + name + ".png")
                    && !g_configFileController.renameFile(folder + name + ".png", text + ".png")) {
                // The profile keeps its old name rather than lose its picture.
                g_configFileController.renameFile(folder + text + ".json", name + ".json")
                h_suspension.showTips(1, qsTr("Failed to rename the profile"))
                return
            }
        }
        if (pic.indexOf("qrc") === 0)
            h_configView.savePicture(pic.replace(/^qrc/, ""), folder, text)
        // A profile without a picture file shows the default picture, as the list read from the folder does.
        var picture = folder + text + ".png"
        var image = g_configFileController.isConfigFile(picture) ? FileNames.fileUrl(picture) : ""
        // Under its own name the current profile only takes its new picture: it is no rename.
        if (isCurrent && text !== name)
            h_configView.setCurrentConfigName(folder + name, text, image, mIndex)
        else
            h_configView.changedItemAt(mIndex, text, false, image)
        if (isCurrent)
            showConfig(text)
    }

    // The delete confirmed in the dialog: the current profile stays (the device is set to it), any other goes
    // with its picture.
    function deleteConfig() {
        if (!askedCardShown())
            return
        var name = h_configView.getItemText(mIndex)
        if (mIndex < 1 || name === "")
            return
        if (g_appModel.configPath === name + ".json") {
            console.log("The current configuration cannot be deleted")
            h_suspension.showTips(1, qsTr("The current configuration cannot be deleted"))
            return
        }
        if (!g_configFileController.deleteConfigFile(profilePath(name))) {
            h_suspension.showTips(1, qsTr("Failed to delete the profile"))
            return
        }
        h_configView.deleteItemAt(mIndex)
        mConfigIndex = h_configView.getItemIndex()
    }

    // The factory profile confirmed in the dialog, for the card it was asked on: the current profile is reset
    // with the device, any other card's profile alone.
    function restoreAskedCard() {
        if (!askedCardShown())
            return
        g_configFileController.restoreProfile(localPath(mFilePath))
    }

    color: "transparent"
    onVisibleChanged: if (visible) initFromFile()
    // Another device's profiles: its picture's name, which names the folder, settles a while after the device
    // opened and its list was read (from the folder of the device before).
    onMConfigPathChanged: if (visible) getItemIndexAgain()

    Connections {
        target: h_configView
        function onUpdateCurrentFileName(configName) {
            root.mCurrentTitle = configName
        }
        function onGetItemIndexAgain() {
            root.getItemIndexAgain()
        }
        function onFolderRead() {
            root.mConfigIndex = h_configView.getItemIndex()
        }
    }

    Text {
        id: mTitle
        x: g_resolution.getScaleLength(40)
        y: g_resolution.getScaleLength(30)
        text: qsTr("Configuration setting")
        color: Theme.text
        font.pixelSize: g_resolution.getScaleLength(20)
        font.bold: true
    }

    HConfigModel {
        id: mConfigModel
        configView: h_configView
    }

    GridView {
        id: mGrid
        objectName: "configGrid"
        anchors.top: mTitle.bottom
        anchors.topMargin: g_resolution.getScaleLength(20)
        anchors.left: parent.left
        anchors.leftMargin: g_resolution.getScaleLength(40)
        anchors.right: parent.right
        anchors.bottom: parent.bottom
        clip: true
        cellWidth: g_resolution.getScaleLength(230)
        cellHeight: g_resolution.getScaleLength(210)
        boundsBehavior: Flickable.StopAtBounds
        model: mConfigModel
        T.ScrollBar.vertical: HScrollBar {}

        delegate: Item {
            id: mCard
            readonly property int mCardIndex: index
            readonly property string mCardText: model.text
            readonly property bool mIsAdd: index === 0
            readonly property bool mIsCurrent: !mIsAdd && g_appModel.configPath === model.text + ".json"
            objectName: mIsAdd ? "addCard" : "card_" + model.text
            width: mGrid.cellWidth
            height: mGrid.cellHeight

            Rectangle {
                anchors.fill: parent
                anchors.margins: g_resolution.getScaleLength(10)
                radius: g_resolution.getScaleLength(8)
                color: Theme.white
                border.width: mCard.mIsCurrent ? 2 : 1
                border.color: mCard.mIsCurrent ? Theme.accent : (mCardArea.hovered ? Theme.textMuted : Theme.accentPale)

                HClickArea {
                    id: mCardArea
                    objectName: "cardArea"
                    anchors.fill: parent
                    onClicked: root.cardClicked(index, model.text)
                    onActiveFocusChanged: {
                        if (activeFocus)
                            mGrid.positionViewAtIndex(index, GridView.Contain)
                    }
                }

                Text {
                    visible: mCard.mIsAdd
                    anchors.centerIn: parent
                    anchors.verticalCenterOffset: -g_resolution.getScaleLength(14)
                    text: "+"
                    color: Theme.accent
                    font.pixelSize: g_resolution.getScaleLength(48)
                }
                Text {
                    visible: mCard.mIsAdd
                    anchors.horizontalCenter: parent.horizontalCenter
                    anchors.bottom: parent.bottom
                    anchors.bottomMargin: g_resolution.getScaleLength(40)
                    text: qsTr("Add new configuration file")
                    color: Theme.textSecondary
                    font.pixelSize: g_resolution.getScaleLength(14)
                }

                HPicture {
                    id: mCardPicture
                    objectName: "cardPicture"
                    visible: !mCard.mIsAdd
                    // Below the "current" mark's line.
                    anchors.top: parent.top
                    anchors.topMargin: g_resolution.getScaleLength(28)
                    anchors.horizontalCenter: parent.horizontalCenter
                    width: g_resolution.getScaleLength(120)
                    height: g_resolution.getScaleLength(80)
                    fillMode: Image.PreserveAspectFit
                    // Decoded at the card's size: the picture file may be a photo of any size. Decoded off the
                    // window's thread, too: even at the card's size a large file takes seconds to read, and a
                    // folder holds many cards.
                    sourceSize.width: width
                    sourceSize.height: height
                    cache: false
                    source: mCard.mIsAdd ? "" : (model.image || "qrc:/common/newUI/configPic1.png")
                }
                Text {
                    id: mCardName
                    objectName: "cardName"
                    visible: !mCard.mIsAdd
                    anchors.top: mCardPicture.bottom
                    anchors.topMargin: g_resolution.getScaleLength(8)
                    anchors.horizontalCenter: parent.horizontalCenter
                    width: parent.width - g_resolution.getScaleLength(20)
                    horizontalAlignment: Text.AlignHCenter
                    elide: Text.ElideRight
                    text: FileNames.shown(model.text)
                    color: Theme.text
                    font.pixelSize: g_resolution.getScaleLength(14)
                    font.bold: mCard.mIsCurrent

                    HTextTip {}
                }
                Text {
                    objectName: "currentMark"
                    visible: mCard.mIsCurrent
                    anchors.top: parent.top
                    anchors.left: parent.left
                    anchors.margins: g_resolution.getScaleLength(8)
                    text: qsTr("Current configuration")
                    color: Theme.accent
                    font.pixelSize: g_resolution.getScaleLength(12)
                }
                Row {
                    visible: !mCard.mIsAdd
                    anchors.bottom: parent.bottom
                    anchors.bottomMargin: g_resolution.getScaleLength(10)
                    anchors.horizontalCenter: parent.horizontalCenter
                    spacing: g_resolution.getScaleLength(16)

                    Repeater {
                        model: [
                            { name: "editBtn", normal: "qrc:/common/newUI/editBtn.png",
                              hover: "qrc:/common/newUI/editBtn_hover.png",
                              click: "qrc:/common/newUI/editBtn_click.png" },
                            { name: "restoreBtn", normal: "qrc:/common/newUI/restoreBtn.png",
                              hover: "qrc:/common/newUI/restoreBtn_hover.png",
                              click: "qrc:/common/newUI/restoreBtn_click.png" },
                            { name: "shareBtn", normal: "qrc:/common/newUI/shareBtn.png",
                              hover: "qrc:/common/newUI/shareBtn_hover.png",
                              click: "qrc:/common/newUI/shareBtn_click.png" },
                            { name: "deleteBtn", normal: "qrc:/common/newUI/deleteBtn.png",
                              hover: "qrc:/common/newUI/deleteBtn_hover.png",
                              click: "qrc:/common/newUI/deleteBtn_click.png" }
                        ]
                        KImgBtn {
                            objectName: modelData.name
                            mImgWidth: 22
                            mImgHeight: 22
                            mIsSelected: down
                            mImg: modelData.normal
                            mImgHovered: modelData.hover
                            mImgSel: modelData.click
                            mImgHoveredSel: mImgSel
                            onClicked: {
                                if (modelData.name === "editBtn")
                                    root.editCard(mCard.mCardIndex, mCard.mCardText)
                                else if (modelData.name === "restoreBtn")
                                    root.restoreCard(mCard.mCardIndex, mCard.mCardText)
                                else if (modelData.name === "deleteBtn")
                                    root.deleteCard(mCard.mCardIndex, mCard.mCardText)
                                else
                                    console.log("click shareBtn")
                            }
                        }
                    }
                }
            }
        }
    }
}
