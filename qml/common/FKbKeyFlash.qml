import QtQuick 2.12

// The flash of a pressed key's light in a preview: the light goes out and comes back, over the key's own duration.
SequentialAnimation {
    id: root

    property Item mLight: null

    NumberAnimation {
        target: root.mLight
        property: "mFlashLevel"
        to: 0
        duration: root.mLight ? root.mLight.mDuration / 2 : 0
    }
    NumberAnimation {
        target: root.mLight
        property: "mFlashLevel"
        to: 1
        duration: root.mLight ? root.mLight.mDuration / 2 : 0
    }
}
