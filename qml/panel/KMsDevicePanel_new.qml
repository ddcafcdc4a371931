import QtQuick 2.12
import QtQuick.Controls 2.12
import "qrc:/common"
import "qrc:/theme"

// The mouse picture of the mouse pages: the layout's picture with one button per mouse button at the layout's
// place, labelled with what the button does now. The labels stand in a column beside the mouse's body, on the
// side the layout gives, each tied to its button by a leader line (a label on the body would hide the buttons it
// lies over). A click on a label selects its button and emits it.
//
// The page gives the drawing its room (mRoomWidth, mRoomHeight; 0: no bound). The picture and its button points
// shrink to fit it; the labels, which are also the buttons to click, keep the interface's text size and height.
Item {
    id: root

    property int mCurrentKey: -1
    property bool mShowLabels: true
    property real mRoomWidth: 0
    property real mRoomHeight: 0

    signal clickedBtn(int key)
    signal hideMacroAndFunc()
    signal keyImgMapChanged()

    // Marks the button being set (-1: none).
    function selectKey(key) {
        mCurrentKey = key
    }

    readonly property int mLabelWidth: g_resolution.getScaleLength(120)
    // Between the picture and a column of labels, room for the leader lines to run.
    readonly property int mLabelGap: g_resolution.getScaleLength(24)
    readonly property int mLabelHeight: g_resolution.getScaleLength(26)
    // A button's marker at the picture's own size.
    readonly property int mMarkerSize: g_resolution.getScaleLength(24)

    // Every button of the layout: its key id, its point in the picture at its own size and its label's side.
    readonly property var mPoints: {
        var keys = g_keyModel.keyList
        var points = []
        for (var i = 0; i < keys.length; ++i) {
            if (!keys[i])
                continue
            var id = String(keys[i].key)
            points.push({ "id": id, "x": g_image.keyXMap[id] || 0, "y": g_image.keyYMap[id] || 0,
                          "left": g_image.keyLeftMap[id] === true })
        }
        return points
    }

    // What the columns of labels take beside the picture on the left and on the right (none for a side without
    // a label), and how many labels the fuller side stacks.
    readonly property var mColumns: {
        var left = 0
        var right = 0
        for (var i = 0; i < mPoints.length; ++i) {
            if (mPoints[i].left)
                ++left
            else
                ++right
        }
        return { "left": left > 0 ? mLabelWidth + mLabelGap : 0, "right": right > 0 ? mLabelWidth + mLabelGap : 0,
                 "most": Math.max(left, right) }
    }
    readonly property int mLabelPitch: mLabelHeight + g_resolution.getScaleLength(4)
    // The height a stack of the fuller side's labels takes: the drawing is never shorter.
    readonly property real mStackHeight: mColumns.most > 0 ? mColumns.most * mLabelPitch - g_resolution.getScaleLength(4)
                                                           : 0

    // The largest scale up to 1 at which the drawing with its labels fits a room of that size (0: no bound). The
    // labels' columns and stack keep their size whatever the scale, and the labels stay within the picture's
    // height or their stack's (placeLabels), so the bounds follow from the room at once. A page may ask it of more
    // than one place for the drawing.
    function scaleFor(roomWidth, roomHeight) {
        var scale = 1
        if (roomWidth > 0 && g_image.keyImgWidth > 0)
            scale = Math.min(scale, (roomWidth - mColumns.left - mColumns.right) / g_image.keyImgWidth)
        if (roomHeight > 0 && g_image.keyImgHeight > 0)
            scale = Math.min(scale, roomHeight / g_image.keyImgHeight)
        // A room lower than the labels' stack holds the drawing at no scale.
        if (roomHeight > 0 && mStackHeight > roomHeight)
            scale = 0
        return Math.max(0.05, scale)
    }

    // Where the labels of one side stand (their tops, one pitch apart), as near as can be to the tops they want
    // (sorted from the top down), within floor and ceiling where their number lets them: labels that would cover
    // each other stand as a run centred on what they want. One pass down and one up, run once per placement.
    function placeRun(wanted, pitch, floor, ceiling) {
        var runs = []
        for (var i = 0; i < wanted.length; ++i) {
            runs.push({ "first": i, "count": 1, "top": wanted[i] })
            while (runs.length > 1) {
                var last = runs[runs.length - 1]
                var before = runs[runs.length - 2]
                if (before.top + before.count * pitch <= last.top)
                    break
                before.count += last.count
                runs.pop()
                var sum = 0
                for (var k = 0; k < before.count; ++k)
                    sum += wanted[before.first + k] - k * pitch
                before.top = sum / before.count
            }
        }
        var tops = []
        for (var r = 0; r < runs.length; ++r) {
            for (var j = 0; j < runs[r].count; ++j)
                tops.push(runs[r].top + j * pitch)
        }
        // Up from below the ceiling, then down from above the floor: the floor wins where both cannot hold.
        for (var n = tops.length - 1; n >= 0; --n)
            tops[n] = Math.min(tops[n], ceiling - (tops.length - n) * pitch)
        for (var m = 0; m < tops.length; ++m)
            tops[m] = Math.max(tops[m], m > 0 ? tops[m - 1] + pitch : floor)
        return tops
    }

    // Which of the tops each button of one side (sorted from the top down) takes, so that no two leader lines cross:
    // in the order of the buttons first, then two lines that cross trade their labels, which shortens the two
    // together, so that it ends (buttons level with each other but far apart across the body crossed in that order).
    // Then a line that passes over another button's dot (dots: every button's middle, by key id), where a user
    // would take it to end, trades its label with another where that takes the lines clearer of the dots without a
    // crossing (buttons side by side at one height: the outer one's line runs past the inner one's middle unless
    // it slopes away). Each trade lowers the shortfall, so that ends too; none takes a label far from its button.
    function uncrossedSlots(buttons, tops, s, left, dots) {
        var marker = s * mMarkerSize
        var endX = left ? mLabelWidth : mColumns.left + s * g_image.keyImgWidth + mLabelGap
        // The room a line leaves around another button's middle: its dot and the button drawn around it.
        var room = Math.max(marker, g_resolution.getScaleLength(10)) / 2
        var slots = []
        for (var i = 0; i < buttons.length; ++i)
            slots.push(i)
        function line(n) {
            return { "ax": mColumns.left + s * buttons[n].x + marker / 2, "ay": s * buttons[n].y + marker / 2,
                     "bx": endX, "by": tops[slots[n]] + mLabelHeight / 2 }
        }
        function side(px, py, qx, qy, rx, ry) {
            return (qx - px) * (ry - py) - (qy - py) * (rx - px)
        }
        function cross(u, v) {
            return side(u.ax, u.ay, u.bx, u.by, v.ax, v.ay) * side(u.ax, u.ay, u.bx, u.by, v.bx, v.by) < 0
                && side(v.ax, v.ay, v.bx, v.by, u.ax, u.ay) * side(v.ax, v.ay, v.bx, v.by, u.bx, u.by) < 0
        }
        function trade(a, b) {
            var slot = slots[a]
            slots[a] = slots[b]
            slots[b] = slot
        }
        for (var pass = 0; pass < buttons.length * buttons.length; ++pass) {
            var traded = false
            for (var a = 0; a < buttons.length; ++a) {
                for (var b = a + 1; b < buttons.length; ++b) {
                    if (!cross(line(a), line(b)))
                        continue
                    trade(a, b)
                    traded = true
                }
            }
            if (!traded)
                break
        }

        function crossing() {
            for (var a = 0; a < buttons.length; ++a) {
                for (var b = a + 1; b < buttons.length; ++b) {
                    if (cross(line(a), line(b)))
                        return true
                }
            }
            return false
        }
        // The distance from a point to a line, within its two ends.
        function distance(u, px, py) {
            var dx = u.bx - u.ax
            var dy = u.by - u.ay
            var t = Math.max(0, Math.min(1, ((px - u.ax) * dx + (py - u.ay) * dy) / (dx * dx + dy * dy || 1)))
            return Math.sqrt(Math.pow(u.ax + t * dx - px, 2) + Math.pow(u.ay + t * dy - py, 2))
        }
        function shortfall() {
            var sum = 0
            for (var n = 0; n < buttons.length; ++n) {
                var u = line(n)
                for (var d = 0; d < dots.length; ++d) {
                    if (dots[d].id === buttons[n].id)
                        continue
                    var gap = room - distance(u, mColumns.left + s * dots[d].x + marker / 2, s * dots[d].y + marker / 2)
                    if (gap > 0)
                        sum += gap * gap
                }
            }
            return sum
        }
        if (crossing())
            return slots
        // A trade keeps each label within three labels of its button's line, or as near as it stood.
        function off(n) {
            return Math.abs(tops[slots[n]] + mLabelHeight / 2 - s * buttons[n].y - marker / 2)
        }
        var bounds = []
        for (var o = 0; o < buttons.length; ++o)
            bounds.push(Math.max(3 * mLabelPitch, off(o)) + 0.5)
        var worst = shortfall()
        for (var round = 0; round < buttons.length * buttons.length && worst > 0; ++round) {
            var better = false
            for (var p = 0; p < buttons.length; ++p) {
                for (var q = p + 1; q < buttons.length; ++q) {
                    trade(p, q)
                    var now = off(p) > bounds[p] || off(q) > bounds[q] || crossing() ? worst : shortfall()
                    if (now < worst - 0.01) {
                        worst = now
                        better = true
                    } else {
                        trade(p, q)
                    }
                }
            }
            if (!better)
                break
        }
        return slots
    }

    // How far each label moves down (or up, below zero) from beside its button (by key id) with the picture at
    // scale s, so that no two labels on one side cover each other, none above the drawing's top nor below its
    // bottom. "bottom" is where the drawing ends.
    function placeLabels(s) {
        var sides = [[], []]
        for (var i = 0; i < mPoints.length; ++i)
            sides[mPoints[i].left ? 0 : 1].push(mPoints[i])
        var shifts = {}
        var marker = s * mMarkerSize
        var bottom = Math.max(s * g_image.keyImgHeight, mStackHeight)
        for (var k = 0; k < 2; ++k) {
            sides[k].sort(function(a, b) { return a.y - b.y })
            var wanted = []
            for (var j = 0; j < sides[k].length; ++j)
                wanted.push(s * sides[k][j].y + (marker - mLabelHeight) / 2)
            var tops = placeRun(wanted, mLabelPitch, 0, bottom + mLabelPitch - mLabelHeight)
            var slots = uncrossedSlots(sides[k], tops, s, k === 0, mPoints)
            for (var n = 0; n < tops.length; ++n)
                shifts[sides[k][n].id] = tops[slots[n]] - wanted[n]
        }
        return { "shifts": shifts, "bottom": bottom }
    }

    readonly property real mFit: scaleFor(mRoomWidth, mRoomHeight)
    readonly property var mPlacement: placeLabels(mFit)
    readonly property var mLabelShift: mPlacement.shifts
    readonly property int mLabelRoom: mColumns.left

    width: mFit * g_image.keyImgWidth + mColumns.left + mColumns.right
    height: mPlacement.bottom

    Connections {
        target: g_image
        function onKeyImgMapChanged() {
            root.keyImgMapChanged()
        }
    }

    HPicture {
        objectName: "mousePicture"
        x: root.mLabelRoom
        width: root.mFit * g_image.keyImgWidth
        height: root.mFit * g_image.keyImgHeight
        source: g_image.keyBaseImg
        fillMode: Image.PreserveAspectFit
    }

    Repeater {
        objectName: "mouseButtons"
        model: root.mPoints

        Item {
            id: mButton
            readonly property string mId: modelData.id
            readonly property var mItem: {
                var keys = g_keyModel.keyList
                for (var i = 0; i < keys.length; ++i) {
                    if (keys[i] && String(keys[i].key) === mId)
                        return keys[i]
                }
                return undefined
            }
            readonly property bool mLeft: modelData.left
            objectName: "button" + mId
            x: root.mLabelRoom + root.mFit * modelData.x
            y: root.mFit * modelData.y
            width: root.mFit * root.mMarkerSize
            height: width

            HPicture {
                anchors.fill: parent
                source: g_image.keyImgMap[mButton.mId] || ""
                visible: !!mButton.mItem && mButton.mItem.key === root.mCurrentKey
            }
            // The leader line: from the button's middle straight to the near end of its label, in the column beside
            // the body. A dot marks the button's end.
            Item {
                id: mLeader
                objectName: "leader" + mButton.mId
                readonly property real mToX: mButton.mLeft ? mLabel.x + mLabel.width : mLabel.x
                readonly property real mToY: mLabel.y + mLabel.height / 2
                readonly property real mDx: mToX - parent.width / 2
                readonly property real mDy: mToY - parent.height / 2
                visible: root.mShowLabels
                x: parent.width / 2
                y: parent.height / 2

                Rectangle {
                    y: -height / 2
                    width: Math.sqrt(mLeader.mDx * mLeader.mDx + mLeader.mDy * mLeader.mDy)
                    height: Math.max(1, g_resolution.getScaleLength(1))
                    antialiasing: true
                    transformOrigin: Item.Left
                    rotation: Math.atan2(mLeader.mDy, mLeader.mDx) * 180 / Math.PI
                    color: Theme.textDisabled
                }
                Rectangle {
                    x: -width / 2
                    y: -height / 2
                    width: g_resolution.getScaleLength(5)
                    height: width
                    radius: width / 2
                    color: Theme.textDisabled
                }
            }
            KQuorKeyItem {
                id: mLabel
                objectName: "key" + mButton.mId
                anchors.verticalCenter: parent.verticalCenter
                anchors.verticalCenterOffset: root.mLabelShift[mButton.mId] || 0
                // In the column beside the picture: the left column ends, the right one begins, a gap from it.
                x: mButton.mLeft ? -mButton.x : root.mLabelRoom + root.mFit * g_image.keyImgWidth + root.mLabelGap - mButton.x
                width: root.mLabelWidth
                height: root.mLabelHeight
                visible: root.mShowLabels
                mKey: mButton.mItem ? mButton.mItem.key : -1
                mText: mButton.mItem ? qsTr(mButton.mItem.txt) : ""
                mIsSelect: mKey === root.mCurrentKey
                onClicked: {
                    root.selectKey(mKey)
                    root.clickedBtn(mKey)
                }
            }
        }
    }
}
