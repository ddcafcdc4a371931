import QtQuick 2.12
import "qrc:/common"
import QtQuick.Controls 2.12
import "qrc:/control"
import "qrc:/theme"

// Pairing succeeded; "Got it" lets the window reload the mouse.
HPopupBase {
    id: root

    mDefaultButton: mGotIt
    mCancelButton: mGotIt

    signal mSender()

    closePolicy: Popup.NoAutoClose
    anchors.centerIn: Overlay.overlay
    width: g_resolution.getScaleLength(380)
    height: g_resolution.getScaleLength(250)
    background: Rectangle { radius: g_resolution.getScaleLength(8); color: Theme.white }

    Column {
        anchors.centerIn: parent
        width: parent.width - g_resolution.getScaleLength(32)
        spacing: g_resolution.getScaleLength(16)
        // The picture carries its own words ("Paired"): drawn at its own shape and large enough to read them, as
        // the wake-up questions draw theirs.
        HPicture {
            objectName: "picture"
            anchors.horizontalCenter: parent.horizontalCenter
            width: g_resolution.getScaleLength(160)
            height: g_resolution.getScaleLength(80)
            source: g_appModel.language === "zh" ? "qrc:/common/newUI/pairing_success.png"
                                                 : "qrc:/common/newUI/pairing_success_en.png"
        }
        Text {
            width: parent.width
            wrapMode: Text.WordWrap
            horizontalAlignment: Text.AlignHCenter
            text: qsTr("Pairing is successful, and the mouse can be used normally")
            color: Theme.text
            font.pixelSize: g_resolution.getScaleLength(14)
        }
        HButton {
            id: mGotIt
            objectName: "gotIt"
            anchors.horizontalCenter: parent.horizontalCenter
            width: g_resolution.getScaleLength(120)
            height: g_resolution.getScaleLength(32)
            mTextName: qsTr("Got it")
            onClicked: {
                root.close()
                root.mSender()
            }
        }
    }
}
