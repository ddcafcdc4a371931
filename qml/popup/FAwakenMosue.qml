import QtQuick 2.12
import "qrc:/common"
import QtQuick.Controls 2.12
import "qrc:/control"
import "qrc:/theme"

// The mouse does not answer: the user is asked to wake it. "I have awakened" lets the warning object test the
// device again; the failure link opens popup 20, the advice to pair again. A device that could not be opened
// shows the warning object's text instead (which device, the system's reason, what to do) and an "OK".
HPopupBase {
    id: root

    // Only the notice of a device that could not be opened may be dismissed: the mouse is needed awake.
    mDefaultButton: mOpenFailure !== "" ? mOpenFailureOk : mAwakened
    mCancelButton: mOpenFailure !== "" ? mOpenFailureOk : null
    mMustAnswer: mOpenFailure === ""

    readonly property string mOpenFailure: h_warningdialog.openFailure

    signal mSender(int buttonIndex)

    function showWarning() {
        open()
    }
    function hideWarning() {
        close()
    }
    onClosed: h_warningdialog.clearOpenFailure()

    closePolicy: Popup.NoAutoClose
    anchors.centerIn: Overlay.overlay
    width: g_resolution.getScaleLength(420)
    // Taller where the texts need it (they fold into more lines at the smaller scales).
    height: Math.max(g_resolution.getScaleLength(300),
                     mContent.implicitHeight + 2 * g_resolution.getScaleLength(16) + topPadding + bottomPadding)
    background: Rectangle { radius: g_resolution.getScaleLength(8); color: Theme.white }

    Column {
        id: mContent
        anchors.fill: parent
        anchors.margins: g_resolution.getScaleLength(16)
        spacing: g_resolution.getScaleLength(12)
        HText {
            mTextName: root.mOpenFailure !== "" ? qsTr("The device could not be opened") : qsTr("Wake up the mouse")
            mFontBold: true
            mFontSize: 16
        }
        HPicture {
            visible: root.mOpenFailure === ""
            anchors.horizontalCenter: parent.horizontalCenter
            // At the picture's own shape (2:1): drawn 4:3 its words were squeezed out of reading.
            width: g_resolution.getScaleLength(160)
            height: g_resolution.getScaleLength(80)
            source: g_appModel.language === "zh" ? "qrc:/common/newUI/awaken_mouse.png"
                                                 : "qrc:/common/newUI/awaken_mouse_en.png"
        }
        Text {
            width: parent.width
            wrapMode: Text.WordWrap
            objectName: "warningText"
            text: root.mOpenFailure !== "" ? root.mOpenFailure
                                          : qsTr("Your current mouse may be in hibernation, please click on your mouse to wake it up")
            color: Theme.text
            font.pixelSize: g_resolution.getScaleLength(13)
        }
        HButton {
            id: mOpenFailureOk
            objectName: "openFailureOk"
            visible: root.mOpenFailure !== ""
            anchors.horizontalCenter: parent.horizontalCenter
            width: g_resolution.getScaleLength(140)
            height: g_resolution.getScaleLength(32)
            mTextName: qsTr("OK")
            onClicked: root.close()
        }
        HButton {
            id: mAwakened
            objectName: "awakened"
            visible: root.mOpenFailure === ""
            anchors.horizontalCenter: parent.horizontalCenter
            width: g_resolution.getScaleLength(140)
            height: g_resolution.getScaleLength(32)
            mTextName: qsTr("I have awakened")
            onClicked: h_warningdialog.getMouseType()
        }
        HButton {
            objectName: "awakenFailed"
            visible: root.mOpenFailure === ""
            anchors.horizontalCenter: parent.horizontalCenter
            width: g_resolution.getScaleLength(220)
            height: g_resolution.getScaleLength(24)
            mNormal: "transparent"
            mTextColor: Theme.accent
            mUnderline: true
            mTextName: qsTr("Wake up failed, see solution")
            onClicked: root.mSender(20)
        }
    }
}
