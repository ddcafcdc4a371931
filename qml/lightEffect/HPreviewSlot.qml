import QtQuick 2.12

// The place of one preview in a light-effect holder: its preview is made only while the holder shows it (the
// holders have a place for every model family, and one serves the device), and the effect view asked for before
// it was made is shown once it is.
Loader {
    id: root

    // The device names this place's preview serves.
    property var mModels: []
    // The effect view asked for last (showPage); undefined while none was.
    property var mPage: undefined

    // Whether this place's preview serves the device of that name.
    function serves(device) {
        return mModels.indexOf(device) >= 0
    }

    function showPage(index) {
        mPage = index
        if (item)
            item.showPage(index)
    }

    active: false
    onLoaded: {
        if (mPage !== undefined)
            item.showPage(mPage)
    }
}
