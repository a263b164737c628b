// Carrying learned use counts from one set of pinyin dictionaries into
// another: the single characters of "py.s.idx" and the phrases of
// "py.u.v1.idx" count the user's picks inside the files, so a newer set
// installed in their place would forget them. An entry is the same in both
// sets when its syllables and its text are the same (its position, the
// character indexes and the text table behind them may differ). The Wubi and
// English code tables carry theirs beside their readers.
#pragma once

#include <string>

// Raises the use count of every entry of the pinyin dictionaries in `freshFolder`
// to the count of the same entry in `installedFolder` where that one is
// higher (both folders end with "/"). The fresh files are written in place,
// through to the disk; no one may map them yet. Files of `installedFolder`
// that are missing or damaged carry nothing. The result and `said` are those
// of every carry (engine/base/CarryCounts.h): false, with one line naming
// the file and the reason, when an installed file is there but cannot be
// read for now, or a fresh file cannot be written; true, with a line for
// each installed file that cannot be read for good, otherwise.
bool CarryPinYinCounts(const std::string& installedFolder, const std::string& freshFolder, std::string& said);
