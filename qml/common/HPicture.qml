import QtQuick 2.12

// A picture decoded off the window's thread that changes without a blank: the picture shown stays until the one
// asked for next is decoded, then gives way to it. An asynchronous Image shows nothing while a new source is
// decoded, and one that is not decodes on the window's thread (a large picture took several frames); the pictures
// of buttons and of the device change with the pointer and the device, so they use this. Sized by its picture
// unless given a size.
Item {
    id: root

    property url source
    property int fillMode: Image.Stretch
    // Kept in Qt Quick's picture cache (false: let go at once when the picture changes, so that no cache timer
    // wakes the idle window).
    property bool cache: true
    property bool smooth: true
    property bool mirror: false
    property size sourceSize
    // The picture shown: its status (Image.Null while none is asked for) and size.
    readonly property int status: mShown.status
    readonly property size pictureSize: Qt.size(mShown.implicitWidth, mShown.implicitHeight)

    // Which of the two images shows; the other decodes the next picture.
    property int mFront: 0
    readonly property Image mShown: mFront === 0 ? mFirst : mSecond
    readonly property Image mBack: mFront === 0 ? mSecond : mFirst

    implicitWidth: mShown.implicitWidth
    implicitHeight: mShown.implicitHeight

    // The back image takes the source; once it is decoded (or cannot be), it is shown and the other lets go.
    function follow() {
        if (mShown.source == source && mBack.source == "")
            return
        const back = mBack
        back.source = source
        // A picture of the cache can arrive while its source is set (arrived() has swapped already): swapping
        // again would show the image just emptied.
        if (back === mBack && back.status !== Image.Loading)
            swap()
    }
    function swap() {
        mFront = 1 - mFront
        mBack.source = ""
    }
    function arrived(image) {
        if (image === mBack && image.source == source && image.status !== Image.Loading)
            swap()
    }

    onSourceChanged: follow()
    Component.onCompleted: follow()

    Image {
        id: mFirst
        anchors.fill: parent
        asynchronous: true
        visible: root.mFront === 0
        fillMode: root.fillMode
        cache: root.cache
        smooth: root.smooth
        mirror: root.mirror
        sourceSize: root.sourceSize
        onStatusChanged: root.arrived(mFirst)
    }
    Image {
        id: mSecond
        anchors.fill: parent
        asynchronous: true
        visible: root.mFront === 1
        fillMode: root.fillMode
        cache: root.cache
        smooth: root.smooth
        mirror: root.mirror
        sourceSize: root.sourceSize
        onStatusChanged: root.arrived(mSecond)
    }
}
