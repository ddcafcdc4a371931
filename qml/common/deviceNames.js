.pragma library

// The name of a model as the window shows it: without the endings of its link and variant in any case
// ("JARROW_WIRELESS", "Dunmor_Hollis", "Ulverd_LOW"), the words joined by blanks rather than underscores.
function shown(name) {
    return String(name).replace(/_(Wireless|LOW|HIGH|Hollis)/gi, "").replace(/_/g, " ")
}
