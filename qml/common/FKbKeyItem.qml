import QtQuick 2.12

// One key over the keyboard picture: where the key lies and what it is. A picture holds one per key of the
// layout, so a key draws nothing and takes no pointer itself: the picture's FKbKeyPointer follows the pointer
// over all of its keys and draws the look of the key under it and of the key being set.
Item {
    property int mKey: 0
    property string mName: ""
    // A key that no longer does what it does from the factory.
    property bool isChange: false
    readonly property string text: mName
}
