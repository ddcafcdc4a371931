import QtQuick 2.12
import QtQuick.Dialogs 1.3

// The OLED page's file dialogs: a picture to open in the editor and a file to save the drawing to. A document of
// their own, made the first time the user asks for one of them, so that the page does not read the dialogs'
// modules (their plugins and libraries) every time it is made.
Item {
    id: root

    signal pictureChosen(url fileUrl)
    signal fileChosen(url fileUrl)
    readonly property bool showing: mOpenDialog.visible || mSaveDialog.visible

    function choosePicture() { mOpenDialog.open() }
    function chooseFile() { mSaveDialog.open() }

    FileDialog {
        id: mOpenDialog
        objectName: "oledOpenDialog"
        title: qsTr("Select file")
        nameFilters: ["Images (*.png *.jpg *.bmp)"]
        onAccepted: root.pictureChosen(fileUrl)
    }
    FileDialog {
        id: mSaveDialog
        objectName: "oledSaveDialog"
        title: qsTr("Save Dialog")
        selectExisting: false
        nameFilters: ["BMP (*.bmp)"]
        onAccepted: root.fileChosen(fileUrl)
    }
}
