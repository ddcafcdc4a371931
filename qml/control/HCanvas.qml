import QtQuick 2.12

// The ground of the window's canvases: a canvas draws only when asked, so it is asked whenever what it draws may
// have changed under it. A canvas made at no size, or while its page was not shown, would otherwise stay empty
// once it has a size or shows (the colour wheel of a page made in slices did); one resized would stretch its old
// picture. Its users add what else their picture follows (a colour) with requestPaint.
Canvas {
    onWidthChanged: requestPaint()
    onHeightChanged: requestPaint()
    onVisibleChanged: {
        if (visible)
            requestPaint()
    }
    onAvailableChanged: {
        if (available)
            requestPaint()
    }
}
