import QtQuick 2.12
import "qrc:/lightEffect"
import "qrc:/lightEffect/previewModels.js" as PreviewModels

// Holder of the key page's picture of the current model: one picture per model family, of which the one serving
// the device name given to matchingModel is made and shown; the others are not made (none for a model without
// one).
Item {
    id: root

    property string mDevice: ""
    readonly property var mPreviews: [mHarlo, mNordic, mQuenby8A, mQuenbyRGB, mDunmor]

    signal clickQuenby_8A_Btn(int key)
    signal clickQuenby_RGB_Btn(int key)
    signal showQuenby_8A_Btn(bool flag)
    signal showQuenby_RGB_Btn(bool flag)
    signal showHarloHollis(int index)
    signal showNordic(int index)
    signal showDunmorHollis(int index)

    // Makes and shows the picture that serves device, letting go of the one shown before; true when there is one.
    function matchingModel(device) {
        mDevice = device
        var found = false
        for (var i = 0; i < mPreviews.length; ++i) {
            var match = !found && mPreviews[i].serves(device)
            mPreviews[i].active = match
            found = found || match
        }
        return found
    }

    // The RGB keyboard's selected key (-1: none).
    function getQuenby_RGB_CurrentKey() {
        return mQuenbyRGB.item ? mQuenbyRGB.item.mCurrentKey : -1
    }

    // The preview shown (null: none).
    function currentPreview() {
        for (var i = 0; i < mPreviews.length; ++i) {
            if (mPreviews[i].item)
                return mPreviews[i].item
        }
        return null
    }

    width: g_image.keyImgWidth
    height: g_image.keyImgHeight

    onShowHarloHollis: mHarlo.showPage(index)
    onShowNordic: mNordic.showPage(index)
    onShowDunmorHollis: mDunmor.showPage(index)
    onShowQuenby_8A_Btn: mQuenby8A.enabled = flag
    onShowQuenby_RGB_Btn: mQuenbyRGB.enabled = flag

    HPreviewSlot {
        id: mHarlo
        anchors.fill: parent
        mModels: PreviewModels.harlo
        sourceComponent: HLightEffect_Harlo_Hollis {
            objectName: "harloPreview"
        }
    }
    HPreviewSlot {
        id: mNordic
        anchors.fill: parent
        // The other models of the family have no picture on the key page.
        mModels: PreviewModels.nordicKeyPicture
        sourceComponent: HLightEffect_Nordic {
            objectName: "nordicPreview"
            mModels: PreviewModels.nordicKeyPicture
        }
    }
    HPreviewSlot {
        id: mQuenby8A
        anchors.fill: parent
        mModels: PreviewModels.quenby8a
        sourceComponent: FKeyboard_Key_Quenby_8A {
            objectName: "quenby8aKeys"
            onClickBtn: root.clickQuenby_8A_Btn(key)
        }
    }
    HPreviewSlot {
        id: mQuenbyRGB
        anchors.fill: parent
        mModels: PreviewModels.quenbyRgb
        sourceComponent: HKeyBoard_Key_Quenby_RGB {
            id: mRgbKeys
            objectName: "quenbyRgbKeys"
            onClickBtn: {
                mRgbKeys.mCurrentKey = key
                root.clickQuenby_RGB_Btn(key)
            }
        }
    }
    HPreviewSlot {
        id: mDunmor
        anchors.fill: parent
        mModels: PreviewModels.dunmor
        sourceComponent: FLightEffect_Dunmor_Hollis {
            objectName: "dunmorPreview"
        }
    }
}
