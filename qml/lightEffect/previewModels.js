.pragma library

// The device names each light-effect preview serves: the previews hold them, and the holders choose the preview
// to make by them without making the others.
var harlo = ["Harlo"]
var nordic = ["Maldon", "Nesbit", "Jessam", "Jarrow", "Corlis", "Balsom", "Hebden", "Lydford", "Elwin", "Brackly"]
// The models of the Nordic family that have a picture on the key page.
var nordicKeyPicture = ["Maldon", "Nesbit", "Jessam"]
var quenby8a = ["ZEPHRA", "Quenby-8A"]
var quenbyRgb = ["Quenby-RGB"]
var dunmor = ["Dunmor"]
