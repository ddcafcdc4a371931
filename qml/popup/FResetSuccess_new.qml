import QtQuick 2.12
import QtQuick.Controls 2.12
import "qrc:/common"
import "qrc:/control"
import "qrc:/theme"

// Notice after a password reset; it closes itself after a few seconds and hands over to the window (mSender),
// which logs the old session out and opens the log-in form.
HPopupBase {
    id: root

    property int count: 3

    signal mSender()

    onOpened: {
        count = 3
        mCountDown.restart()
    }
    onClosed: {
        mCountDown.stop()
        mSender()
    }

    Timer {
        id: mCountDown
        objectName: "countDown"
        interval: 1000
        repeat: true
        onTriggered: {
            root.count -= 1
            if (root.count <= 0)
                root.close()
        }
    }

    parent: Overlay.overlay
    x: parent ? Math.round((parent.width - width) / 2) : 0
    y: parent ? Math.round((parent.height - height) / 2) : 0
    z: 2
    width: g_resolution.getScaleLength(420)
    height: g_resolution.getScaleLength(180)
    padding: g_resolution.getScaleLength(24)
    closePolicy: Popup.CloseOnEscape

    background: Rectangle {
        color: Theme.white
        radius: g_resolution.getScaleLength(8)
        border.color: Theme.border
    }

    contentItem: Item {
        Text {
            id: mTitle
            width: parent.width
            wrapMode: Text.WordWrap
            text: qsTr("Your password has been modified successfully, please log in again")
            color: Theme.text
            font.pixelSize: g_resolution.getScaleLength(15)
        }
        Text {
            anchors.right: parent.right
            anchors.bottom: parent.bottom
            text: root.count + "s"
            color: Theme.textMuted
            font.pixelSize: g_resolution.getScaleLength(12)
        }
    }
}
