import QtQuick 2.12
import QtQuick.Window 2.12
import WindowPicture 1.0
import "qrc:/common"
import "qrc:/control"
import "qrc:/popup"
import "qrc:/common/deviceNames.js" as DeviceNames
import "qrc:/theme"

// The main window: a frameless window holding the title bar, the navigation bar, the user label, the pages and the
// popups. A page or popup is made the first time it is shown or reached (page(n), popup(n), rectangle(n) and the
// makers of the factory, HWindowFactory.qml), its document read only then; a page shown by the navigation is made in slices between frames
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

    // Shows page n from program logic, with its navigation entry checked. The window's record follows: a popup that
    // closes marks the record's entry again, which must be the page shown, not the one the user clicked last.
    function updatewindow(n) {
        mRecord = n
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

    // The pages, popups and panels are made by the factory (HWindowFactory.qml), which keeps what it made.
    HWindowFactory {
        id: mFactory
    }
    property alias mMade: mFactory.mMade
    readonly property alias mPopupNumbers: mFactory.mPopupNumbers
    readonly property alias mPopupDocuments: mFactory.mPopupDocuments
    function made(name, url, parentObject, properties) {
        return mFactory.made(name, url, parentObject, properties)
    }
    function makeSoon(name, url, parentObject, properties, then, failed) {
        mFactory.makeSoon(name, url, parentObject, properties, then, failed)
    }
    function makingSoon() { return mFactory.makingSoon() }
    function pageMaker(n) { return mFactory.pageMaker(n) }
    function page(n) { return mFactory.page(n) }
    function pageSoon(n, then, failed) { mFactory.pageSoon(n, then, failed) }
    function popup(n) { return mFactory.popup(n) }
    function rectangle(n) { return mFactory.rectangle(n) }
    function firmwareRestore() { return mFactory.firmwareRestore() }
    function firmwareSuccess() { return mFactory.firmwareSuccess() }
    function progressBar() { return mFactory.progressBar() }
    function systemNotice() { return mFactory.systemNotice() }
    function loadDialog() { return mFactory.loadDialog() }
    function selectEquipment() { return mFactory.selectEquipment() }
    function selectMouseConfig() { return mFactory.selectMouseConfig() }
    function keptPage(n) { return mFactory.keptPage(n) }
    function releaseHiddenPages(except) { mFactory.releaseHiddenPages(except) }
    function registerPage(index, page) { mFactory.registerPage(index, page) }
    function registerPopup(index, popup) { mFactory.registerPopup(index, popup) }
    function registerRectangle(index, rectangle) { mFactory.registerRectangle(index, rectangle) }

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

    // Shows page n; a page not made yet is made in slices first, the page area showing the picture of the page shown
    // before until then (mPagePicture). A page made for a click the user overtook with another is released like a
    // page left.
    function showPage(buttonIndex) {
        mWantedPage = buttonIndex
        if (!mPages[buttonIndex] && pageMaker(buttonIndex)) {
            // The picture is taken in a turn after the frame that follows the click: taken in the click's turn, it
            // drew that frame there (a frame's time at scale 1.5).
            if (shownPageGoes() && windowDrawn()) {
                mPageFrame.request()
                mPageFrameWait.restart()
                mWindow.update()
                return
            }
            makeWantedPage()
            return
        }
        mPageFrame.cancel()
        mPageFrameWait.stop()
        showMadePage(buttonIndex)
    }

    // Whether the window draws frames (not hidden, not minimised): a picture of the page area can be taken.
    function windowDrawn() {
        return mWindow.visibility !== Window.Hidden && mWindow.visibility !== Window.Minimized
    }

    // Whether a page is shown that goes when another is made (one that holds no work of the user's), with no
    // device switch's picture in its place.
    function shownPageGoes() {
        if (mSwitchPicture.visible || mPagePicture.visible)
            return false
        for (var i = 0; i < mPages.length; ++i) {
            if (mPages[i] && mPages[i].visible && !keptPage(i))
                return true
        }
        return false
    }

    // The frame that followed the click was drawn (withPicture; false: none came in time). The picture is taken in
    // this turn, the page shown let go in the next (the copy of the frame alone took 4 ms at scale 1 and 9 at 1.5).
    // The page asked for may have been made meanwhile, at once, for the program's own logic (page(n)): it shows.
    function pageFrameDrawn(withPicture) {
        mPageFrame.cancel()
        mPageFrameWait.stop()
        if (showWantedIfMade())
            return
        if (!withPicture || !takePagePicture()) {
            makeWantedPage()
            return
        }
        Qt.callLater(function() {
            if (showWantedIfMade())
                return
            hideShownPages()
            makeWantedPage()
        })
    }
    // Whether the page asked for last needs no making: made (then shown), or no page.
    function showWantedIfMade() {
        if (!pageMaker(mWantedPage))
            return true
        if (!mPages[mWantedPage])
            return false
        showMadePage(mWantedPage)
        return true
    }

    // The page asked for last, made in slices.
    function makeWantedPage() {
        var buttonIndex = mWantedPage
        // The pages left (and the page shown, where its picture took its place) go now rather than once this one is
        // made, and in the next turn, once their objects are deleted, what they left is collected before this page
        // is made: it then takes the memory they held. Made beside the page shown, a page took the most memory the
        // window ever held, and what the allocator and the engine's pools took for it stayed after the two went
        // (about 1.5 MB of a walk through the pages).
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
            }, function() {
                // Not made: the page area shows nothing rather than a picture that takes no click.
                if (mWantedPage === buttonIndex)
                    dropPagePicture()
            })
        })
    }

    // The picture of the page area as the last frame drew it, shown in its place; false where it cannot be taken
    // (the window draws no frame: hidden, minimised), the page shown then staying until the new one is made.
    function takePagePicture() {
        if (mSwitchPicture.visible || !windowDrawn() || !mPagePicture.take(mDeviceContent))
            return false
        mPagePicture.visible = true
        return true
    }
    // The pages shown under the picture are hidden, to be released with the pages left; a page that holds work of
    // the user's stays shown (it is kept anyway).
    function hideShownPages() {
        if (!mPagePicture.visible)
            return
        for (var i = 0; i < mPages.length; ++i) {
            var shown = mPages[i]
            if (!shown || !shown.visible || keptPage(i))
                continue
            shown.visible = false
            mHidden[i] = true
        }
    }
    // The picture is hidden at once and let go after the next frame: let go with the new page's first frame, the
    // frame's copies took that frame 1 ms longer at scale 1.5.
    function dropPagePicture() {
        if (!mPagePicture.taken)
            return
        mPagePicture.visible = false
        mPagePictureGone.request()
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
        if (shown) {
            shown.visible = true
            dropPagePicture()
        }
        mShownPage = shown ? buttonIndex : 0
        if (shown)
            mPagesLetGo = false
        if (shown && mSwitchingTo === -1)
            endSwitch()
        setDeviceCard(buttonIndex)
        // Only the page just left waits for the user to come back; those left before it go now, so that a walk
        // through the pages holds no more than two of them besides those the window keeps.
        releaseHiddenPages(left)
        if (left >= 0)
            mReleaseTimer.restart()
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

    function startPageOfDevice() {
        updatewindow(g_image.deviceType === 1 ? 2 : 3)
    }

    // A device chosen in the picker in place of the one shown. The pages alive follow the device's models as they
    // change: opened under them, the new device made every key, label and list of theirs again in one turn of a
    // tenth of a second and more (the pages of the kind no longer shown too). So the switch goes in steps, each in a
    // turn of its own, the window drawing between them: the page area as it is drawn is kept as a picture in its
    // place; the pages are let go (but those that hold work); the device is opened; once its models have read its
    // layout, the page shown (or the device's own, where it lacks that one) is made in slices, and the picture goes
    // when a page shows. mSwitchingTo: the device chosen until its open, -1 from the open until a page shows, 0 when
    // no switch is under way. A choice made meanwhile is opened in its place; a device that goes meanwhile ends the
    // switch, the window then showing what it shows without a device.
    property int mSwitchingTo: 0
    // Whether a switch let the pages go and no page showed since.
    property bool mPagesLetGo: false
    // Whether the switch's open is under way, and whether the device's layout was announced meanwhile: the open
    // waits for the device in event loops of its own, where that announcement may come (for some devices it always
    // does), before the open returns.
    property bool mSwitchOpening: false
    property bool mSwitchReadMeanwhile: false
    function switchDevice(pid) {
        if (mSwitchingTo > 0) {
            mSwitchingTo = pid
            mSwitchOpen.pid = pid
            return
        }
        if (mSwitchingTo === -1) {
            // The device chosen before is open and its page on its way.
            if (pid === g_deviceCtl.getPid() && g_deviceCtl.online)
                return
            mSwitchingTo = pid
            mSwitchOpen.pid = pid
            switchWithoutPages()
            return
        }
        // The same device again, or nothing shown to keep: opened at once.
        if (!g_deviceCtl.online || pid === g_deviceCtl.getPid() || !mDeviceContent.visible
                || mDeviceContent.width <= 0 || mDeviceContent.height <= 0) {
            g_deviceCtl.sig_selectEquipment(pid, true)
            return
        }
        mSwitchingTo = pid
        mSwitchOpen.pid = pid
        mSwitchWatch.restart()
        // The picture is taken from the frame that follows the choice (the picker's grey layer gone from the page
        // area); a window that draws no frame (hidden, minimised) switches without it.
        if (windowDrawn()) {
            mSwitchGrabWait.restart()
            mSwitchFrame.request()
            mWindow.update()
        } else {
            switchWithoutPages()
        }
    }
    function takeSwitchPicture() {
        if (!mSwitchGrabWait.running)
            return
        mSwitchGrabWait.stop()
        if (mSwitchPicture.take(mDeviceContent))
            mSwitchPicture.visible = true
        dropPagePicture()
        switchWithoutPages()
    }
    function switchWithoutPages() {
        releaseDevicePages()
        mSwitchOpen.restart()
    }
    // The open, in a turn after the pages were let go (their objects are deleted once the turn that let them go
    // ends). It returns once the device is opened, or failed, and what arrived meanwhile was handled.
    function openSwitched() {
        var pid = mSwitchOpen.pid
        // The device chosen went before its turn: the one shown stays, and shows its page again.
        if (!h_equipmentList.containsPid(pid)) {
            mSwitchingTo = -1
            followDeviceRead()
            return
        }
        mSwitchReadMeanwhile = false
        mSwitchOpening = true
        g_deviceCtl.sig_selectEquipment(pid, true)
        mSwitchOpening = false
        if (mSwitchingTo <= 0) {
            if (mSwitchReadMeanwhile)
                followDeviceRead()
            return
        }
        // Another device chosen while this one opened: its turn comes.
        if (mSwitchOpen.pid !== pid) {
            switchWithoutPages()
            return
        }
        if (!g_deviceCtl.online) {
            endSwitch()
            return
        }
        mSwitchingTo = -1
        // Not opened while the device shown stays (the wireless keyboard asks for its cable), or another device
        // opened in its place, or the device's layout read while it opened: its page is made now.
        if (g_deviceCtl.getPid() !== pid || mSwitchReadMeanwhile)
            followDeviceRead()
    }
    // Every page let go but those that keep work of the user's, what they showed kept for when they are made again.
    function releaseDevicePages() {
        var released = false
        for (var n = 0; n < mPages.length; ++n) {
            var object = mPages[n]
            if (!object || keptPage(n))
                continue
            object.visible = false
            registerPage(n, null)
            var all = mMade
            delete all[object.objectName]
            mMade = all
            if (typeof object.shownState === "function")
                mPageStates[n] = object.shownState()
            object.destroy()
            released = true
        }
        mHidden = ({})
        mPagesLetGo = true
        // The pages of the other kind of device, kept for when it comes back, go as well.
        var others = ["pageKbSetting", "pageParameter", "pageKbLight", "pageLight"]
        for (var i = 0; i < others.length; ++i) {
            var other = mMade[others[i]]
            if (!other)
                continue
            var rest = mMade
            delete rest[others[i]]
            mMade = rest
            other.destroy()
            released = true
        }
        if (released)
            g_uiManager.releaseMemory()
    }
    // The device's models have read its layout (the kind of device announced): where a switch let the pages go and
    // none shows, the page the user was on is made in slices (the device's own where it lacks that page, and when
    // the kind changed, as startShowPage asked). A switch ends once a page shows.
    function followDeviceRead() {
        // Announced within the open: followed once it returns (openSwitched), the device then known opened.
        if (mSwitchOpening) {
            mSwitchReadMeanwhile = true
            return
        }
        if (mSwitchingTo > 0 || !g_deviceCtl.online || (mSwitchingTo === 0 && !mPagesLetGo))
            return
        var shown = mPages[mWantedPage]
        if (shown) {
            if (shown.visible && mSwitchingTo === -1)
                endSwitch()
            return
        }
        if (makingSoon())
            return
        var lacks = (mWantedPage === 2 && g_image.deviceType !== 1) || (mWantedPage === 4 && !g_image.hasOLED)
                || (mWantedPage === 5 && !g_image.hasLight) || !pageMaker(mWantedPage)
        if (lacks)
            startPageOfDevice()
        else
            updatewindow(mWantedPage)
    }
    // The picture of the page area before the switch goes once a page shows again (or the switch ended otherwise).
    function endSwitch() {
        mSwitchingTo = 0
        mSwitchWatch.stop()
        mSwitchGrabWait.stop()
        mSwitchFrame.cancel()
        mSwitchOpen.stop()
        mSwitchPicture.visible = false
        mSwitchPicture.drop()
        dropPagePicture()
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
            mSwitchFolded: mSuspension.mRoomRight - mContentArea.x - x - mUnfoldedWidth
                           - g_resolution.getScaleLength(16) < mSuspension.mLeastRoom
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
                mWindow.startPageOfDevice()
            }
        }

        // The page area as the last frame before a device switch drew it, in its place until the new device's page
        // shows.
        WindowPicture {
            id: mSwitchPicture
            objectName: "switchPicture"
            anchors.fill: mDeviceContent
            visible: false
        }
        // The page area as the last frame drew it, in its place while the page asked for is made (showPage).
        WindowPicture {
            id: mPagePicture
            objectName: "pagePicture"
            anchors.fill: mDeviceContent
            visible: false
        }
    }

    // The steps of a device switch (switchDevice).
    Timer {
        id: mSwitchGrabWait
        interval: 1000
        onTriggered: mWindow.switchWithoutPages()
    }
    // The frame that follows the choice; the picture is taken in a turn after it.
    NextFrame {
        id: mSwitchFrame
        onDrawn: mWindow.takeSwitchPicture()
    }
    // The frame that follows a click for a page not made yet (showPage); a window that draws none within a
    // quarter of a second makes the page beside the one shown, without a picture.
    NextFrame {
        id: mPageFrame
        onDrawn: mWindow.pageFrameDrawn(true)
    }
    Timer {
        id: mPageFrameWait
        interval: 250
        onTriggered: mWindow.pageFrameDrawn(false)
    }
    NextFrame {
        id: mPagePictureGone
        onDrawn: {
            if (!mPagePicture.visible)
                mPagePicture.drop()
        }
    }
    Timer {
        id: mSwitchOpen
        property int pid: 0
        interval: 0
        onTriggered: mWindow.openSwitched()
    }
    // A switch whose device never came to show a page gives the picture up, and shows what the window has.
    Timer {
        id: mSwitchWatch
        interval: 5000
        onTriggered: {
            mWindow.endSwitch()
            mWindow.followDeviceRead()
        }
    }
    Connections {
        target: g_deviceCtl
        enabled: mWindow.mSwitchingTo === -1
        function onOnlineChanged() {
            if (!g_deviceCtl.online)
                Qt.callLater(function() {
                    if (mWindow.mSwitchingTo === -1 && !g_deviceCtl.online)
                        mWindow.endSwitch()
                })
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
        // The least room a notice takes; the user label folds "Switch devices" to its icon to leave it that much.
        readonly property real mLeastRoom: g_resolution.getScaleLength(200)
        readonly property real mRoom: Math.max(mLeastRoom, mRoomRight - mRoomLeft)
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
        // (While a switch shows the picture of the page area, the device is only on its way.)
        visible: !g_deviceCtl.online && mWindow.mSwitchingTo === 0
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
            Qt.callLater(mWindow.followDeviceRead)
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
