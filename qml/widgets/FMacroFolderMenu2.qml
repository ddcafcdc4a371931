import QtQuick 2.12
import "qrc:/common"
import "qrc:/control"
import "qrc:/theme"

// Menu of a macro folder: rename or delete it. Choosing an entry closes the menu.
HPopupBase {
    id: root

    // A menu: a press beside it closes it and reaches nothing behind, and it leaves the window undimmed.
    dim: false

    signal clickedRename()
    signal clickDelete()

    width: g_resolution.getScaleLength(120)
    padding: g_resolution.getScaleLength(4)
    background: Rectangle {
        radius: g_resolution.getScaleLength(4)
        border.width: 1
        border.color: Theme.border
    }
    contentItem: Column {
        FMacroFolderItem {
            objectName: "rename"
            mText: qsTr("Rename")
            onClicked: {
                root.close()
                root.clickedRename()
            }
        }
        FMacroFolderItem {
            objectName: "delete"
            mText: qsTr("Delete")
            onClicked: {
                root.close()
                root.clickDelete()
            }
        }
    }
}
