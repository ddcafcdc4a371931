import QtQuick 2.12

// The ground of the window's canvases: a canvas draws only when asked, so it is asked whenever what it draws may
// have changed under it. A canvas made at no size, or while its page was not shown, would otherwise stay empty
// once it has a size or shows (the colour wheel of a page made in slices did); one resized would stretch its old
// picture. Its users add what else their picture follows (a colour) with requestPaint.
// The picture is drawn on the canvases' thread, not in the turn of the frame that first shows it: the colour wheel's
// hundred and twenty gradient wedges took about 5 ms of that turn at scale 1.5.
Canvas {
    renderStrategy: Canvas.Threaded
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
