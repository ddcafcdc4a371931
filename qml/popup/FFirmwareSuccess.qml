import QtQuick 2.12
import QtQuick.Controls 2.12
import "qrc:/control"
import "qrc:/theme"

// The upgrade finished; the notice closes itself after count seconds.
HPopupBase {
    id: root

    property int count: 3

    anchors.centerIn: Overlay.overlay
    closePolicy: Popup.CloseOnEscape
    width: g_resolution.getScaleLength(300)
    height: g_resolution.getScaleLength(140)
    background: Rectangle { radius: g_resolution.getScaleLength(8); color: Theme.white }

    onOpened: {
        count = 3
        mTimer.restart()
    }

    Timer {
        id: mTimer
        interval: 1000
        repeat: true
        onTriggered: {
            root.count -= 1
            if (root.count <= 0) {
                stop()
                root.close()
            }
        }
    }

    HText {
        anchors.centerIn: parent
        mTextName: qsTr("Upgrade successed")
        mFontSize: 16
    }
}
