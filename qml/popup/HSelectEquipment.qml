import QtQuick 2.12
import QtQuick.Templates 2.12 as T
import EquipmentModel 1.0
import "qrc:/common"
import "qrc:/control"
import "qrc:/theme"

// Choosing the device to configure among several connected ones. The device controller opens it; the choice
// goes back through the controller. Each entry shows a keyboard or a mouse picture and a wired or wireless
// mark; the cable note shows while the wireless keyboard, which is set up over its cable only, is listed.
HPopupBase {
    id: root

    // Enter picks the first device, which the keyboard's focus opens on.
    mDefaultButton: mList.currentItem
    mMustAnswer: !mClosable

    property int changeIndex: -1

    signal mSender(int buttonIndex)
    signal showSelectEquipment(bool status)

    // Whether the choice may be put off: the close button shows, and Escape closes it.
    property bool mClosable: false

    // Who opens the device chosen (the main window, which switches in steps); none: the device controller at once.
    property var mChooser: null

    function showCloseBtn(status) {
        mClosable = status
    }

    // The type word of the wireless keyboard in the device list.
    readonly property string mWirelessKeyboard: "quenby-8a_wireless"
    property bool mNeedsCable: false

    function updateCableNote() {
        mNeedsCable = h_equipmentList.containsType(mWirelessKeyboard)
    }

    // Above the window's mask, which the window lays under it.
    z: 2
    modal: true
    // Escape closes it as its close button does, while that is offered. (Bound to the flag, not to the
    // button's visibility, which also goes as the popup hides: the policy would change before the popup lets go of
    // its Escape, and it would keep it, hidden, from the popups after it.)
    closePolicy: mClosable ? T.Popup.CloseOnEscape : T.Popup.NoAutoClose
    onClosed: root.showSelectEquipment(false)
    anchors.centerIn: T.Overlay.overlay
    width: g_resolution.getScaleLength(520)
    height: g_resolution.getScaleLength(360)
    background: Rectangle { radius: g_resolution.getScaleLength(8); color: Theme.white }

    Connections {
        target: g_deviceCtl
        function onSig_showSelectEquipment(status) {
            if (!status)
                root.close()
            root.showSelectEquipment(status)
        }
        function onSig_showCloseEquipmentBtn(status) {
            root.showCloseBtn(status)
        }
    }

    Connections {
        target: h_equipmentList
        function onPostResetItems() { root.updateCableNote() }
        function onPostItemInserted() { root.updateCableNote() }
        function onPostItemDeleted() { root.updateCableNote() }
    }
    Component.onCompleted: updateCableNote()

    HEquipmentModel {
        id: mModel
        equipmentList: h_equipmentList
    }

    // First in the order of Tab, as it stands at the top.
    HButton {
        id: mCloseButton
        objectName: "closeEquipment"
        visible: root.mClosable
        anchors.right: parent.right
        anchors.top: parent.top
        width: g_resolution.getScaleLength(28)
        height: width
        // The sign fills the small square: no room is kept around it.
        padding: 0
        mTextName: "\u00D7"
        onClicked: root.close()
    }

    Column {
        anchors.fill: parent
        anchors.margins: g_resolution.getScaleLength(16)
        spacing: g_resolution.getScaleLength(10)
        HText { mTextName: qsTr("Please select a equipment to configure"); mFontBold: true; mFontSize: 16 }
        ListView {
            id: mList
            objectName: "equipmentList"
            width: parent.width
            height: g_resolution.getScaleLength(220)
            clip: true
            spacing: g_resolution.getScaleLength(6)
            model: mModel
            delegate: HClickArea {
                objectName: "equipment_" + model.pid
                width: mList.width
                height: g_resolution.getScaleLength(48)
                onActiveFocusChanged: {
                    if (activeFocus)
                        mList.positionViewAtIndex(index, ListView.Contain)
                }
                onClicked: {
                    root.changeIndex = index
                    if (root.mChooser)
                        root.mChooser(model.pid)
                    else
                        g_deviceCtl.sig_selectEquipment(model.pid, true)
                    root.close()
                }
                Rectangle {
                    anchors.fill: parent
                    radius: g_resolution.getScaleLength(4)
                    color: model.pid === g_deviceCtl.getPid() || index === root.changeIndex ? Theme.accentPale
                                                                             : Theme.pageBackground
                }
                Row {
                    anchors.verticalCenter: parent.verticalCenter
                    x: g_resolution.getScaleLength(10)
                    spacing: g_resolution.getScaleLength(10)
                    Image {
                        width: g_resolution.getScaleLength(40)
                        height: g_resolution.getScaleLength(32)
                        source: model.type !== "" ? "qrc:/common/newUI/equipment_keyboard.png"
                                                  : "qrc:/common/newUI/equipment_device.png"
                    }
                    HText { anchors.verticalCenter: parent.verticalCenter; mTextName: model.text }
                    Image {
                        objectName: "badge"
                        anchors.verticalCenter: parent.verticalCenter
                        width: g_resolution.getScaleLength(18)
                        height: width
                        source: model.wireless ? "qrc:/common/newUI/equipment_wireless.png"
                                               : "qrc:/common/newUI/equipment_wired.png"
                    }
                }
            }
        }
        Text {
            objectName: "cableNote"
            visible: root.mNeedsCable
            width: parent.width
            wrapMode: Text.WordWrap
            text: qsTr("Please insert the USB cable to use the driver normally")
            color: Theme.error
            font.pixelSize: g_resolution.getScaleLength(12)
        }
    }
}
