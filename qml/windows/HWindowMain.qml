import QtQuick 2.12
import QtQuick.Window 2.12
import "qrc:/common"
import "qrc:/control"
import "qrc:/popup"
import "qrc:/common/deviceNames.js" as DeviceNames
import "qrc:/theme"

// The main window: a frameless window holding the title bar, the navigation bar, the user label, the pages and the
// popups. A page or popup is made the first time it is shown or reached (page(n), popup(n), rectangle(n) and the
// makers below them), its document read only then; a page shown by the navigation is made in slices between frames
// (makeSoon). A popup is kept once made; a page the user left is destroyed a few seconds later (releaseHiddenPages),
// except the device's own page and the pages that hold unsaved work. What the start page shows is made at start: the
// title bar, the device card, the user label and the panel of a missing device. The popups the program opens by its
// own signals (the busy indicator, the device picker, the question of a device that matches no profile) are made
// when the signal first comes, the window listening in their place until then: the window reads no Qt Quick
// templates before it is shown. Every popup is modal and lays the one grey of the window's popups over the whole
// window behind it (HPopupBase): nothing behind a question or a dialog takes a click. The window is shown once it is
// placed, so that it is mapped where it stays.
Window {
    id: mWindow

    property point mClickPos: "0,0"
    property int mRecord: 1
    property var mPages: []
    property var mPopups: []
    property var mRectangles: []
    // The numbers that hold a popup, whether it was made yet or not.
    readonly property var mPopupNumbers: Object.keys(mPopupDocuments).map(Number).sort(function(a, b) {
        return a - b
    })
    // The document of each numbered popup and full-window panel (in the popup folder), and the object names the
    // program and its tests reach some of them by.
    readonly property var mPopupDocuments: ({
        1: "HLogin_new", 2: "FRegister_new", 6: "FResetSuccess_new", 7: "FRegisterSuccess_new", 8: "FNotReceived_new",
        9: "FPleaseLogin", 10: "FLogout_new", 11: "FUploadConfig_new", 12: "FDownloadConfig_new",
        13: "HCheckSoftware_new", 14: "HCheckFirmware_new", 15: "HRestoreSetting_new", 16: "HModifyPassword",
        17: "HVersionUpdate_new", 18: "HFirmwareUpdate_new", 20: "FAwakenFail", 21: "FAwakenMosue",
        23: "FPairngSuccess_new", 24: "HMask", 25: "HAddConfig", 26: "HEditConfig", 27: "HDeleteConfig",
        28: "HRestoreConfig"
    })
    readonly property var mPopupObjectNames: ({ 1: "login", 9: "pleaseLogin", 10: "logout", 21: "awakenMouse" })
    readonly property var mRectangleDocuments: ({ 3: "FPairingInterface_new", 4: "FForpassword_new" })
    // What was made on demand so far, by object name: the pages of both kinds of device stay until they are released.
    property var mMade: ({})
    // What is being made in slices (makeSoon), by object name: its incubator, once the document is read, and who
    // waits for it.
    property var mMaking: ({})
    // The page asked for last: shown once it is made; and the page shown.
    property int mWantedPage: 0
    property int mShownPage: 0
    // The pages hidden by a change of page since the last release, by number (see releaseHiddenPages).
    property var mHidden: ({})
    // What the pages released showed that no model keeps (see shownState), by page number, until they are made again.
    property var mPageStates: ({})
    property bool mDevCard: false
    property bool mShowTips: true
    property int mDevHeight: g_resolution.getScaleLength(38)
    property int mCounter: 6
    property bool mSubWindowShown: false
    // The device picker's close button, as the device controller last asked, for a picker not made yet.
    property bool mEquipmentCloseShown: false

    // Whether the window has shown its first frame, whether the busy indicator was asked for before it, and whether
    // it is asked for while it is still being made (the window then takes no input, as under the indicator).
    property bool mFirstFrameShown: false
    property bool mBusyAfterFirstFrame: false
    property bool mBusyPending: false
    function firstFrameShown() {
        mWindow.frameSwapped.disconnect(firstFrameShown)
        mFirstFrameShown = true
        if (!mBusyAfterFirstFrame)
            return
        makeSoon("loadDialog", "qrc:/popup/HLoadDialog_new.qml", mWindow, { "objectName": "loadDialog" },
                 function(dialog) {
                     mBusyPending = false
                     if (h_loaddialog.remainingMs() > 0)
                         dialog.startLoading()
                 },
                 // Not to be had: the window takes input again rather than waiting under nothing.
                 function() { mBusyPending = false })
    }

    // The screen's available area: the window is placed and dragged within it.
    readonly property rect mArea: g_uiManager.availableArea()
    readonly property int mMinX: mArea.width > 0 ? mArea.x : 0
    readonly property int mMinY: mArea.height > 0 ? mArea.y : 0
    readonly property int mMaxX: Math.max(mMinX, (mArea.width > 0 ? mArea.x + mArea.width
                                                                   : Screen.desktopAvailableWidth) - width)
    readonly property int mMaxY: Math.max(mMinY, (mArea.height > 0 ? mArea.y + mArea.height
                                                                    : Screen.desktopAvailableHeight) - height)

    flags: Qt.FramelessWindowHint | Qt.WindowMinimizeButtonHint | Qt.Window
    // Shown once it is placed and its first items are made (Component.onCompleted): it is mapped where it stays.
    visible: false
    width: g_resolution.getScaleLength(1200)
    height: g_resolution.getScaleLength(760)
    title: qsTr("Corvane")
    color: Theme.secondaryButton

    // Shows page n from program logic, with its navigation entry checked.
    function updatewindow(n) {
        showPage(n)
        mNavigationBar.showcheckBox(n)
    }

    function initWindow() {
        mNavigationBar.state = "changeParent"
        subWindow.raise()
        mNavigationBar.showSidebar()
    }

    function showWindow() {
        requestActivate()
        show()
    }

    function hideWindow() {
        visibility = Window.Hidden
    }

    function minimumWindow() {
        visibility = Window.Minimized
    }

    function showRectangle(n) {
        for (var i = 0; i < mRectangles.length; ++i) {
            if (mRectangles[i])
                mRectangles[i].visible = false
        }
        var shown = rectangle(n)
        if (shown)
            shown.visible = true
    }

    // The object made from the document at url under parentObject, with the given initial properties, if any, and
    // wired to the window: made the first time it is asked for under that name (the document is read then).
    function made(name, url, parentObject, properties) {
        var object = mMade[name]
        if (object)
            return object
        var pending = mMaking[name]
        if (pending && pending.incubator) {
            // Being made in slices: finished now.
            pending.incubator.forceCompletion()
            if (mMade[name])
                return mMade[name]
        }
        var maker = Qt.createComponent(url)
        object = maker.createObject(parentObject, properties || {})
        if (!object) {
            console.log("[Error] could not make", name, maker.errorString())
            return null
        }
        adopt(name, object)
        return object
    }

    // The object made under that name, as made() makes it, but in slices between frames, so that no turn of the event
    // loop holds a frame back: the document is read on the engine's loader thread, then the object is incubated a
    // few items at a time (its repeaters' items too). then(object) follows once it is made; at once when it was.
    // failed(), when given, follows instead when the document or the object cannot be made.
    function makeSoon(name, url, parentObject, properties, then, failed) {
        if (mMade[name]) {
            then(mMade[name])
            return
        }
        var pending = mMaking[name]
        if (pending) {
            pending.then.push(then)
            if (failed)
                pending.failed.push(failed)
            return
        }
        pending = { "incubator": null, "then": [then], "failed": failed ? [failed] : [] }
        mMaking[name] = pending
        // The document or the object could not be made: whoever waits hears it once.
        var giveUp = function() {
            console.log("[Error] could not make", name, maker.errorString())
            if (mMaking[name] === pending)
                delete mMaking[name]
            // Made meanwhile by made(): whoever waited has it.
            if (mMade[name])
                return
            for (var i = 0; i < pending.failed.length; ++i)
                pending.failed[i]()
        }
        var maker = Qt.createComponent(url, Component.Asynchronous)
        var listening = false
        // (The document or the object may be ready while the window goes away: its properties are gone then, and
        // nothing is made.)
        var incubate = function() {
            if (maker.status === Component.Loading)
                return
            // Heard once: the connection would keep the document from being dropped once nothing is made of it.
            if (listening)
                maker.statusChanged.disconnect(incubate)
            listening = false
            if (typeof mMade === "undefined" || !mMade)
                return
            // Made meanwhile by made(), or failed to load.
            if (mMade[name] || maker.status !== Component.Ready) {
                if (maker.status === Component.Error)
                    giveUp()
                else if (mMaking[name] === pending)
                    delete mMaking[name]
                return
            }
            var incubator = maker.incubateObject(parentObject, properties || {}, Qt.Asynchronous)
            pending.incubator = incubator
            var finished = function() {
                if (typeof mMade === "undefined" || !mMade)
                    return
                var status = incubator.status
                if (status === Component.Ready) {
                    if (!mMade[name])
                        adopt(name, incubator.object)
                } else if (status === Component.Error) {
                    giveUp()
                }
                // Done, the incubator is let go: kept, it kept the document, which then stayed with all it had read
                // (its types, its compiled code) after the page was released.
                if (status !== Component.Loading) {
                    incubator.onStatusChanged = null
                    pending.incubator = null
                    incubator = null
                }
            }
            if (incubator.status === Component.Loading)
                incubator.onStatusChanged = finished
            else
                finished()
        }
        if (maker.status === Component.Loading) {
            listening = true
            maker.statusChanged.connect(incubate)
        } else {
            incubate()
        }
    }

    // Whether a page is being made in slices: its document may still be read on the engine's loader thread.
    function makingSoon() {
        return Object.keys(mMaking).length > 0
    }

    // An object made under that name: wired to the window, kept, and handed to whoever waited for it.
    function adopt(name, object) {
        mWiring.wire(name, object)
        var all = mMade
        all[name] = object
        mMade = all
        var pending = mMaking[name]
        if (pending) {
            delete mMaking[name]
            for (var i = 0; i < pending.then.length; ++i)
                pending.then[i](object)
        }
    }

    // Wires each page and popup as it is made (adopt()).
    HWindowWiring {
        id: mWiring
    }

    // The document of page n for the kind of device shown (3 and 5 differ between mouse and keyboard).
    function pageMaker(n) {
        var keyboard = mDeviceContent.mShownType === 2
        switch (n) {
        case 1: return ["page1", "qrc:/page/HPageConfig.qml"]
        case 2: return ["page2", "qrc:/page/HPageCpi.qml"]
        case 3: return keyboard ? ["pageKbSetting", "qrc:/page/FPageKbSetting.qml"]
                                : ["pageParameter", "qrc:/page/HPageParameter.qml"]
        case 4: return ["page4", "qrc:/page/FPageOled.qml"]
        case 5: return keyboard ? ["pageKbLight", "qrc:/page/FPageKbLight.qml"] : ["pageLight", "qrc:/page/HPageLight.qml"]
        case 6: return ["page6", "qrc:/page/FPageShare.qml"]
        case 7: return ["page7", "qrc:/page/FPageMacro.qml"]
        case 8: return ["page8", "qrc:/page/HPageSupport.qml"]
        case 9: return ["page9", "qrc:/page/HPageUser.qml"]
        }
        return null
    }

    // Page n, made now if it was not yet (finished at once if it is being made in slices); null for a number without
    // a page.
    function page(n) {
        if (!mPages[n]) {
            var maker = pageMaker(n)
            if (!maker)
                return null
            var object = made(maker[0], maker[1], mDeviceContent, { "objectName": maker[0], "visible": false })
            if (object)
                registerMadePage(n, object)
        }
        return mPages[n] || null
    }

    // Page n, made in slices between frames (see makeSoon) when it was not made yet; then(page) follows once it is.
    function pageSoon(n, then) {
        var maker = pageMaker(n)
        if (!maker)
            return
        makeSoon(maker[0], maker[1], mDeviceContent, { "objectName": maker[0], "visible": false }, function(object) {
            // The kind of device may have changed meanwhile: page n is then another document.
            var now = pageMaker(n)
            if (!now || now[0] !== maker[0])
                return
            registerMadePage(n, object)
            then(object)
        })
    }

    function registerMadePage(n, object) {
        if (mPages[n] === object)
            return
        object.anchors.fill = mDeviceContent
        registerPage(n, object)
        // A page made again shows what the one released showed.
        var state = mPageStates[n]
        if (state !== undefined) {
            delete mPageStates[n]
            if (typeof object.showState === "function")
                object.showState(state)
        }
    }

    // Popup n, made now if it was not yet; null for a number without a popup.
    function popup(n) {
        if (!mPopups[n] && mPopupDocuments[n]) {
            var properties = mPopupObjectNames[n] ? { "objectName": mPopupObjectNames[n] } : undefined
            var object = made("popup" + n, "qrc:/popup/" + mPopupDocuments[n] + ".qml", mWindow, properties)
            if (object)
                registerPopup(n, object)
        }
        return mPopups[n] || null
    }

    // The full-window panel n (3: pairing, 4: forgotten password), made now if it was not yet.
    function rectangle(n) {
        if (!mRectangles[n] && mRectangleDocuments[n]) {
            var object = made("rectangle" + n, "qrc:/popup/" + mRectangleDocuments[n] + ".qml", mRectangleLayer,
                              { "visible": false })
            if (object) {
                object.anchors.fill = mRectangleLayer
                registerRectangle(n, object)
            }
        }
        return mRectangles[n] || null
    }

    // The dialogs of the firmware and the program's download, and the notice that the firmware cannot be updated
    // here, made when first opened.
    function firmwareRestore() {
        return made("firmwareRestore", "qrc:/popup/FFirmwareRestore.qml", mWindow, { "objectName": "firmwareRestore" })
    }
    function firmwareSuccess() {
        return made("firmwareSuccess", "qrc:/popup/FFirmwareSuccess.qml", mWindow, { "objectName": "firmwareSuccess" })
    }
    function progressBar() {
        return made("progressBar", "qrc:/popup/HProgressBar_new.qml", mWindow, { "objectName": "progressBar" })
    }
    function systemNotice() {
        return made("systemNotice", "qrc:/popup/HSystemNotice.qml", mWindow, { "objectName": "systemNotice" })
    }
    // The popups the program opens by its own signals, made when the first one comes.
    function loadDialog() {
        return made("loadDialog", "qrc:/popup/HLoadDialog_new.qml", mWindow, { "objectName": "loadDialog" })
    }
    function selectEquipment() {
        return made("selectEquipment", "qrc:/popup/HSelectEquipment.qml", mWindow, { "objectName": "selectEquipment" })
    }
    function selectMouseConfig() {
        return made("selectMouseConfig", "qrc:/popup/FSelectMouseConfig_new.qml", mWindow,
                    { "objectName": "selectMouseConfig" })
    }

    // The handlers of the popups made on demand and of the busy object act only while the window lives: one called
    // while the window goes away finds its properties gone (a plain look-up by name would throw) and does nothing.

    // The question of a device that matches no profile (modal, as every popup).
    function questionAsked() {
        if (typeof mPopups === "undefined" || !mPopups)
            return
        selectMouseConfig().open()
    }

    // The busy indicator, for the program's busy object. Asked for before the window's first frame (the program
    // check at start), it is made in slices after that frame instead, so that the window is mapped and painted
    // without waiting for it and for the controls' templates it reads; it opens once made if the busy object still
    // asks for it then.
    function showBusy() {
        if (typeof mPopups === "undefined" || !mPopups)
            return
        if (!mFirstFrameShown && !mMade["loadDialog"]) {
            mBusyAfterFirstFrame = true
            mBusyPending = true
            return
        }
        loadDialog().startLoading()
    }
    function hideBusy() {
        if (typeof mPopups === "undefined" || !mPopups)
            return
        mBusyPending = false
        if (mMade["loadDialog"])
            mMade["loadDialog"].stopLoading()
    }

    // The device picker shown or hidden (status), whether it was made yet or not.
    function equipmentPickerShown(status) {
        if (typeof mPopups === "undefined" || !mPopups)
            return
        if (status)
            selectEquipment().visible = true
        // The other device stays within reach while more than one is connected.
        mLabelUser.showMChangeEquipment(status || h_equipmentList.getItemSize() > 1)
    }

    // The device card is large on the device's own page (DPI or keys) and small elsewhere.
    function setDeviceCard(index) {
        var large = (index === 2 && g_image.deviceType === 1) || (index === 3 && g_image.deviceType === 2)
        mDevCard = large
        mShowTips = large
        mDevHeight = g_resolution.getScaleLength(large ? 84 : 38)
    }

    // Shows page n; a page not made yet is made in slices first, the page shown before staying until then. A page
    // made for a click the user overtook with another is released like a page left.
    function showPage(buttonIndex) {
        mWantedPage = buttonIndex
        if (!mPages[buttonIndex] && pageMaker(buttonIndex)) {
            // The pages left before the one shown go now rather than once this one is made, and in the next turn,
            // once their objects are deleted, what they left is collected before this page is made: it then takes
            // the memory they held.
            releaseHiddenPages(-1)
            Qt.callLater(function() {
                g_uiManager.collectBeforeMaking()
                pageSoon(buttonIndex, function() {
                    if (mWantedPage === buttonIndex) {
                        showMadePage(buttonIndex)
                    } else if (!keptPage(buttonIndex)) {
                        mHidden[buttonIndex] = true
                        mReleaseTimer.restart()
                    }
                })
            })
            return
        }
        showMadePage(buttonIndex)
    }

    function showMadePage(buttonIndex) {
        var left = -1
        for (var i = 0; i < mPages.length; ++i) {
            if (mPages[i] && i !== buttonIndex) {
                if (mPages[i].visible && !keptPage(i)) {
                    mHidden[i] = true
                    left = i
                }
                mPages[i].visible = false
            }
        }
        delete mHidden[buttonIndex]
        var shown = page(buttonIndex)
        if (shown)
            shown.visible = true
        mShownPage = shown ? buttonIndex : 0
        setDeviceCard(buttonIndex)
        // Only the page just left waits for the user to come back; those left before it go now, so that a walk
        // through the pages holds no more than two of them besides those the window keeps.
        releaseHiddenPages(left)
        if (left >= 0)
            mReleaseTimer.restart()
    }

    // Whether page n stays made once it was: the pages that hold work of the user's that no model keeps (a picture
    // being drawn; the macro page while a macro is edited, recorded or renamed). The device's own page goes like
    // the others: everything it shows is in the models, and it is made again in a few frames when the user comes
    // back, while kept it held its keys, its key dialog and what its documents read through every other page.
    function keptPage(n) {
        if (n === 7)
            return !!mPages[7] && mPages[7].holdsWork()
        return n === 4
    }

    // The pages hidden by a change of page and not shown since, but page `except`, are destroyed, and what they
    // held given back.
    function releaseHiddenPages(except) {
        var released = false
        var waiting = {}
        for (var key in mHidden) {
            var n = Number(key)
            var object = mPages[n]
            if (n === except) {
                waiting[n] = true
                continue
            }
            if (!object || object.visible || n === mWantedPage || keptPage(n))
                continue
            registerPage(n, null)
            var all = mMade
            delete all[object.objectName]
            mMade = all
            if (typeof object.shownState === "function")
                mPageStates[n] = object.shownState()
            object.destroy()
            released = true
        }
        mHidden = waiting
        if (released)
            g_uiManager.releaseMemory()
    }

    // Opens popup n alone; numbers without a popup open nothing.
    function mGeter(n) {
        for (var i = 0; i < mPopups.length; ++i) {
            if (mPopups[i] && mPopups[i].visible) {
                console.log("[Info] close popup", i)
                mPopups[i].close()
            }
        }
        var shown = popup(n)
        if (!shown) {
            console.log("[Info] no popup", n)
            return
        }
        shown.open()
    }

    function initSubWindow() {
        initSubWin.repeat = true
        initSubWin.start()
    }

    function registerPage(index, page) {
        var pages = mPages
        pages[index] = page
        mPages = pages
    }

    function registerPopup(index, popup) {
        var popups = mPopups
        popups[index] = popup
        mPopups = popups
    }

    function registerRectangle(index, rectangle) {
        var rectangles = mRectangles
        rectangles[index] = rectangle
        mRectangles = rectangles
        rectangle.visibleChanged.connect(followPanels)
    }

    function startPageOfDevice() {
        updatewindow(g_image.deviceType === 1 ? 2 : 3)
    }

    // A device in the place of another of its kind (the one shown unplugged, or another chosen) may have no screen
    // or no light: the page of what it lacks goes, for its start page. A new kind of device is handled by
    // mDeviceContent.startShowPage.
    function leavePageTheDeviceLacks() {
        if (g_image.deviceType !== mDeviceContent.mShownType)
            return
        if ((mWantedPage === 4 && !g_image.hasOLED) || (mWantedPage === 5 && !g_image.hasLight))
            startPageOfDevice()
    }

    onClosing: {
        close.accepted = true
        // Without a notification area the window could not be brought back: it is minimised instead.
        if (g_uiManager.trayAvailable) {
            hideWindow()
        } else {
            close.accepted = false
            minimumWindow()
        }
    }

    // The stored log-in expired (a request was refused with "Login timeout"): the user was signed out; the personal
    // centre, which needs a log-in, goes and the log-in is asked for, once the refused request has told its result.
    function askLoginAgain() {
        if (typeof mPages === "undefined" || !mPages)
            return
        if (mPages[9] && mPages[9].visible)
            startPageOfDevice()
        mGeter(1)
    }

    Connections {
        target: g_uiManager
        function onSigSessionExpired() {
            Qt.callLater(mWindow.askLoginAgain)
        }
        function onSetWindowStatus(status) {
            if (status) {
                mWindow.show()
                mWindow.raise()
                mWindow.requestActivate()
            } else {
                mWindow.hide()
            }
        }
    }

    // The background: a gradient from top to bottom, drawn rather than decoded from a picture of the whole window.
    Rectangle {
        anchors.fill: parent
        gradient: Gradient {
            GradientStop { position: 0; color: Theme.pageBackground }
            GradientStop { position: 1; color: Theme.pageBackgroundBottom }
        }
    }

    // The window's top edge moves it (the window manager's keys do that by keyboard).
    MouseArea {
        id: mTopMoveBar
        objectName: "windowDragBar"
        x: mNavigationBar.width
        width: parent.width - x - g_resolution.getScaleLength(90)
        height: g_resolution.getScaleLength(40)
        acceptedButtons: Qt.LeftButton
        onPressed: mWindow.mClickPos = Qt.point(mouse.x, mouse.y)
        onPositionChanged: {
            var dx = mouse.x - mWindow.mClickPos.x
            var dy = mouse.y - mWindow.mClickPos.y
            mWindow.setX(Math.max(mWindow.mMinX, Math.min(mWindow.mMaxX, mWindow.x + dx)))
            mWindow.setY(Math.max(mWindow.mMinY, Math.min(mWindow.mMaxY, mWindow.y + dy)))
        }
    }

    HClickBlocker {
        anchors.right: parent.right
        anchors.bottom: parent.bottom
        width: g_resolution.getScaleLength(24)
        height: width
        acceptedButtons: Qt.LeftButton
    }

    // While the busy indicator asked for before the first frame is being made: every press, wheel and hover stops
    // here, below the popups, as they would under the modal indicator.
    MouseArea {
        objectName: "busyPending"
        anchors.fill: parent
        z: 1000000
        visible: mWindow.mBusyPending
        acceptedButtons: Qt.AllButtons
        hoverEnabled: true
        onWheel: wheel.accepted = true
    }

    // Pages the user left are released once no page was changed for a few seconds: the window holds only what it
    // shows (and the pages it keeps), and an idle window holds what it held after start.
    Timer {
        id: mReleaseTimer
        interval: 4000
        onTriggered: mWindow.releaseHiddenPages(-1)
    }

    // The navigation layer comes a few ticks after start, once the window is seen: while the window is hidden or
    // minimised the timer waits for it to show instead of polling.
    Timer {
        id: initSubWin
        interval: 20
        repeat: true
        triggeredOnStart: true
        onTriggered: {
            if (mWindow.mCounter > 0)
                --mWindow.mCounter
            if (mWindow.visibility === Window.Hidden || mWindow.visibility === Window.Minimized) {
                if (mWindow.mCounter <= 0)
                    stop()
                return
            }
            if (mWindow.mCounter > 0)
                return
            stop()
            mWindow.mSubWindowShown = true
            subWindow.visible = true
            mWindow.initWindow()
        }
    }
    onVisibilityChanged: {
        if (!mSubWindowShown && !initSubWin.running && visibility !== Window.Hidden
                && visibility !== Window.Minimized)
            initSubWin.start()
    }

    // The layer of the navigation bar. A popup's grey covers it with the rest of the window.
    Item {
        id: subWindow

        property bool mLoadState: false

        function raise() {
            z = 2
        }

        visible: false
        width: mNavigationBar.width
        height: parent.height

        Item {
            id: subWindowItem
            anchors.fill: parent
            enabled: !mWindow.mPanelOpen
        }
    }

    Item {
        id: mItem
        width: parent.width
        height: parent.height
    }

    HNavigationBar {
        id: mNavigationBar
        objectName: "navigationBar"
        parent: mItem
        height: mWindow.height
        states: [
            State { name: "changeParent"; ParentChange { target: mNavigationBar; parent: subWindowItem; x: 0; y: 0 } },
            State { name: "reParent"; ParentChange { target: mNavigationBar; parent: mItem; x: 0; y: 0 } }
        ]
        transitions: Transition {
            ParentAnimation {
                NumberAnimation { properties: "x,y"; duration: 6000; easing.type: Easing.InBack }
            }
        }
        onClicked: {
            mWindow.mRecord = mNavigationBar.mRecord
            mWindow.showPage(buttonIndex)
        }
        onChangeParent: state = "changeParent"
        onReParent: state = "reParent"
        onMSender: mWindow.mGeter(buttonIndex)
    }

    Item {
        id: mContentArea
        anchors.left: parent.left
        anchors.leftMargin: mNavigationBar.width
        anchors.right: parent.right
        anchors.top: parent.top
        anchors.bottom: parent.bottom
        // A full-window panel lies over all of it: neither a click nor the keyboard (Tab, then Space) reaches it.
        enabled: !mWindow.mPanelOpen

        FTitleBar {
            id: mLabelRoutine
            objectName: "titleBar"
            anchors.top: parent.top
            anchors.left: parent.left
            anchors.right: parent.right
            onMMinBtnClick: mWindow.minimumWindow()
            onMCloseBtnClick: mWindow.close()
            // The small card stands in the title bar; the large one lies below it.
            mCardRoom: mWindow.mDevCard ? 0 : mDeviceTypeCard.anchors.rightMargin + mDeviceTypeCard.width

            // Device card: the kind of device and its name. The large card lies below the title bar on the
            // device's own page, which keeps that corner free; the small one sits in the title bar beside the
            // window buttons, out of the page area. Without a device online there is none to show.
            Rectangle {
                id: mDeviceTypeCard
                objectName: "deviceCard"
                visible: mWindow.mDevCard && g_deviceCtl.online
                anchors.right: parent.right
                anchors.rightMargin: g_resolution.getScaleLength(mWindow.mDevCard ? 20 : 90)
                y: mWindow.mDevCard ? parent.height + g_resolution.getScaleLength(10) : (parent.height - height) / 2
                // The small card is as wide as its name needs, up to the large card's width: the title bar keeps
                // its room for the passing notice.
                width: mWindow.mDevCard ? g_resolution.getScaleLength(200)
                                        : Math.min(g_resolution.getScaleLength(200),
                                                   g_resolution.getScaleLength(48)
                                                   + Math.ceil(1.15 * g_resolution.getStringWidth_Pixel(
                                                                   DeviceNames.shown(g_image.deviceName),
                                                                   g_resolution.getScaleLength(14))))
                height: mWindow.mDevCard ? mWindow.mDevHeight
                                         : Math.min(mWindow.mDevHeight, g_resolution.getScaleLength(32))
                color: "transparent"
                border.color: Theme.border
                radius: g_resolution.getScaleLength(6)

                Image {
                    // Let go at once when the picture changes: a picture left in the cache keeps a timer
                    // waking the idle window until it expires.
                    cache: false
                    anchors.right: parent.right
                    anchors.bottom: parent.bottom
                    anchors.margins: g_resolution.getScaleLength(6)
                    width: g_resolution.getScaleLength(60)
                    height: g_resolution.getScaleLength(30)
                    fillMode: Image.PreserveAspectFit
                    source: g_image.deviceType === 2 ? "qrc:/common/newUI/keyboardLogo.png"
                                                     : "qrc:/common/newUI/mouseLogo.png"
                }
            }
            Rectangle {
                id: mDeviceTypeCard2
                anchors.fill: mDeviceTypeCard
                visible: !mWindow.mDevCard && g_deviceCtl.online
                color: Theme.accentPale
                radius: g_resolution.getScaleLength(6)
            }
            Row {
                visible: g_deviceCtl.online
                anchors.left: mDeviceTypeCard.left
                anchors.leftMargin: g_resolution.getScaleLength(10)
                anchors.top: mDeviceTypeCard.top
                anchors.topMargin: (Math.min(mDeviceTypeCard.height, g_resolution.getScaleLength(38)) - height) / 2
                spacing: g_resolution.getScaleLength(8)
                width: mDeviceTypeCard.width - g_resolution.getScaleLength(20)

                Image {
                    id: mDeviceTypeImage
                    // Let go at once when the picture changes: a picture left in the cache keeps a timer
                    // waking the idle window until it expires.
                    cache: false
                    anchors.verticalCenter: parent.verticalCenter
                    width: g_resolution.getScaleLength(20)
                    height: width
                    source: g_image.deviceType === 2
                            ? (g_image.isWireLess ? "qrc:/common/newUI/deviceType_kb_wireless.png"
                                                  : "qrc:/common/newUI/deviceType_kb.png")
                            : (g_image.isWireLess ? "qrc:/common/newUI/deviceType_wireless.png"
                                                  : "qrc:/common/newUI/deviceType_wired.png")
                }
                Text {
                    id: mDeviceTypeText
                    objectName: "deviceName"
                    property int mPixelSize: g_resolution.getScaleLength(14)

                    // The name without its link and variant endings; shrinks while wider than the card.
                    function mTextchanged() {
                        text = DeviceNames.shown(g_image.deviceName)
                        mPixelSize = g_resolution.getScaleLength(14)
                        var room = width > 0 ? width : g_resolution.getScaleLength(150)
                        while (mPixelSize > g_resolution.getScaleLength(11)
                               && g_resolution.getStringWidth_Pixel(text, mPixelSize) > room * 2)
                            --mPixelSize
                    }

                    anchors.verticalCenter: parent.verticalCenter
                    width: parent.width - mDeviceTypeImage.width - parent.spacing
                    font.bold: true
                    font.pixelSize: mPixelSize
                    color: Theme.text
                    wrapMode: Text.WrapAnywhere
                    maximumLineCount: 2
                    Component.onCompleted: mTextchanged()
                }
            }
        }

        FUserlabel {
            id: mLabelUser
            objectName: "userLabel"
            anchors.left: parent.left
            anchors.leftMargin: g_resolution.getScaleLength(24)
            anchors.top: parent.top
            width: g_resolution.getScaleLength(600)
            z: 3
            onOpenSelectEquipment: selectEquipment().visible = true
            onSetOtherConfigMenu: mWindow.page(1).setCurrentConfig(configName, index)
        }

        Item {
            id: mDeviceContent
            objectName: "pageArea"
            anchors.fill: parent
            anchors.topMargin: mLabelRoutine.height + g_resolution.getScaleLength(10)
            visible: g_deviceCtl.online

            property int mShownType: 0

            // The device model announces its type on every reading of the device; only a new type moves the
            // user back to the start page.
            function startShowPage() {
                var type = g_image.deviceType
                if ((type !== 1 && type !== 2) || type === mShownType)
                    return
                mShownType = type
                for (var i = 0; i < mWindow.mPages.length; ++i) {
                    if (mWindow.mPages[i])
                        mWindow.mPages[i].visible = false
                }
                // Pages 3 and 5 are the device kind's own: those made before for this kind come back.
                var keyboard = type === 2
                mWindow.registerPage(3, mWindow.mMade[keyboard ? "pageKbSetting" : "pageParameter"] || null)
                mWindow.registerPage(5, mWindow.mMade[keyboard ? "pageKbLight" : "pageLight"] || null)
                mWindow.mRecord = type === 1 ? 2 : 3
                mWindow.startPageOfDevice()
            }
        }
    }

    // The device asks for a firmware update before its popup was made: the popup is made to offer it, and
    // answers the device itself from then on.
    Connections {
        target: g_deviceCtl
        enabled: !mWindow.mPopups[18]
        function onNeedUpdateFirmware() {
            mWindow.popup(18).showUpdateFirmware()
        }
    }

    // A profile list changed elsewhere (a download, a name the device reset) before the profile page was made: the
    // user label shows the current profile as the page would have it shown (the page reads the list itself when it
    // is first shown, and follows it from then on).
    Connections {
        target: h_configView
        enabled: !mWindow.mPages[1]
        function onGetItemIndexAgain() {
            mLabelUser.setCurrentConfig(g_appModel.configPath.replace(/\.json$/i, ""), h_configView.getItemIndex())
        }
    }

    // The two full-window panels, made the first time they are shown (see rectangle(n)); they lie here, below the
    // panel of a missing device.
    // They lie beside the navigation bar, not under it, and the bar takes no input while one is open (the bar's
    // layer is drawn above this one): nothing of the window behind a panel reacts.
    Item {
        id: mRectangleLayer
        anchors.fill: parent
        anchors.leftMargin: mNavigationBar.width
    }
    property bool mPanelOpen: false
    function followPanels() {
        var open = false
        for (var i = 0; i < mRectangles.length; ++i)
            open = open || (mRectangles[i] ? mRectangles[i].visible : false)
        mPanelOpen = open
    }
    // The popups of the program's own signals, until they are made (see loadDialog(), selectEquipment(),
    // selectMouseConfig()): the first signal makes the popup, which listens itself from then on.
    Connections {
        target: g_deviceCtl
        enabled: !mWindow.mMade["selectEquipment"]
        function onSig_showSelectEquipment(status) {
            if (status)
                mWindow.selectEquipment().showSelectEquipment(true)
            else
                mWindow.equipmentPickerShown(false)
        }
        function onSig_showCloseEquipmentBtn(status) {
            mWindow.mEquipmentCloseShown = status
        }
    }
    Connections {
        target: g_configFileController
        enabled: !mWindow.mMade["selectMouseConfig"]
        function onSendSignalToUser(path) {
            mWindow.selectMouseConfig().showSelectMouseConfig(path)
        }
    }
    // A device that went may leave one: the switch button goes with the choice.
    Connections {
        target: h_equipmentList
        function onPostResetItems() { mWindow.followDeviceCount() }
        function onPostItemDeleted() { mWindow.followDeviceCount() }
    }
    function followDeviceCount() {
        if (h_equipmentList.getItemSize() <= 1)
            mLabelUser.hideMChangeEquipment()
    }

    // The passing notice stands in the title bar's free middle, between the user label and the battery gauge, so
    // that it covers nothing of a page (over a list it hid the first row, over a page its title); a text too long
    // for one line there wraps.
    Hsuspension_new {
        id: mSuspension
        objectName: "suspension"
        readonly property real mRoomLeft: mContentArea.x + mLabelUser.x + mLabelUser.mContentWidth
                                          + g_resolution.getScaleLength(16)
        readonly property real mRoomRight: mContentArea.x + mLabelRoutine.x + mLabelRoutine.mRightPartX
                                           - g_resolution.getScaleLength(16)
        readonly property real mRoom: Math.max(g_resolution.getScaleLength(200), mRoomRight - mRoomLeft)
        z: 1
        x: Math.max(mRoomLeft, Math.min(mRoomRight - width, (mRoomLeft + mRoomRight - width) / 2))
        y: Math.max(0, (mLabelRoutine.height - height) / 2)
        mMaximumWidth: mRoom
        height: Math.max(g_resolution.getScaleLength(32), mMessage.implicitHeight + g_resolution.getScaleLength(6))

        HText {
            id: mMessage
            anchors.verticalCenter: parent.verticalCenter
            width: Math.min(implicitWidth, mSuspension.mRoom - g_resolution.getScaleLength(52))
            // Two lines still fit the title bar's height.
            wrapMode: Text.WordWrap
            lineHeight: 0.85
            mFontSize: 13
            mTextName: mSuspension.mText
            mTextColor: Theme.textStrong
        }
    }
    FEquipmentTesting_new {
        id: mEquipmentTesting
        objectName: "equipmentTesting"
        anchors.fill: parent
        anchors.leftMargin: mNavigationBar.width
        anchors.topMargin: mLabelRoutine.height
        visible: !g_deviceCtl.online
        color: "transparent"
        onMSender: {
            if (flags === 0)
                Qt.quit()
            else
                mWindow.firmwareRestore().open()
        }
    }
    // The notice that the firmware update cannot run here, made the first time the device controller asks.
    Connections {
        target: g_deviceCtl
        function onSig_showSystemNotice() {
            mWindow.systemNotice().showSystemNotice()
        }
    }

    // The answer to the version check at start (closeIndex true): a newer version is offered, anything else
    // stays silent.
    Connections {
        target: typeof h_httpDownload !== "undefined" ? h_httpDownload : null
        function onSigReturnVersion(code, msg, version, path, closeIndex) {
            if (!closeIndex)
                return
            h_loaddialog.stopLoading()
            if (code === 0 && g_common.isNewerVersion(version, g_common.getAppVersion()))
                mWindow.offerProgram(version)
        }
    }
    // A newer program version, named in its offer.
    function offerProgram(version) {
        popup(17).mNewVersion = version
        mGeter(17)
    }

    Connections {
        target: g_image
        function onDeviceTypeChanged() {
            mDeviceContent.startShowPage()
        }
        function onDeviceNameChanged() {
            mDeviceTypeText.mTextchanged()
        }
        function onHasOLEDChanged() {
            mWindow.leavePageTheDeviceLacks()
        }
        function onHasLightChanged() {
            mWindow.leavePageTheDeviceLacks()
        }
    }

    Component.onCompleted: {
        frameSwapped.connect(firstFrameShown)
        h_suspension.sigShowTips.connect(mSuspension.mShowTips)
        h_suspension.sigCloseTips.connect(mSuspension.mCloseTips)
        h_loaddialog.sigStartLoading.connect(showBusy)
        h_loaddialog.sigStopLoading.connect(hideBusy)
        h_warningdialog.sig_startWarning.connect(function() { mWindow.popup(21).showWarning() })
        h_warningdialog.sig_stopWarning.connect(function() {
            if (mWindow.mPopups[21])
                mWindow.mPopups[21].hideWarning()
        })
        g_deviceCtl.sig_showMChangeEquipment.connect(mLabelUser.showMChangeEquipment)

        // Centred in the available area, and never beyond its top left corner.
        setX(Math.max(mMinX, Math.round((mMinX + mMaxX) / 2)))
        setY(Math.max(mMinY, Math.round((mMinY + mMaxY) / 2)))
        mDeviceContent.startShowPage()
        initSubWindow()

        // The version check at start is silent: only its answer opens the update popups.
        if (!g_appModel.disableUpdate && typeof h_httpDownload !== "undefined") {
            h_loaddialog.startLoading(10000)
            h_httpDownload.getSoftwareVersion("ZephraLUMEN-Start", true)
        }
        visible = true
    }
}
