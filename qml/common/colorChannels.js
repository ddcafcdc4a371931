.pragma library

// A colour channel as typed into an R, G or B field: its value from 0 to 255, or -1 when the text holds none
// (empty, not a number, over 255).
function channelValue(text) {
    if (!/^[0-9]{1,3}$/.test(text))
        return -1
    var value = parseInt(text, 10)
    return value <= 255 ? value : -1
}
