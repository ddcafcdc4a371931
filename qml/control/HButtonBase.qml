import QtQuick 2.12
import QtQuick.Templates 2.12 as T

// The ground of every text button of the window: a button of Qt Quick's templates with the padding and the
// implicit size the controls' default style gives a button. Built on the templates alone, a button does not make
// the window import Qt Quick's controls (reading their style costs the start about 15 ms); the buttons that use
// it set their own content and background.
T.Button {
    implicitWidth: Math.max(implicitBackgroundWidth + leftInset + rightInset,
                            implicitContentWidth + leftPadding + rightPadding)
    implicitHeight: Math.max(implicitBackgroundHeight + topInset + bottomInset,
                             implicitContentHeight + topPadding + bottomPadding)
    padding: 6
    horizontalPadding: padding + 2
}
