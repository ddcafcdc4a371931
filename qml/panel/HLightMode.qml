import QtQuick 2.12
import QtQuick.Templates 2.12 as T
import "qrc:/control"
import "qrc:/common"
import "qrc:/theme"

// The effect list of the lighting page: the effect names of the lighting model with a scroll bar; a left click
// makes an entry current and reports it (selectModel). The RGB keyboard also gets its light direction and
// monochromatic switches, below the list or in the place the page gives them (mSwitchesHolder).
//
// Its implicit height shows every effect: a page that gives it less sees the scroll bar at rest.
Item {
    id: root

    property bool mShowSwitches: false
    property Item mSwitchesHolder: null
    property alias mCurrentIndex: mLightModeList_en.currentIndex

    readonly property bool mSwitchesBelow: mShowSwitches && !mSwitchesHolder
    readonly property int mRowHeight: g_resolution.getScaleLength(34)

    implicitHeight: mLightModeList_en.count * mRowHeight
                    + (mSwitchesBelow ? mSwitches.implicitHeight + g_resolution.getScaleLength(8) : 0)

    signal selectModel(int index)

    ListView {
        id: mLightModeList_en
        objectName: "lightModeList"
        anchors.top: parent.top
        anchors.left: parent.left
        anchors.right: parent.right
        anchors.bottom: parent.bottom
        anchors.bottomMargin: root.mSwitchesBelow ? mSwitches.height + g_resolution.getScaleLength(8) : 0
        clip: true
        boundsBehavior: Flickable.StopAtBounds
        model: g_lightModel.logo ? g_lightModel.logo.modelStrList : []
        currentIndex: -1
        Component.onCompleted: currentIndex = g_lightModel.logo ? g_lightModel.logo.model : -1
        // Seen at rest whenever the list holds more than it shows (once laid out: an empty height at the start
        // would show it for a moment).
        T.ScrollBar.vertical: HScrollBar {
            policy: mLightModeList_en.height > 0
                    && mLightModeList_en.contentHeight > mLightModeList_en.height + 0.5 ? T.ScrollBar.AlwaysOn
                                                                                       : T.ScrollBar.AsNeeded
        }

        delegate: Rectangle {
            readonly property bool mCurrent: ListView.isCurrentItem
            objectName: "effect" + index
            width: mLightModeList_en.width
            height: root.mRowHeight
            radius: g_resolution.getScaleLength(4)
            color: mCurrent ? Theme.accent : (mArea.hovered ? Theme.accentPale : "transparent")

            Text {
                anchors.left: parent.left
                anchors.leftMargin: g_resolution.getScaleLength(12)
                anchors.verticalCenter: parent.verticalCenter
                // The layout's name, in the language shown now.
                text: qsTr(String(modelData))
                color: parent.mCurrent ? Theme.white : Theme.text
                font.pixelSize: g_resolution.getScaleLength(14)
            }
            HClickArea {
                id: mArea
                anchors.fill: parent
                onClicked: {
                    mLightModeList_en.currentIndex = index
                    root.selectModel(index)
                }
                onActiveFocusChanged: {
                    if (activeFocus)
                        mLightModeList_en.positionViewAtIndex(index, ListView.Contain)
                }
            }
        }
    }

    // The current entry follows the effect the lighting model holds (also after a refused or failed write).
    Connections {
        target: g_lightModel.logo
        function onModelChanged() { mLightModeList_en.currentIndex = g_lightModel.logo.model }
        function onModelStrListChanged() { mLightModeList_en.currentIndex = g_lightModel.logo.model }
    }

    Column {
        id: mSwitches
        parent: root.mSwitchesHolder ? root.mSwitchesHolder : root
        width: parent ? parent.width : 0
        y: root.mSwitchesHolder ? 0 : root.height - height
        visible: root.mShowSwitches
        spacing: g_resolution.getScaleLength(6)

        Repeater {
            model: 2

            Column {
                width: mSwitches.width
                spacing: g_resolution.getScaleLength(2)
                readonly property bool mOn: g_lightModel.logo
                                            ? (index === 0 ? g_lightModel.logo.lightDirection
                                                           : g_lightModel.logo.lightMonochromatic)
                                            : false
                FCheckBoxKeySet {
                    objectName: index === 0 ? "lightDirection" : "monochromatic"
                    text: index === 0 ? qsTr("Light direction") : qsTr("Monochromatic mode")
                    mChecked: parent.mOn
                    onToggled: {
                        if (index === 0)
                            g_lightModel.logo.writeLightDirection(checked)
                        else
                            g_lightModel.logo.writeLightMonochromatic(checked)
                    }
                }
                Text {
                    width: parent.width
                    wrapMode: Text.WordWrap
                    text: index === 0
                          ? qsTr("Turn it on in wave mode to change the direction of light, and the default direction is to the left")
                          : qsTr("Turn on monochrome mode to customize the light color, and the default mode is mixed color mode")
                    color: Theme.textCaption
                    font.pixelSize: g_resolution.getScaleLength(11)
                }
            }
        }
    }
}
