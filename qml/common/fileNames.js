.pragma library

// The names the program gives the profiles, macros and folders it creates stay English on disk, so that a file
// made under one language is found under another; the interface shows them in its own language, numbered as on
// disk ("New macro 2"). Any other name is the user's own and is shown as written.
var kMade = /^(Default configuration|New configuration|New macro|New folder)( [0-9]+)?$/

function shown(name) {
    var match = kMade.exec(name)
    if (!match)
        return name
    var words = {
        "Default configuration": qsTr("Default configuration"),
        "New configuration": qsTr("New configuration"),
        "New macro": qsTr("New macro"),
        "New folder": qsTr("New folder")
    }
    return words[match[1]] + (match[2] || "")
}

// The file URL of a local path: a "#", "?" or "%" in a name stays part of it, where joined to "file://" as it
// is it would start a fragment, a query or an escape.
function fileUrl(path) {
    return "file://" + encodeURI(path).replace(/#/g, "%23").replace(/\?/g, "%3F")
}
