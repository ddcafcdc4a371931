import QtQuick 2.12
import QtQuick.Templates 2.12 as T
import "qrc:/control"

// The grey layer over the whole window behind a dialog: it keeps clicks from the page underneath while the
// dialog is open.
HPopupBase {
    id: root

    parent: T.Overlay.overlay
    x: 0
    y: 0
    z: 1
    width: parent ? parent.width : 0
    height: parent ? parent.height : 0
    padding: 0
    modal: false
    closePolicy: T.Popup.CloseOnPressOutside

    background: Rectangle {
        color: "#757575"
        opacity: 0.5
    }
    contentItem: MouseArea {
        objectName: "maskArea"
    }
}
