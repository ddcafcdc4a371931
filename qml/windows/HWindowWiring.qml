import QtQml 2.12

// What the main window does on the signals of its pages and popups: the window hands each one to wire() once it is
// made. Made inside the main window, so the window's functions and ids are in its scope as in the window's own
// document.
QtObject {
    // What the window does on the signals of the pages and popups made from their documents.
    function wire(name, object) {
        switch (name) {
        case "page1":
            object.showConfig.connect(function(configName) {
                mLabelUser.setCurrentConfig(configName, object.mConfigIndex)
                object.setCurrentConfig(configName, object.mConfigIndex)
            })
            object.showEditName.connect(function(configName) { popup(26).mName = configName })
            object.mSender.connect(mGeter)
            break
        case "page8":
            // A language switch closes the profile menu; the navigation bar stays expanded or folded as it was,
            // its entries taking the new texts where they are.
            object.hideSubWindow.connect(function() {
                mLabelUser.mIsSelect = false
            })
            object.mSender.connect(mGeter)
            object.openPairing.connect(function() { showRectangle(3) })
            object.offerProgram.connect(offerProgram)
            object.offerFirmware.connect(function(version) {
                popup(18).mNewVersion = version
                mGeter(18)
            })
            break
        case "page9":
            object.changeHeadportrait.connect(mLabelUser.changeHeadportrait)
            object.mSender.connect(mGeter)
            break
        case "popup1":
            object.sigLoginSuccessful.connect(function() { updatewindow(9) })
            object.mRectangle.connect(function(index) {
                object.close()
                showRectangle(index)
            })
            object.mClosing.connect(function() { mNavigationBar.showcheckBox(mRecord) })
            object.mSender.connect(mGeter)
            break
        case "popup2":
        case "popup9":
            object.mClosing.connect(function() { mNavigationBar.showcheckBox(mRecord) })
            object.mSender.connect(mGeter)
            break
        case "popup6":
            object.mSender.connect(function() {
                if (mRectangles[4])
                    mRectangles[4].visible = false
                g_configCommon.clearUserInfo()
                startPageOfDevice()
                mGeter(1)
            })
            break
        case "popup10":
            object.sigLogoutSuccess.connect(startPageOfDevice)
            break
        case "popup12":
            object.mSender.connect(mGeter)
            object.downloaded.connect(function() { page(1).downLoadConfig() })
            break
        case "popup13":
        case "popup14":
        case "popup15":
        case "popup21":
        case "rectangle3":
        case "rectangle4":
            object.mSender.connect(mGeter)
            break
        case "popup16":
            object.mSender.connect(mGeter)
            object.siglogout.connect(startPageOfDevice)
            break
        case "popup17":
            // 1: the download started, its progress is shown; 0: closed.
            object.mSender.connect(function(buttonIndex) {
                mGeter(0)
                if (buttonIndex === 1)
                    progressBar().open()
            })
            break
        case "popup18":
            object.mSender.connect(function() {
                var restore = firmwareRestore()
                restore.mImg = g_uiManager.firmwarePicture(g_image.deviceName)
                restore.mModel = ""
                restore.open()
            })
            break
        case "popup20":
            object.mSender.connect(function(buttonIndex) {
                if (mPopups[21])
                    mPopups[21].hideWarning()
                showRectangle(buttonIndex)
            })
            object.mPopUp.connect(mGeter)
            break
        case "popup23":
            object.mSender.connect(function() {
                if (mRectangles[3])
                    mRectangles[3].visible = false
                g_deviceCtl.slot_reloadMouse()
            })
            break
        case "popup25":
            // Into the current device's folder of profiles.
            object.createConfig.connect(function(pic, text) {
                // A new profile is filled from the device's factory profile: without the device it would be a
                // file that holds nothing.
                if (!g_deviceCtl.online) {
                    h_suspension.showTips(1, qsTr("The device is not connected"))
                    return
                }
                var folder = g_common.getMSConfigFolderPath() + "/" + g_image.deviceName
                if (g_configFileController.createConfig(folder, text))
                    h_configView.savePicture(pic.replace(/^qrc/, ""), folder + "/", text)
                page(1).initFromFile()
            })
            break
        case "popup26":
            object.changeDele.connect(function(text, pic) { page(1).changeDele(text, pic) })
            break
        case "popup27":
            object.deleteConfig.connect(function() { page(1).deleteConfig() })
            break
        case "popup28":
            object.hRestoreConfig.connect(function() { page(1).restoreConfig() })
            break
        case "selectEquipment":
            object.showCloseBtn(mEquipmentCloseShown)
            object.showSelectEquipment.connect(equipmentPickerShown)
            object.mChooser = switchDevice
            break
        case "selectMouseConfig":
            object.mSender.connect(questionAsked)
            break
        case "firmwareRestore":
            object.mSender.connect(function(buttonIndex) {
                if (buttonIndex === 19)
                    firmwareSuccess().open()
            })
            break
        }
    }
}
