import QtQuick 2.12
import QtQuick.Controls 2.12
import k.tools 1.0
import "qrc:/common"
import "qrc:/control"
import "qrc:/common/accountRules.js" as Rules
import "qrc:/theme"

// Registration form: nickname, mailbox and the password twice. The input rules are checked before anything is
// sent; a success opens the window's notice (popup 7), a refusal is shown in the form.
HPopupBase {
    id: root

    mDefaultButton: mRegisterButton

    property var mReg: /[^\s]+/
    property int mCounter: 0

    signal mClosing()
    signal mSender(int buttonIndex)

    function inputMessage() {
        return Rules.first([Rules.emptyMessage([mNickname.text, mEmail.text, mPassword.text, mRepeat.text]),
                            Rules.emailMessage(mEmail.text),
                            Rules.passwordMessage(mPassword.text),
                            Rules.repeatMessage(mPassword.text, mRepeat.text)])
    }

    function register() {
        var message = inputMessage()
        mMessage.text = message
        if (message !== "")
            return
        h_loaddialog.startLoading(mRegister.postTimeout() + 1000)
        mRegister.registerUser(mNickname.text, mEmail.text, mPassword.text, mRepeat.text)
    }

    function finished(code, msg) {
        h_loaddialog.stopLoading()
        if (code === 0) {
            h_analytics.sendEvent("driver_cloud", "register", "success")
            mPassword.text = ""
            mRepeat.text = ""
            mSender(7)
        } else {
            h_analytics.sendEvent("driver_cloud", "register", "fail")
            mMessage.text = qsTr(msg)
        }
    }

    onOpened: {
        mMessage.text = ""
        mNickname.forceActiveFocus()
    }
    // A password typed here is never found again by the next one who opens the dialog.
    onClosed: {
        mPassword.text = ""
        mRepeat.text = ""
        mMessage.text = ""
        mClosing()
    }

    KNetRegister {
        id: mRegister
        onSigRequestFinished: root.finished(code, msg)
    }

    parent: Overlay.overlay
    x: parent ? Math.round((parent.width - width) / 2) : 0
    y: parent ? Math.round((parent.height - height) / 2) : 0
    z: 2
    width: g_resolution.getScaleLength(420)
    height: g_resolution.getScaleLength(520)
    padding: g_resolution.getScaleLength(30)
    closePolicy: Popup.CloseOnEscape

    background: Rectangle {
        color: Theme.white
        radius: g_resolution.getScaleLength(8)
        border.color: Theme.border
    }

    contentItem: Column {
        spacing: g_resolution.getScaleLength(14)

        HText {
            mTextName: qsTr("Register")
            mFontSize: 20
            mFontBold: true
        }
        HText {
            mTextName: qsTr("Welcome to Veldt driver!")
            mTextColor: Theme.textSecondary
        }
        HTextField {
            id: mNickname
            objectName: "nickname"
            width: parent.width
            height: g_resolution.getScaleLength(36)
            placeholderText: qsTr("User name")
            validator: RegExpValidator { regExp: /[^\s]+/ }
        }
        HTextField {
            id: mEmail
            objectName: "email"
            width: parent.width
            height: g_resolution.getScaleLength(36)
            placeholderText: qsTr("Mailbox")
            validator: RegExpValidator { regExp: /[^\s]+/ }
        }
        HTextField {
            id: mPassword
            objectName: "password"
            width: parent.width
            height: g_resolution.getScaleLength(36)
            placeholderText: qsTr("Password")
            echoMode: TextInput.Password
            validator: RegExpValidator { regExp: /[^\s]+/ }
        }
        HTextField {
            id: mRepeat
            objectName: "repeat"
            width: parent.width
            height: g_resolution.getScaleLength(36)
            placeholderText: qsTr("Please Enter the password again")
            echoMode: TextInput.Password
            validator: RegExpValidator { regExp: /[^\s]+/ }
            onAccepted: root.register()
        }
        Text {
            id: mMessage
            objectName: "message"
            width: parent.width
            height: g_resolution.getScaleLength(34)
            wrapMode: Text.WordWrap
            color: Theme.alert
            font.pixelSize: g_resolution.getScaleLength(12)
        }
        HButton {
            id: mRegisterButton
            objectName: "registerButton"
            width: parent.width
            height: g_resolution.getScaleLength(38)
            mTextName: qsTr("Register")
            mColor: Theme.accent
            onClicked: root.register()
        }
        Item {
            width: parent.width
            height: g_resolution.getScaleLength(24)
            FTextUnderlineBtn {
                objectName: "goLogin"
                anchors.left: parent.left
                mText: qsTr("Already have an account, log in")
                mFontSize: 12
                onClicked: root.mSender(1)
            }
            KTxtBtn {
                objectName: "cancel"
                anchors.right: parent.right
                width: g_resolution.getScaleLength(80)
                height: parent.height
                mText: qsTr("Cancel")
                mColor: Theme.text
                mBgColor: Theme.secondaryButton
                mBgColorHovered: Theme.accentPale
                mRadius: 4
                onClicked: root.close()
            }
        }
    }
}
