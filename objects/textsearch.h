#pragma once
// Find and replace over wide texts, optionally ignoring the case of the Latin
// letters and the difference between full-width and half-width forms. Width
// is ignored by folding both texts, unit for unit, through the two maps that
// the program loads at start from "FtoH.map" and "HtoF.map".
#include <QString>
#include "objects/wstring.h"
#include "platform/wintypes.h"

struct SEARCHOPTIONS {
    BOOL bMatchCase = FALSE;  // else A to Z match either case
    BOOL bMatchWidth = FALSE; // else both texts are width-folded before comparing
    BOOL bWholeOnly = FALSE;  // the whole text must equal the search text
};

// Loads both maps from the program folder (with or without a trailing
// separator). A map that is missing, shorter than its header and entries, or
// holding a zero or surrogate unit is refused with its message (string 62032
// for FtoH.map, 62031 for HtoF.map); then FALSE is returned and the program
// does not start. Until the maps are loaded the fold changes nothing.
BOOL LoadWidthMaps(const QString& programDir);

// The width-folded text, same length as the text.
WString FoldWidth(const WString& text);

// The position of the first match in units, or -1. On a match *pMatch (when
// given) receives the matched part of the given, unfolded text.
int FindWString(const WString& text, const WString& needle, const SEARCHOPTIONS* options, WString* pMatch);

// Replaces every exact occurrence of find by replace, never searching inside
// a replacement; returns 0.
int ReplaceAllWString(WString& text, WString find, WString replace);
