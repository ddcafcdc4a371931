import QtQuick 2.12
import "qrc:/common"
import QtQuick.Controls 2.12
import "qrc:/control"
import "qrc:/theme"

// The firmware update cannot run on this system; the window opens it on the device controller's word.
HPopupBase {
    id: root

    mDefaultButton: mOk
    mCancelButton: mOk

    function showSystemNotice() {
        open()
    }

    closePolicy: Popup.NoAutoClose
    anchors.centerIn: Overlay.overlay
    // As tall as what it says: the button keeps the margin below it.
    width: g_resolution.getScaleLength(380)
    padding: g_resolution.getScaleLength(28)
    background: Rectangle { radius: g_resolution.getScaleLength(8); color: Theme.white }

    Column {
        width: parent.width
        spacing: g_resolution.getScaleLength(16)
        HText { mTextName: qsTr("Tips"); mFontBold: true; mFontSize: 16 }
        HPicture {
            width: g_resolution.getScaleLength(24)
            height: width
            source: g_appModel.language === "zh" ? "qrc:/common/newUI/system_notice.png"
                                                 : "qrc:/common/newUI/system_notice_en.png"
        }
        Text {
            width: parent.width
            wrapMode: Text.WordWrap
            text: qsTr("Please upgrade firmware under Windows 8 or above operating system")
            color: Theme.text
            font.pixelSize: g_resolution.getScaleLength(13)
        }
        HButton {
            id: mOk
            objectName: "ok"
            anchors.horizontalCenter: parent.horizontalCenter
            width: g_resolution.getScaleLength(100)
            height: g_resolution.getScaleLength(32)
            mTextName: qsTr("OK")
            onClicked: root.close()
        }
    }
}
