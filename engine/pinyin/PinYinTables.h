// The static syllable tables of the pinyin lexicon: initials ranked longest
// first, the default syllable of each initial, and every syllable text ranked
// longest first. The initials and finals themselves (gl_vSM, gl_vYM) live in
// engine/base, where the user tables read them too.
#pragma once

#include <cstddef>

#include "engine/base/PinYinServices.h"

constexpr size_t kInitialCount = 38;
constexpr size_t kFinalCount = 39;
constexpr size_t kSyllableCount = 449;

// The 38 initials, every initial before each shorter one, so that the first
// entry that is a prefix of a syllable is its longest initial.
extern const char* const g_pRankSM[kInitialCount];
// Default syllable of each initial, row for row with gl_vSM[1..38].
extern const char* const gl_vSMMatchPinYin[kInitialCount];
// Every syllable text, longest first.
extern const char* const g_pRankPY[kSyllableCount];

// 1-based index of `text` in gl_vSM, or 0.
int FindInitialIndex(const char* text);
// 1-based position of `text` in gl_vYM (1 to 39, without the offset of 100), or 0.
int FindFinalPosition(const char* text);
