import QtQuick 2.12
import "qrc:/common"
import "qrc:/control"
import "qrc:/panel"
import "qrc:/theme"

// Macro page: the library of macros on the left, the events of the chosen macro in the editor, and its play
// settings below. Nothing reaches the macro file before "Save"; "Cancel" reads the file again.
Item {
    id: root

    // A rename in the library is in progress.
    property bool selecting: false
    property bool isChange: false

    signal sendChange(bool change)

    onIsChangeChanged: sendChange(isChange)

    function closeEditor() {
        mEditor.closeItemMenu()
        mFolder.closeMenu()
    }

    // The macro in the editor went (renamed or deleted): nothing is open any more.
    function updatefileName() {
        if (mEditor.mRecoding)
            mEditor.startRecoding()
        mEditor.mCurrentFile = ""
        g_macroList.resetMacroList()
        h_macroType.resetMacroType()
        isChange = false
    }

    function openMacro(path) {
        mEditor.initFromFile(path)
        isChange = false
    }

    // Whether the page holds work of the user's that is in no file yet: edits, a recording, a rename. The window
    // keeps the page made while it does.
    function holdsWork() {
        return isChange || selecting || mEditor.mRecoding
    }

    // What the page shows beyond the files: the folder listed, the macro chosen in it and the one in the editor.
    // A page made again is given it back (showState), and shows what the page it replaces showed.
    function shownState() {
        return { "folder": mFolder.mBasePath, "chosen": mFolder.mCurrentFile, "open": mEditor.mCurrentFile }
    }
    function showState(state) {
        mFolder.mBasePath = state.folder
        mFolder.mCurrentFile = state.chosen
        mFolder.reload()
        if (state.open !== "")
            openMacro(state.open)
    }

    function save() {
        sendChange(false)
        if (mEditor.mRecoding)
            mEditor.startRecoding()
        var file = mEditor.mCurrentFile
        if (file === "")
            return
        var name = file.substring(file.lastIndexOf("/") + 1).replace(/\.json$/, "")
        h_macroType.setMacroName(name, true)
        // Written off the window's thread; the answer comes in onFileSaved.
        g_macroList.saveFile(file)
    }

    // A file that could not be written said why itself (the tip names the file and the reason). One written is read
    // again, unless the events were changed while it was being written: those changes are the user's, still to save.
    Connections {
        target: g_macroList
        function onFileSaved(path, ok, current) {
            if (!ok)
                return
            h_suspension.showTips(0, qsTr("Saved successfully"))
            if (!current || path !== mEditor.mCurrentFile)
                return
            mEditor.initFromFile(path)
            root.isChange = false
        }
    }

    function cancel() {
        if (mEditor.mRecoding)
            mEditor.startRecoding()
        if (mEditor.mCurrentFile !== "")
            mEditor.initFromFile(mEditor.mCurrentFile)
        isChange = false
    }

    function selectPlayType(type) {
        h_macroType.selectPlayType(type, true)
        isChange = true
    }

    // A path of the library after a rename of before to after (a file or a folder above it); others unchanged.
    function renamedPath(path, before, after) {
        if (path === before)
            return after
        if (path.indexOf(before + "/") === 0)
            return after + path.substring(before.length)
        return path
    }

    // A rename from the key-setting dialog's list as well: the macro open in the editor, the one chosen and the
    // folder shown follow it, so that "Save" writes the renamed file rather than a new one under the old name.
    Connections {
        target: h_macroName
        function onEntryRenamed(before, after) {
            mEditor.mCurrentFile = root.renamedPath(mEditor.mCurrentFile, before, after)
            mFolder.mCurrentFile = root.renamedPath(mFolder.mCurrentFile, before, after)
            var shown = mFolder.localPath(mFolder.mBasePath)
            if (root.renamedPath(shown, before, after) !== shown)
                mFolder.mBasePath = root.renamedPath(shown, before, after)
        }
    }

    // The key-setting dialog shows the same library list: the page's folder is listed again when it shows.
    onVisibleChanged: {
        if (visible)
            mFolder.reload()
        else
            closeEditor()
    }

    Rectangle {
        id: mLibrary
        anchors.left: parent.left
        anchors.top: parent.top
        anchors.bottom: parent.bottom
        anchors.margins: g_resolution.getScaleLength(20)
        width: g_resolution.getScaleLength(260)
        radius: g_resolution.getScaleLength(8)
        color: Theme.white

        Text {
            id: mLibraryTitle
            anchors.left: parent.left
            anchors.top: parent.top
            anchors.margins: g_resolution.getScaleLength(12)
            text: qsTr("Macro list")
            color: Theme.text
            font.pixelSize: g_resolution.getScaleLength(16)
            font.bold: true
        }
        KImgBtn {
            objectName: "addMacro"
            anchors.right: parent.right
            anchors.rightMargin: g_resolution.getScaleLength(10)
            anchors.verticalCenter: mLibraryTitle.verticalCenter
            width: g_resolution.getScaleLength(24)
            height: width
            mImg: "qrc:/common/newUI/Macro/macro_add_btn.png"
            onClicked: mFolder.createMacro()
        }
        FMacroFolder {
            id: mFolder
            objectName: "macroFolder"
            anchors.top: mLibraryTitle.bottom
            anchors.left: parent.left
            anchors.right: parent.right
            anchors.bottom: parent.bottom
            anchors.margins: g_resolution.getScaleLength(8)
            mHoldsWork: root.isChange || mEditor.mRecoding
            mOpenFile: mEditor.mCurrentFile
            onSelectedItem: root.openMacro(filePath)
            onRenameState: root.selecting = state
            // The macro in the editor was renamed: it stays open under its new name.
            onSaveFile: mEditor.mCurrentFile = filePath
            onUpdatefileName: root.updatefileName()
        }
    }

    Rectangle {
        id: mEditorFrame
        anchors.left: mLibrary.right
        anchors.right: parent.right
        anchors.top: parent.top
        anchors.bottom: mSettings.top
        anchors.margins: g_resolution.getScaleLength(20)
        radius: g_resolution.getScaleLength(8)
        color: Theme.white

        FMacroEditor_new {
            id: mEditor
            objectName: "macroEditor"
            anchors.fill: parent
            onStartFocus: root.isChange = true
            onMacroValueChange: root.isChange = true
        }
    }

    Item {
        id: mSettings
        anchors.left: mLibrary.right
        anchors.right: parent.right
        anchors.bottom: parent.bottom
        anchors.leftMargin: g_resolution.getScaleLength(20)
        anchors.rightMargin: g_resolution.getScaleLength(20)
        anchors.bottomMargin: g_resolution.getScaleLength(20)
        height: g_resolution.getScaleLength(g_appModel.language === "zh" ? 90 : 170)
        enabled: mEditor.mCurrentFile !== "" && !mEditor.mRecoding

        // The play settings: the Chinese texts fit two to a row, the English ones take a column.
        Grid {
            id: mPlayTypes
            objectName: "playSettings"
            anchors.left: parent.left
            anchors.right: mButtons.left
            anchors.top: parent.top
            columns: g_appModel.language === "zh" ? 2 : 1
            rowSpacing: g_resolution.getScaleLength(6)
            columnSpacing: g_resolution.getScaleLength(20)

            Repeater {
                model: [
                    {type: "1", text: qsTr("Number of cycles"), tip: qsTr("Cycle macro n times")},
                    {type: "2", text: qsTr("Use the assigned key to switch playback on / off"),
                     tip: qsTr("Click the key to start playing the macro, and click again to stop playing")},
                    {type: "3", text: qsTr("Play when pressed"),
                     tip: qsTr("Press the key to start playing macros, and lift the key to stop playing")}
                ]
                delegate: Row {
                    spacing: g_resolution.getScaleLength(6)
                    FCheckBox {
                        id: mBox
                        objectName: "playType" + modelData.type
                        anchors.verticalCenter: parent.verticalCenter
                        mIsSelected: h_macroType.currentIndex === modelData.type
                        text: modelData.text
                        onToggled: {
                            root.selectPlayType(modelData.type)
                            // The choice shown follows the settings, also after a click on the chosen one.
                            mIsSelected = Qt.binding(function() { return h_macroType.currentIndex === modelData.type })
                            checked = mIsSelected
                        }
                    }
                    Item {
                        anchors.verticalCenter: parent.verticalCenter
                        width: g_resolution.getScaleLength(16)
                        height: width
                        Image {
                            asynchronous: true
                            anchors.fill: parent
                            source: "qrc:/common/newUI/Macro/macro_tips.png"
                        }
                        // Hover only: the sign is no control.
                        MouseArea {
                            id: mTipArea
                            anchors.fill: parent
                            acceptedButtons: Qt.NoButton
                            hoverEnabled: true
                        }
                        FBtnTips {
                            anchors.bottom: parent.top
                            anchors.horizontalCenter: parent.horizontalCenter
                            z: 3
                            mVisible: mTipArea.containsMouse
                            mText: modelData.tip
                        }
                    }
                    FNumField_macro {
                        objectName: "timesField"
                        visible: modelData.type === "1"
                        anchors.verticalCenter: parent.verticalCenter
                        enabled: h_macroType.currentIndex === "1"
                        mOffReason: qsTr("Choose \"Number of cycles\" to set how many times the macro plays")
                        mValue: h_macroType.value
                        onAddBtnClicked: {
                            h_macroType.addTimes(true)
                            root.isChange = true
                        }
                        onReduceBtnClicked: {
                            h_macroType.reduceTimes(true)
                            root.isChange = true
                        }
                        onInputValue: {
                            h_macroType.setTimes(value, true)
                            root.isChange = true
                        }
                    }
                }
            }
            FCheckBox {
                objectName: "ignoreDelay"
                mIsSelected: h_macroType.ignoreTime
                text: qsTr("Ignore delay between times")
                onToggled: {
                    h_macroType.setIgnoreTimeType(checked, true)
                    root.isChange = true
                    mIsSelected = Qt.binding(function() { return h_macroType.ignoreTime })
                }
            }
        }

        Column {
            id: mButtons
            anchors.right: parent.right
            anchors.bottom: parent.bottom
            spacing: g_resolution.getScaleLength(8)
            KImgBtn {
                objectName: "resetPlay"
                anchors.right: parent.right
                width: g_resolution.getScaleLength(24)
                height: width
                mImg: "qrc:/common/newUI/Macro/macro_reset_btn.png"
                mImgHovered: "qrc:/common/newUI/Macro/macro_reset_btn_hover.png"
                onClicked: {
                    h_macroType.resetMacroType()
                    root.isChange = true
                }
            }
            Row {
                spacing: g_resolution.getScaleLength(10)
                KTxtBtn {
                    objectName: "cancel"
                    width: g_resolution.getScaleLength(100)
                    height: g_resolution.getScaleLength(34)
                    mText: qsTr("Cancel")
                    mColor: Theme.text
                    mBgColor: Theme.secondaryButton
                    mBgColorHovered: Theme.accentPale
                    mRadius: 4
                    onClicked: root.cancel()
                }
                HButton {
                    objectName: "save"
                    width: g_resolution.getScaleLength(100)
                    height: g_resolution.getScaleLength(34)
                    mTextName: qsTr("Save")
                    mColor: Theme.accent
                    onClicked: root.save()
                }
            }
        }
    }
    // Why the play settings and their buttons cannot act now.
    HReasonTip {
        objectName: "settingsReason"
        anchors.fill: mSettings
        mOff: !mSettings.enabled
        mText: mEditor.mRecoding ? qsTr("Stop recording to change how the macro plays or to save it")
                                 : qsTr("Choose a macro in the list to set how it plays")
    }
}
