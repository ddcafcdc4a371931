import QtQuick 2.12
import QtQuick.Controls 2.12
import Model 1.0
import "qrc:/common"
import "qrc:/theme"

// Earlier profile menu: the device's profiles (the list's first entry is the page's "add" card and is left
// out), the current one marked. Choosing one applies it as the profile page does and closes the menu.
Popup {
    id: root

    property string mConfigPath: ""
    property string mCurrentTitle: g_appModel.configPath.replace(/\.json$/i, "")

    signal selectdConfig(string configName)

    // The list read again from the profile folder before the menu shows.
    function showMenu() {
        h_configView.readFolder(mConfigPath.replace(/^file:\/\/\//, "/"))
        open()
    }

    // The profile becomes current once the device took it; one that cannot be used is refused with a tip.
    function applyConfig(name) {
        close()
        mApplying = mConfigPath.replace(/^file:\/\/\//, "/") + "/" + name + ".json"
        g_configFileController.applyProfile(mApplying)
    }
    property string mApplying: ""
    Connections {
        target: g_configFileController
        function onProfileApplied(path) {
            if (path !== mApplying)
                return
            mApplying = ""
            selectdConfig(path.substring(path.lastIndexOf("/") + 1))
        }
    }

    width: g_resolution.getScaleLength(180)
    height: Math.min(g_resolution.getScaleLength(260), mList.contentHeight + 2 * padding)
    padding: g_resolution.getScaleLength(2)
    background: Rectangle {
        color: Theme.panelBackground
        border.width: 1
        border.color: Theme.border
    }

    HConfigModel {
        id: mModel
        configView: h_configView
    }

    contentItem: ListView {
        id: mList
        clip: true
        model: mModel
        boundsBehavior: Flickable.StopAtBounds
        delegate: KQuorMacroFolderItem1 {
            objectName: "config_" + model.text
            visible: index > 0
            height: index > 0 ? g_resolution.getScaleLength(28) : 0
            mText: model.text
            mIsSelect: model.text === root.mCurrentTitle
            mBgColorSel: Theme.accentPale
            mColorSel: Theme.accent
            onClicked: root.applyConfig(model.text)
        }
    }
}
