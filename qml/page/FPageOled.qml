import QtQuick 2.12
import QtQuick.Controls 2.12
import Model 1.0
import "qrc:/common"
import "qrc:/control"
import "qrc:/theme"

// OLED page: a picture editor at the screen's resolution (text, brush, imported picture, undo, clear, save to
// a file), the text's font and size, the screen's brightness and background, "Save changes" that uploads the
// picture to the mouse, and the screen's display modes.
Item {
    id: root

    property string mfont: f_oledModel.fontFamily !== "" ? f_oledModel.fontFamily : Qt.application.font.family
    property string pictureUrl: ""
    property color backgroundColor: Theme.black
    property int cout: 0
    // Display modes as the mouse numbers them; 8 is the user's own picture.
    readonly property var mModes: [
        {"text": qsTr("DPI display"), "mode": 0},
        {"text": qsTr("APM display"), "mode": 1},
        {"text": qsTr("Mode display"), "mode": 2},
        {"text": qsTr("Return rate"), "mode": 3},
        {"text": qsTr("Mobile mileage"), "mode": 4},
        {"text": qsTr("Display brightness value"), "mode": 5},
        {"text": qsTr("Custom text/image"), "mode": 8},
        {"text": qsTr("Trun off OLED"), "mode": 9}
    ]
    property int mTestMode: f_oledModel.oledMode
    // The text a new editor begins with.
    readonly property string mFirstText: "Veldt"

    // Whether the page holds work of the user's that no model keeps: a drawing or a picture opened, the text,
    // the tool or the background changed, a file dialog open. Without any, a page made again shows the same, and
    // the window lets the page go once the user left it.
    function holdsWork() {
        return mPaintView.holdsDrawing() || mTextField.text !== mFirstText || cout !== 0
            || !Qt.colorEqual(backgroundColor, Theme.black) || (mDialogs.item !== null && mDialogs.item.showing)
    }

    // While text is entered the size field takes no other value than the one the text was begun with.
    function limitChangeFont() {
        mSizeField.enabled = false
    }
    function recoverChangeFont() {
        mSizeField.enabled = true
    }

    function selectTool(tool) {
        cout = tool
        mPaintView.setPaintState(tool === 1)
        if (tool === 0)
            limitChangeFont()
        else
            recoverChangeFont()
    }

    function setFontSize(size) {
        f_oledModel.setFontSize(size)
        mSizeField.mValue = f_oledModel.fontSize
    }

    Connections {
        target: g_image
        function onDeviceNameChanged() { mPaintView.deviceChanged() }
    }
    // The editor draws its text at the model's size: a new size shows at once, as the picture saved would have it.
    Connections {
        target: f_oledModel
        function onFontSizeChanged() { mPaintView.update() }
    }

    // The picture goes to the file the mouse uploads, then to the mouse.
    function saveToMouse() {
        if (!mPaintView.savePicture("")) {
            console.log("[Error] the OLED picture could not be saved")
            h_suspension.showTips(1, mPaintView.saveFailure())
            return
        }
        f_oledModel.setPictureToMouse()
    }

    // Each tool's pictures: normal, pressed ("_click") and chosen ("_select").
    readonly property var mToolPictures: ({
        "textBtn": ["qrc:/common/newUI/textBtn.png", "qrc:/common/newUI/textBtn_click.png",
                    "qrc:/common/newUI/textBtn_select.png"],
        "paintBtn": ["qrc:/common/newUI/paintBtn.png", "qrc:/common/newUI/paintBtn_click.png",
                     "qrc:/common/newUI/paintBtn_select.png"],
        "picBtn": ["qrc:/common/newUI/picBtn.png", "qrc:/common/newUI/picBtn_click.png",
                   "qrc:/common/newUI/picBtn_select.png"],
        "returnBtn": ["qrc:/common/newUI/returnBtn.png", "qrc:/common/newUI/returnBtn_click.png",
                      "qrc:/common/newUI/returnBtn_select.png"],
        "clearBtn": ["qrc:/common/newUI/clearBtn.png", "qrc:/common/newUI/clearBtn_click.png",
                     "qrc:/common/newUI/clearBtn_select.png"],
        "saveBtn": ["qrc:/common/newUI/saveBtn.png", "qrc:/common/newUI/saveBtn_click.png",
                    "qrc:/common/newUI/saveBtn_select.png"]
    })

    component ToolButton: FImgBtn {
        property string mName: ""
        width: g_resolution.getScaleLength(36)
        height: width
        mImg: root.mToolPictures[mName][0]
        mImgHovered: root.mToolPictures[mName][1]
        mImgSel: root.mToolPictures[mName][2]
    }

    component ModeButton: KTxtBtn {
        height: g_resolution.getScaleLength(30)
        mRadius: 4
        mBgColor: Theme.white
        mBgColorSel: Theme.accent
        mColorSel: Theme.white
        mColorHovered: Theme.accent
    }

    Row {
        x: g_resolution.getScaleLength(30)
        y: g_resolution.getScaleLength(20)
        spacing: g_resolution.getScaleLength(30)

        Column {
            spacing: g_resolution.getScaleLength(10)
            Row {
                spacing: g_resolution.getScaleLength(6)
                ToolButton { objectName: "textTool"; mName: "textBtn"; mIsSelected: root.cout === 0; onClicked: root.selectTool(0) }
                ToolButton { objectName: "brushTool"; mName: "paintBtn"; mIsSelected: root.cout === 1; onClicked: root.selectTool(1) }
                ToolButton { objectName: "pictureTool"; mName: "picBtn"; mIsSelected: root.cout === 2; onClicked: { root.selectTool(2); mDialogs.show(true) } }
                ToolButton { objectName: "undo"; mName: "returnBtn"; onClicked: mPaintView.undo() }
                ToolButton {
                    objectName: "clear"
                    mName: "clearBtn"
                    // The field goes with the drawing: the canvas shows what the field holds.
                    onClicked: {
                        mPaintView.clear()
                        mTextField.text = ""
                    }
                }
                // Nothing is saved while a chosen picture is still being read: it would be missing from the file.
                ToolButton {
                    objectName: "saveFile"
                    mName: "saveBtn"
                    enabled: !mPaintView.opening
                    mOffReason: qsTr("Wait until the chosen picture is shown")
                    onClicked: mDialogs.show(false)
                }
            }
            Row {
                spacing: g_resolution.getScaleLength(6)
                HText { anchors.verticalCenter: parent.verticalCenter; mTextName: qsTr("Enter text") }
                FQuorField {
                    id: mTextField
                    objectName: "oledText"
                    width: g_resolution.getScaleLength(160)
                    text: root.mFirstText
                    onActiveFocusChanged: activeFocus ? root.limitChangeFont() : root.recoverChangeFont()
                    onTextEdited: mPaintView.textInput(text)
                }
                HText { anchors.verticalCenter: parent.verticalCenter; mTextName: qsTr("Brush tool"); visible: root.cout === 1 }
                HText { anchors.verticalCenter: parent.verticalCenter; mTextName: qsTr("Import image"); visible: root.cout === 2 }
            }
            Item {
                width: mPaintView.width + g_resolution.getScaleLength(16)
                height: mPaintView.height + g_resolution.getScaleLength(16)
                Image {
                    asynchronous: true
                    anchors.fill: parent
                    source: "qrc:/common/newUI/oled_paintBack.png"
                }
                Rectangle {
                    anchors.centerIn: parent
                    width: mPaintView.width
                    height: mPaintView.height
                    color: root.backgroundColor
                }
                // The editor takes the attached screen's size and scale.
                FPaintView {
                    id: mPaintView
                    objectName: "paintView"
                    anchors.centerIn: parent
                    width: oledWidth
                    height: oledHight
                    // The editor draws on the background shown behind it: bright ink on black, dark on white, as
                    // the screen will light it.
                    fillColor: root.backgroundColor
                    // The text the field holds is drawn from the start, not only once it is edited.
                    Component.onCompleted: {
                        deviceChanged()
                        textInput(mTextField.text)
                    }
                    onPictureOpened: {
                        if (!opened)
                            h_suspension.showTips(1, openFailure())
                    }
                }
            }
            Row {
                spacing: g_resolution.getScaleLength(8)
                HText { anchors.verticalCenter: parent.verticalCenter; mTextName: qsTr("Font") }
                FFontSelector {
                    id: mFontSelector
                    objectName: "font"
                    Component.onCompleted: currentIndex = Math.max(0, find(root.mfont))
                    onActivated: f_oledModel.setFontFamily(currentText)
                }
                HText { anchors.verticalCenter: parent.verticalCenter; mTextName: qsTr("Size") }
                FNumField {
                    id: mSizeField
                    objectName: "fontSize"
                    anchors.verticalCenter: parent.verticalCenter
                    mOffReason: qsTr("The size stays while text is being entered")
                    mValue: f_oledModel.fontSize
                    onAddBtnClicked: root.setFontSize(mValue + 1)
                    onReduceBtnClicked: root.setFontSize(mValue - 1)
                    onInputValue: root.setFontSize(value)
                }
            }
            Row {
                spacing: g_resolution.getScaleLength(8)
                HText { anchors.verticalCenter: parent.verticalCenter; mTextName: qsTr("Low") }
                Slider {
                    objectName: "oledLight"
                    width: g_resolution.getScaleLength(200)
                    // The screen's own range: a brightness beyond it is refused by the mouse.
                    from: f_oledModel.minOledLight
                    to: f_oledModel.maxOledLight
                    stepSize: 1
                    value: f_oledModel.oledLight
                    onPressedChanged: {
                        if (!pressed)
                            f_oledModel.setOledLight(Math.round(value))
                    }
                }
                HText { anchors.verticalCenter: parent.verticalCenter; mTextName: qsTr("Hight") }
            }
            Row {
                spacing: g_resolution.getScaleLength(10)
                HButton {
                    objectName: "switchBackground"
                    width: Math.max(g_resolution.getScaleLength(200),
                                    contentItem.implicitWidth + leftPadding + rightPadding)
                    height: g_resolution.getScaleLength(32)
                    mTextName: qsTr("Switch over the background color")
                    onClicked: root.backgroundColor = Qt.colorEqual(root.backgroundColor, Theme.black) ? Theme.white
                                                                                          : Theme.black
                }
                HButton {
                    objectName: "saveChanges"
                    width: g_resolution.getScaleLength(140)
                    height: g_resolution.getScaleLength(32)
                    mTextName: qsTr("Save changes")
                    enabled: !mPaintView.opening
                    mOffReason: qsTr("Wait until the chosen picture is shown")
                    onClicked: root.saveToMouse()
                }
            }
        }

        Column {
            spacing: g_resolution.getScaleLength(10)
            HText { mTextName: qsTr("Display settings"); mFontBold: true; mFontSize: 15 }
            HText { mTextName: qsTr("OLED display") }
            Grid {
                columns: 2
                spacing: g_resolution.getScaleLength(8)
                Repeater {
                    model: root.mModes
                    delegate: ModeButton {
                        objectName: "oledMode" + modelData.mode
                        width: Math.max(g_resolution.getScaleLength(150), implicitWidth)
                        mText: modelData.text
                        // What the screen shows, as the model holds it: marked once the mouse took it.
                        mIsSelect: root.mTestMode === modelData.mode
                        onClicked: f_oledModel.changeMode(modelData.mode)
                    }
                }
            }
            HButton {
                objectName: "testDisplay"
                width: g_resolution.getScaleLength(200)
                height: g_resolution.getScaleLength(32)
                mTextName: qsTr("Click to test display")
                onClicked: f_oledModel.changeMode(root.mTestMode)
            }
            Row {
                spacing: g_resolution.getScaleLength(10)
                // Sharing and recommendations are not offered by this version: shown off.
                HButton {
                    width: Math.max(g_resolution.getScaleLength(95), contentItem.implicitWidth + leftPadding + rightPadding)
                    height: g_resolution.getScaleLength(30)
                    enabled: false
                    mOffReason: qsTr("Sharing pictures is not offered by this version")
                    mTextName: qsTr("Share")
                }
                HButton {
                    width: Math.max(g_resolution.getScaleLength(95), contentItem.implicitWidth + leftPadding + rightPadding)
                    height: g_resolution.getScaleLength(30)
                    enabled: false
                    mOffReason: qsTr("Recommendations are not offered by this version")
                    mTextName: qsTr("Popular recommendations")
                }
            }
        }
    }

    // The file dialogs, made when the user first opens one.
    Loader {
        id: mDialogs
        active: false
        source: "qrc:/panel/FOledFileDialogs.qml"
        function show(open) {
            active = true
            if (open)
                item.choosePicture()
            else
                item.chooseFile()
        }
    }
    Connections {
        target: mDialogs.item
        // The picture is read off the window's thread; the editor tells when it is shown (or why it is not).
        function onPictureChosen(fileUrl) {
            root.pictureUrl = fileUrl
            mPaintView.openPicture(fileUrl)
        }
        function onFileChosen(fileUrl) {
            if (!mPaintView.savePicture(fileUrl))
                h_suspension.showTips(1, mPaintView.saveFailure())
        }
    }
}
