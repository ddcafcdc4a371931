.pragma library

// The colours the controls' default style gives its text fields, check boxes and scroll bars, enabled and
// disabled: the bases built on the templates alone (HTextFieldBase, HTextArea, HCheckBoxBase, HScrollBar) draw
// with these, as the templates' own palette is the platform's.
var text = "#353637"
var textDisabled = "#7f353637"
var windowText = "#26282a"
var windowTextDisabled = "#bdbebf"
var base = "#ffffff"
var baseDisabled = "#d6d6d6"
var highlight = "#0066ff"
var highlightDisabled = "#f0f6ff"
var highlightedText = "#090909"
var mid = "#bdbdbd"
var dark = "#353637"
