import QtQuick 2.12
import "qrc:/control"
import "qrc:/theme"

// Shown while no device is open: the wait (or, when several were found and none was chosen, where to choose
// one), "Exit program" (mSender(0)) and "Firmware restoration" (mSender(1)). The device controller's request for
// the cable (a wireless keyboard alone) stays in the floating tip, and the page says the keyboard was found,
// until a device is online or the keyboard is gone.
Rectangle {
    id: root

    property int count: 0
    property bool mNeedCable: false
    // Devices found and none open: several were offered and the picker was closed without a choice.
    property int mListed: h_equipmentList.getItemSize()

    signal mSender(int flags)

    function showTips() {
        mNeedCable = true
        mTip.mHoldTips(2, qsTr("Please insert the USB cable to use the driver normally"))
    }

    // The request holds while the keyboard waits for its cable: it goes once a device is online or the keyboard
    // is gone (no device listed).
    function dropCableRequest() {
        if (!mNeedCable)
            return
        mNeedCable = false
        mTip.mCloseTips()
    }

    Connections {
        target: g_deviceCtl
        function onSig_ShowNeedCable() {
            root.showTips()
        }
        function onOnlineChanged() {
            if (g_deviceCtl.online)
                root.dropCableRequest()
        }
    }
    Connections {
        target: h_equipmentList
        function onPostResetItems() {
            root.mListed = h_equipmentList.getItemSize()
            if (root.mListed === 0)
                root.dropCableRequest()
        }
        function onPostItemDeleted() {
            root.mListed = h_equipmentList.getItemSize()
            if (root.mListed === 0)
                root.dropCableRequest()
        }
        function onPostItemInserted() {
            root.mListed = h_equipmentList.getItemSize()
        }
    }

    Column {
        anchors.centerIn: parent
        width: parent.width * 0.6
        spacing: g_resolution.getScaleLength(16)
        HText {
            anchors.horizontalCenter: parent.horizontalCenter
            mTextName: qsTr("Equipment testing")
            mFontBold: true
            mFontSize: 18
        }
        Text {
            objectName: "waitingText"
            width: parent.width
            wrapMode: Text.WordWrap
            horizontalAlignment: Text.AlignHCenter
            text: root.mNeedCable
                  ? qsTr("The wireless keyboard was found: it is set up over its USB cable")
                  : root.mListed > 1
                    ? qsTr("Several devices were found: choose the one to set up with \"Switch devices\" above")
                    : qsTr("Your device has not been detected and is being detected... If there is no response for a long time, please plug and unplug the device again")
            color: Theme.text
            font.pixelSize: g_resolution.getScaleLength(13)
        }
        Row {
            anchors.horizontalCenter: parent.horizontalCenter
            spacing: g_resolution.getScaleLength(16)
            HClickButton {
                objectName: "exitProgram"
                width: g_resolution.getScaleLength(140)
                height: g_resolution.getScaleLength(32)
                mTextName: qsTr("Exit program")
                onClicked: root.mSender(0)
            }
            HClickButton {
                objectName: "firmwareRestoration"
                // Wider where the label needs it ("Firmware restoration" is longer than the usual width).
                width: Math.max(g_resolution.getScaleLength(140),
                                contentItem.implicitWidth + leftPadding + rightPadding)
                height: g_resolution.getScaleLength(32)
                mTextName: qsTr("Firmware restoration")
                onClicked: root.mSender(1)
            }
        }
    }

    Hsuspension_new {
        id: mTip
        objectName: "cableTip"
        anchors.horizontalCenter: parent.horizontalCenter
        y: g_resolution.getScaleLength(20)
        HText {
            anchors.verticalCenter: parent.verticalCenter
            mTextName: mTip.mText
            mTextColor: Theme.textStrong
        }
    }
}
