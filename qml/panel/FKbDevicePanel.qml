import QtQuick 2.12
import WindowPicture 1.0
import "qrc:/common"
import "qrc:/control"
import "qrc:/theme"

// The keyboard picture of the key page: the layout's picture with one button per key at the layout's place.
// A key that no longer does what it does from the factory is marked, and its side label says what it does
// now. A click selects the key and emits it.
Item {
    id: root

    property int mCurrentKey: -1
    property bool mShowLabels: true
    // The scale the page draws the panel at: the legends keep the interface's text size however small the
    // picture is drawn.
    property real mDrawnScale: 1

    signal clickedBtn(int key)

    // The legends show from the frame after the one that first draws the panel (each time it shows): drawn with
    // their outlines in that one frame, with the picture and the lights, they held it for more than a frame at
    // large scales.
    property bool mLegendsShown: false
    function followVisible() {
        if (visible) {
            if (!mLegendsShown)
                mLegendsFrame.request()
        } else {
            mLegendsShown = false
            mLegendsFrame.cancel()
        }
    }
    onVisibleChanged: followVisible()
    Component.onCompleted: followVisible()
    NextFrame {
        id: mLegendsFrame
        onDrawn: root.mLegendsShown = root.visible
    }

    // Marks the key being set (-1: none).
    function selectKey(key) {
        mCurrentKey = key
    }

    // The legend of a key name as keycaps print it: without its " Key" ending and the side of a modifier
    // ("Shift_L" is "Shift": the picture shows the side), in the short form of a long name, with a place to break
    // between the words of a name written as one ("WinLock").
    function legendOf(name) {
        var shortForms = { "Delete": "Del", "Insert": "Ins" }
        var legend = name.replace(/ Key$/, "").replace(/_[LR]$/, "")
        if (shortForms[legend] !== undefined)
            legend = shortForms[legend]
        return legend.replace(/([a-z])([A-Z])/g, "$1\u200B$2")
    }

    // A key is changed when it carries a function other than its factory one (0 is "not read yet").
    function isChanged(item) {
        if (!item || item.type === 0)
            return false
        var origin = g_keyModel.orginFuncMap[String(item.key)]
        return origin === undefined || item.type !== origin
    }

    width: g_image.keyImgWidth
    height: g_image.keyImgHeight

    // The page's light layer (pressed keys, key colours): over the picture, under the key buttons.
    property alias mLightLayer: mLights

    HPicture {
        id: mPicture
        objectName: "keyboardPicture"
        anchors.fill: parent
        source: g_image.keyboardKeyBaseImg
        fillMode: Image.Stretch
        // Decoded off the window's thread: a slice that made the page decoded it whole, several milliseconds
        // past the slice's time, while the page's keys are made meanwhile.
    }
    Item {
        id: mLights
        anchors.fill: parent
    }

    FKbKeyPointer {
        id: mPointer
        anchors.fill: parent
        mKeys: mKeys
        mCurrentKey: root.mCurrentKey
        onClicked: {
            root.selectKey(key)
            root.clickedBtn(key)
        }
    }

    Item {
        id: mKeys
        anchors.fill: parent

        Repeater {
            objectName: "keyButtons"
            model: g_keyModel.keyList

            FKbKeyItem {
                id: mKeyItem
                readonly property var mItem: modelData
                readonly property string mId: mItem ? String(mItem.key) : ""
                objectName: "key" + mId
                mKey: mItem ? mItem.key : -1
                x: g_image.keyXMap[mId] || 0
                y: g_image.keyYMap[mId] || 0
                width: g_image.keyWidthMap[mId] || 0
                height: g_image.keyHeightMap[mId] || 0
                mName: mItem ? mItem.txt : ""
                isChange: root.isChanged(mItem)

                // The key's legend (the picture carries none), at the interface's smallest text size as drawn. A
                // name of two words ("WinLock") wraps between them where the key is too narrow for it on one line;
                // one that still does not fit is cut and shown whole while the pointer rests on it.
                Text {
                    objectName: "legend"
                    visible: root.mLegendsShown
                    anchors.fill: parent
                    anchors.margins: g_resolution.getScaleLength(2) / root.mDrawnScale
                    text: root.legendOf(g_image.keyNameMap[parent.mId] || "")
                    color: Theme.keyPanelGround
                    // An outline keeps the legend readable on a key lit in a light colour.
                    style: Text.Outline
                    styleColor: Theme.textOutline
                    font.pixelSize: Math.ceil(g_resolution.getScaleLength(11) / root.mDrawnScale)
                    lineHeight: 0.9
                    horizontalAlignment: Text.AlignLeft
                    verticalAlignment: Text.AlignTop
                    wrapMode: Text.WordWrap
                    maximumLineCount: 2
                    elide: Text.ElideRight
                    HTextTip {
                        onContainsMouseChanged: {
                            if (containsMouse)
                                mPointer.mTipKey = mKeyItem
                            else if (mPointer.mTipKey === mKeyItem)
                                mPointer.mTipKey = null
                        }
                    }
                }

                // Made only for a changed key, as most keys never carry them: the mark in the key's corner and the
                // side label saying what the key does now.
                Loader {
                    active: parent.isChange
                    anchors.fill: parent
                    z: 1
                    sourceComponent: Item {
                        Rectangle {
                            anchors.right: parent.right
                            anchors.top: parent.top
                            anchors.margins: g_resolution.getScaleLength(3)
                            width: g_resolution.getScaleLength(6)
                            height: width
                            radius: width / 2
                            color: Theme.accent
                        }
                        // Over the lower half of its own key, leaving the legend and the keys around it free.
                        FKbButtonSidebar {
                            objectName: "label"
                            visible: root.mShowLabels
                            anchors.top: parent.verticalCenter
                            anchors.horizontalCenter: parent.horizontalCenter
                            mText: qsTr(mKeyItem.mName)
                            mTextWidth: 46
                        }
                    }
                }
            }
        }
    }
}
