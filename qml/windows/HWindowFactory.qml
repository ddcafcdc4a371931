import QtQml 2.12

// The main window's page and popup factory: a page, popup or full-window panel is made the first time it is shown
// or reached (page(n), popup(n), rectangle(n) and the makers below them), its document read only then; a page shown
// by the navigation is made in slices between frames (makeSoon). What is made is wired to the window
// (HWindowWiring) and kept here by name; the pages the user left are let go by releaseHiddenPages. Made inside the
// main window, so the window's functions, properties and ids are in its scope as in the window's own document; the
// window's own state (its pages, popups and panels by number, the page wanted, the pages hidden) is named through
// mWindow. The window hands its own functions of the same names on to these.
QtObject {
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
            // Made meanwhile by made(), or failed to load. Made by made() while the document was read, and let go
            // since, the object is no longer waited for (mMaking holds another making, or none): one made here
            // would be nobody's, a copy of the page alive under the page area for good.
            if (mMade[name] || mMaking[name] !== pending || maker.status !== Component.Ready) {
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
    readonly property HWindowWiring mWiring: HWindowWiring {}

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
        if (!mWindow.mPages[n]) {
            var maker = pageMaker(n)
            if (!maker)
                return null
            var object = made(maker[0], maker[1], mDeviceContent, { "objectName": maker[0], "visible": false })
            if (object)
                registerMadePage(n, object)
        }
        return mWindow.mPages[n] || null
    }

    // Page n, made in slices between frames (see makeSoon) when it was not made yet; then(page) follows once it is,
    // failed() (when given) when it cannot be made.
    function pageSoon(n, then, failed) {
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
        }, failed)
    }

    function registerMadePage(n, object) {
        if (mWindow.mPages[n] === object)
            return
        object.anchors.fill = mDeviceContent
        registerPage(n, object)
        // A page made again shows what the one released showed.
        var state = mWindow.mPageStates[n]
        if (state !== undefined) {
            delete mWindow.mPageStates[n]
            if (typeof object.showState === "function")
                object.showState(state)
        }
    }

    // Popup n, made now if it was not yet; null for a number without a popup.
    function popup(n) {
        if (!mWindow.mPopups[n] && mPopupDocuments[n]) {
            var properties = mPopupObjectNames[n] ? { "objectName": mPopupObjectNames[n] } : undefined
            var object = made("popup" + n, "qrc:/popup/" + mPopupDocuments[n] + ".qml", mWindow, properties)
            if (object)
                registerPopup(n, object)
        }
        return mWindow.mPopups[n] || null
    }

    // The full-window panel n (3: pairing, 4: forgotten password), made now if it was not yet.
    function rectangle(n) {
        if (!mWindow.mRectangles[n] && mRectangleDocuments[n]) {
            var object = made("rectangle" + n, "qrc:/popup/" + mRectangleDocuments[n] + ".qml", mRectangleLayer,
                              { "visible": false })
            if (object) {
                object.anchors.fill = mRectangleLayer
                registerRectangle(n, object)
            }
        }
        return mWindow.mRectangles[n] || null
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

    // Whether page n stays made once it was: the pages while they hold work of the user's that no model keeps (the
    // OLED page while a picture is being drawn; the macro page while a macro is edited, recorded or renamed). The
    // device's own page goes like the others: everything it shows is in the models, and it is made again in a few
    // frames when the user comes back, while kept it held its keys, its key dialog and what its documents read
    // through every other page.
    function keptPage(n) {
        if (n === 4 || n === 7)
            return !!mWindow.mPages[n] && mWindow.mPages[n].holdsWork()
        return false
    }

    // The pages hidden by a change of page and not shown since, but page `except`, are destroyed, and what they
    // held given back.
    function releaseHiddenPages(except) {
        var released = false
        var waiting = {}
        for (var key in mWindow.mHidden) {
            var n = Number(key)
            var object = mWindow.mPages[n]
            if (n === except) {
                waiting[n] = true
                continue
            }
            if (!object || object.visible || n === mWindow.mWantedPage || keptPage(n))
                continue
            registerPage(n, null)
            var all = mMade
            delete all[object.objectName]
            mMade = all
            if (typeof object.shownState === "function")
                mWindow.mPageStates[n] = object.shownState()
            object.destroy()
            released = true
        }
        mWindow.mHidden = waiting
        if (released)
            g_uiManager.releaseMemory()
    }

    function registerPage(index, page) {
        var pages = mWindow.mPages
        pages[index] = page
        mWindow.mPages = pages
    }

    function registerPopup(index, popup) {
        var popups = mWindow.mPopups
        popups[index] = popup
        mWindow.mPopups = popups
    }

    function registerRectangle(index, rectangle) {
        var rectangles = mWindow.mRectangles
        rectangles[index] = rectangle
        mWindow.mRectangles = rectangles
        rectangle.visibleChanged.connect(followPanels)
    }
}
