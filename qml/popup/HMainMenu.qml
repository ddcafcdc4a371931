import QtQuick 2.12
import QtQuick.Templates 2.12 as T
import QtQuick.Controls 2.12
import Qt.labs.folderlistmodel 2.12
import PaintLine 1.0
import "qrc:/common"
import "qrc:/control"
import "qrc:/common/fileNames.js" as FileNames
import "qrc:/theme"

// Profile menu of the user label: the current device's profiles, the current one marked. A click applies the
// profile to the device and makes it current.
Rectangle {
    id: root

    property string mCurrentTitle: ""
    property var mFilePath: "file://" + mConfigPath
    property string mRootPath: g_common.getMSConfigFolderPath()
    property string mBasePath: mRootPath
    property string mConfigPath: mRootPath + "/" + mDeviceName
    property int mIndex: -1
    property int mConfigIndex: 0
    property string mDeviceName: g_image.deviceName
    property bool mIsSelected: false

    signal selectdConfig(string configName)
    signal showConfig(string configName)

    function baseName(fileName) {
        return fileName.replace(/\.json$/i, "")
    }

    // The folder listed again.
    function initFromFile() {
        mFolderModel.folder = ""
        mFolderModel.folder = mFilePath
    }

    // The current profile's row again, and its name shown.
    function getItemIndexAgain() {
        mConfigIndex = mFolderModel.indexOf(mFilePath + "/" + g_appModel.configPath)
        mCurrentTitle = baseName(g_appModel.configPath)
        showConfig(mCurrentTitle)
    }

    // The keyboard's focus on the current profile's row (on the first without one).
    function focusCurrent() {
        var row = mList.itemAtIndex(Math.max(0, mConfigIndex))
        if (row)
            row.forceActiveFocus(Qt.TabFocusReason)
    }

    function downLoadConfig() {
        initFromFile()
        getItemIndexAgain()
    }

    // The profile becomes current once the device took it (profileApplied below); one that cannot be used
    // is refused with a tip and the current one stays.
    function apply(index, fileName) {
        mIndex = index
        mApplying = mConfigPath + "/" + fileName
        g_configFileController.applyProfile(mApplying)
    }
    property string mApplying: ""
    Connections {
        target: g_configFileController
        function onProfileApplied(path) {
            if (path !== root.mApplying)
                return
            root.mApplying = ""
            var fileName = path.substring(path.lastIndexOf("/") + 1)
            root.mConfigIndex = root.mIndex
            root.mCurrentTitle = root.baseName(fileName)
            root.selectdConfig(fileName)
        }
    }

    // The height its rows take, with the list's margins; one row's height while the folder is still read.
    readonly property real mContentHeight: Math.max(mList.contentHeight, g_resolution.getScaleLength(32))
                                           + 2 * mList.anchors.margins

    color: Theme.white
    radius: g_resolution.getScaleLength(4)

    FolderListModel {
        id: mFolderModel
        folder: root.mFilePath
        nameFilters: ["*.json"]
        showDirs: false
        sortField: FolderListModel.Name
    }

    ListView {
        id: mList
        objectName: "configList"
        anchors.fill: parent
        anchors.margins: g_resolution.getScaleLength(4)
        clip: true
        model: mFolderModel
        boundsBehavior: Flickable.StopAtBounds
        T.ScrollBar.vertical: HScrollBar {}

        delegate: HClickArea {
            readonly property bool mCurrent: fileName === g_appModel.configPath
            objectName: "config_" + root.baseName(fileName)
            width: mList.width
            height: g_resolution.getScaleLength(32)
            onClicked: root.apply(index, fileName)
            onActiveFocusChanged: {
                if (activeFocus)
                    mList.positionViewAtIndex(index, ListView.Contain)
            }

            Rectangle {
                anchors.fill: parent
                color: parent.hovered ? Theme.secondaryButton : "transparent"
            }
            Text {
                anchors.left: parent.left
                anchors.leftMargin: g_resolution.getScaleLength(12)
                anchors.right: parent.right
                anchors.verticalCenter: parent.verticalCenter
                elide: Text.ElideRight
                text: FileNames.shown(root.baseName(fileName))

                HTextTip {}
                color: parent.mCurrent ? Theme.accent : Theme.text
                font.pixelSize: g_resolution.getScaleLength(13)
                font.bold: parent.mCurrent
            }
            PaintLine {
                anchors.bottom: parent.bottom
                width: parent.width
                height: 1
                color: Theme.accentPale
                penWidth: 1
                Component.onCompleted: setOneLine(0, 0, width, 0)
            }
        }
    }
}
