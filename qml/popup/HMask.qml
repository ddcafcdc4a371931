import QtQuick 2.12
import QtQuick.Templates 2.12 as T
import "qrc:/control"

// The grey layer over the whole window, as popup 24: a modal popup without content, dimmed as every popup of the
// window is (HPopupBase), so that nothing behind it takes a click while it is open. The dialogs dim the window
// themselves; the window opens this only when asked for it by number.
HPopupBase {
    id: root

    parent: T.Overlay.overlay
    x: 0
    y: 0
    z: 1
    width: parent ? parent.width : 0
    height: parent ? parent.height : 0
    padding: 0
    closePolicy: T.Popup.CloseOnPressOutside | T.Popup.CloseOnEscape

    background: Item {}
    contentItem: MouseArea {
        objectName: "maskArea"
        onClicked: root.close()
    }
}
