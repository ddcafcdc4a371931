import QtQuick 2.12

// The place of one preview in a light-effect holder: its preview is made only while the holder shows it (the
// holders have a place for every model family, and one serves the device), and the effect view asked for before
// it was made is shown once it is. A preview of a hundred keys is made in slices between frames, not in the turn
// that asks for it (the RGB keyboard's held its page's first turn for two frames).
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
    asynchronous: true
    onLoaded: {
        if (mPage !== undefined)
            item.showPage(mPage)
    }
}
