import QtQuick 2.12
import QtQuick.Controls 2.12
import "qrc:/common"

// The mouse picture of the mouse pages: the layout's picture with one button per mouse button at the layout's
// place, labelled on the side the layout gives with what the button does now. A click selects the button and
// emits it.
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
    readonly property int mLabelGap: g_resolution.getScaleLength(8)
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

    // What the labels reach beyond the picture on the left and on the right with the picture at scale s.
    function roomsAt(s) {
        var left = 0
        var right = 0
        for (var i = 0; i < mPoints.length; ++i) {
            var p = mPoints[i]
            if (p.left)
                left = Math.max(left, mLabelWidth + mLabelGap - s * p.x)
            else
                right = Math.max(right, s * (p.x + mMarkerSize) + mLabelGap + mLabelWidth - s * g_image.keyImgWidth)
        }
        return [left, right]
    }

    // Where the labels of one side stand (their tops, one pitch apart at least), as near as can be to the tops
    // they want (sorted from the top down): labels that would cover each other stand as a run centred on what they
    // want, and no run starts above the picture's top or above the highest label's own place.
    function placeRun(wanted, pitch) {
        var floor = wanted.length > 0 ? Math.min(0, wanted[0]) : 0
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
                before.top = Math.max(floor, sum / before.count)
            }
        }
        var tops = []
        for (var r = 0; r < runs.length; ++r) {
            for (var j = 0; j < runs[r].count; ++j)
                tops.push(runs[r].top + j * pitch)
        }
        return tops
    }

    // How far each label moves down (or up, below zero) from beside its button (by key id) with the picture at
    // scale s, so that no two labels on one side cover each other. "bottom" is where the lowest label ends.
    function shiftsAt(s) {
        var sides = [[], []]
        for (var i = 0; i < mPoints.length; ++i)
            sides[mPoints[i].left ? 0 : 1].push(mPoints[i])
        var shifts = {}
        var bottom = 0
        var marker = s * mMarkerSize
        var pitch = mLabelHeight + g_resolution.getScaleLength(4)
        for (var k = 0; k < 2; ++k) {
            sides[k].sort(function(a, b) { return a.y - b.y })
            var wanted = []
            for (var j = 0; j < sides[k].length; ++j)
                wanted.push(s * sides[k][j].y + (marker - mLabelHeight) / 2)
            var tops = placeRun(wanted, pitch)
            for (var n = 0; n < tops.length; ++n) {
                shifts[sides[k][n].id] = tops[n] - wanted[n]
                bottom = Math.max(bottom, tops[n] + mLabelHeight)
            }
        }
        return { "shifts": shifts, "bottom": bottom }
    }

    function fitsAt(s, roomWidth, roomHeight) {
        var rooms = roomsAt(s)
        var wide = s * g_image.keyImgWidth + rooms[0] + rooms[1]
        var tall = Math.max(s * g_image.keyImgHeight, shiftsAt(s).bottom)
        return (roomWidth <= 0 || wide <= roomWidth) && (roomHeight <= 0 || tall <= roomHeight)
    }

    // The largest scale up to 1 at which the drawing with its labels fits a room of that size (the drawing only
    // grows with the scale, so halving finds it). A page may ask it of more than one place for the drawing.
    function scaleFor(roomWidth, roomHeight) {
        if (fitsAt(1, roomWidth, roomHeight))
            return 1
        var low = 0.05
        var high = 1
        for (var i = 0; i < 16; ++i) {
            var middle = (low + high) / 2
            if (fitsAt(middle, roomWidth, roomHeight))
                low = middle
            else
                high = middle
        }
        return low
    }

    readonly property real mFit: scaleFor(mRoomWidth, mRoomHeight)
    readonly property var mRooms: roomsAt(mFit)
    readonly property var mLabelShift: shiftsAt(mFit).shifts
    readonly property int mLabelRoom: mRooms[0]

    width: mFit * g_image.keyImgWidth + mRooms[0] + mRooms[1]
    height: Math.max(mFit * g_image.keyImgHeight, shiftsAt(mFit).bottom)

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
            // A label moved off its button's line is tied to its button by a bent line across the gap.
            Item {
                objectName: "leader" + mButton.mId
                readonly property real mDrop: root.mLabelShift[mButton.mId] || 0
                visible: root.mShowLabels && Math.abs(mDrop) >= 1
                x: mButton.mLeft ? -root.mLabelGap : parent.width
                y: parent.height / 2 + Math.min(0, mDrop)
                width: root.mLabelGap
                height: Math.abs(mDrop) + 1

                // From the button's line (the top when the label moved down, else the bottom) to the label's.
                Rectangle {
                    x: mButton.mLeft ? parent.width / 2 : 0
                    y: parent.mDrop > 0 ? 0 : parent.height - 1
                    width: parent.width / 2
                    height: 1
                    color: "#8C95A3"
                }
                Rectangle {
                    x: parent.width / 2
                    width: 1
                    height: parent.height
                    color: "#8C95A3"
                }
                Rectangle {
                    x: mButton.mLeft ? 0 : parent.width / 2
                    y: parent.mDrop > 0 ? parent.height - 1 : 0
                    width: parent.width / 2
                    height: 1
                    color: "#8C95A3"
                }
            }
            KQuorKeyItem {
                objectName: "key" + mButton.mId
                anchors.verticalCenter: parent.verticalCenter
                anchors.verticalCenterOffset: root.mLabelShift[mButton.mId] || 0
                x: mButton.mLeft ? -width - root.mLabelGap : parent.width + root.mLabelGap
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
