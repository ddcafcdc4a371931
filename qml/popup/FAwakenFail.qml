import QtQuick 2.12
import QtQuick.Controls 2.12
import "qrc:/common"
import "qrc:/control"
import "qrc:/theme"

// Waking failed: the advice to check the mouse's power or to pair again; "Pair" opens the pairing dialog
// (rectangle 3 of the window). The close button lets the window close it (mPopUp(0): no popup follows), and so
// does Escape.
HPopupBase {
    id: root

    mDefaultButton: mPair

    signal mSender(int buttonIndex)
    signal mPopUp(int buttonIndex)

    // Focus, so that Escape reaches it.
    focus: true
    closePolicy: Popup.CloseOnEscape
    anchors.centerIn: Overlay.overlay
    width: g_resolution.getScaleLength(420)
    height: g_resolution.getScaleLength(280)
    background: Rectangle { radius: g_resolution.getScaleLength(8); color: Theme.white }

    KImgBtn {
        id: mClose
        objectName: "awakenFailClose"
        anchors.right: parent.right
        anchors.top: parent.top
        mImg: "qrc:/common/newUI/btn_close_normal.png"
        mImgWidth: 20
        mImgHeight: 20
        onClicked: root.mPopUp(0)
    }

    Column {
        anchors.fill: parent
        anchors.margins: g_resolution.getScaleLength(16)
        spacing: g_resolution.getScaleLength(12)
        HText { mTextName: qsTr("Wake up failed"); mFontBold: true; mFontSize: 16 }
        // The picture carries its own words: drawn at its own shape (2:1), large enough to read them.
        HPicture {
            anchors.horizontalCenter: parent.horizontalCenter
            width: g_resolution.getScaleLength(160)
            height: g_resolution.getScaleLength(80)
            source: g_appModel.language === "zh" ? "qrc:/common/newUI/awaken_fail.png"
                                                 : "qrc:/common/newUI/awaken_fail_en.png"
        }
        Text {
            width: parent.width
            wrapMode: Text.WordWrap
            text: qsTr("Please judge whether the current mouse is in the off or no power state, otherwise please re pair the receiver and mouse")
            color: Theme.text
            font.pixelSize: g_resolution.getScaleLength(13)
        }
        HButton {
            id: mPair
            objectName: "pair"
            anchors.horizontalCenter: parent.horizontalCenter
            width: g_resolution.getScaleLength(120)
            height: g_resolution.getScaleLength(32)
            mTextName: qsTr("Pair")
            onClicked: {
                root.close()
                root.mSender(3)
            }
        }
    }
}
