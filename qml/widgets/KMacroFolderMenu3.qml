import QtQuick 2.12
import QtQuick.Controls 2.12
import "qrc:/common"
import "qrc:/theme"

// Earlier menu of a macro file: rename or delete it. Choosing an entry closes the menu.
Popup {
    id: root

    signal clickedRename()
    signal clickDelete()

    width: g_resolution.getScaleLength(110)
    padding: g_resolution.getScaleLength(2)
    background: Rectangle {
        color: Theme.panelBackground
        border.width: 1
        border.color: Theme.border
    }
    contentItem: Column {
        KQuorMacroFolderItem1 {
            objectName: "clickedRename"
            mText: qsTr("Rename")
            onClicked: {
                root.close()
                root.clickedRename()
            }
        }
        KQuorMacroFolderItem1 {
            objectName: "clickDelete"
            mText: qsTr("Delete")
            onClicked: {
                root.close()
                root.clickDelete()
            }
        }
    }
}
