import QtQuick 2.12
import QtQuick.Controls 2.12
import "qrc:/common"
import "qrc:/control"
import "qrc:/theme"

// The program is up to date. "OK" closes (mSender(0)).
HPopupBase {
    id: root

    mDefaultButton: mOk
    mCancelButton: mOk

    signal mSender(int buttonIndex)

    parent: Overlay.overlay
    x: parent ? Math.round((parent.width - width) / 2) : 0
    y: parent ? Math.round((parent.height - height) / 2) : 0
    z: 2
    width: g_resolution.getScaleLength(420)
    height: g_resolution.getScaleLength(200)
    padding: g_resolution.getScaleLength(24)
    // Escape is Cancel's (mCancelButton), which does more than close.
    closePolicy: Popup.NoAutoClose

    background: Rectangle {
        color: Theme.white
        radius: g_resolution.getScaleLength(8)
        border.color: Theme.border
    }

    contentItem: Item {
        Text {
            id: mTitle
            text: qsTr("Version update")
            color: Theme.text
            font.pixelSize: g_resolution.getScaleLength(18)
            font.bold: true
        }
        Text {
            anchors.top: mTitle.bottom
            anchors.topMargin: g_resolution.getScaleLength(20)
            width: parent.width
            wrapMode: Text.WordWrap
            text: qsTr("The current driver is the latest version")
            color: Theme.textSecondary
            font.pixelSize: g_resolution.getScaleLength(14)
        }
        KTxtBtn {
            id: mOk
            objectName: "ok"
            anchors.right: parent.right
            anchors.bottom: parent.bottom
            width: g_resolution.getScaleLength(100)
            height: g_resolution.getScaleLength(34)
            mText: qsTr("OK")
            mColor: Theme.white
            mBgColor: Theme.accent
            mBgColorHovered: Theme.accentHover
            mRadius: 4
            onClicked: {
                root.close()
                root.mSender(0)
            }
        }
    }
}
