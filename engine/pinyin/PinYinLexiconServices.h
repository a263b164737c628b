// The lexicon's side of engine/base/PinYinServices: forwards the calls of the
// user tables and code-table dictionaries to the live syllable model,
// completion table and character table. The syllable model installs it when
// it initialises and removes it when it is destroyed.
#pragma once

void InstallPinYinLexiconServices();
void RemovePinYinLexiconServices();
