// Fitting a text to a label: shrinking the font step by step until the text
// fits the label's height, or cutting the text and marking the cut with
// "...". Cuts fall between user-perceived characters, so an emoji or a
// letter with its accent is never split, and every cut loop ends.
//
// Also the completion callback for system sounds that releases a sound once
// it has played.
#pragma once

#include <cstdint>
#include <string>

#include "platform/ui/Label.h"

namespace tavrini::keyboard {

// Tries the font `fontName` at defaultFontSize, defaultFontSize - 1, ... down
// to minFontSize + 1 and keeps the first size at which the text, wrapped at
// the label's width, is no taller than the label; the last size tried stays
// when none fits. Nothing changes when the default is not above the minimum.
void fitTextToLabelUsingFont(ui::Label& label, const std::string& fontName, long defaultFontSize,
                             long minFontSize);
// Cuts two characters at a time from the end of a text that does not fit
// and appends "..."; true when the text changed.
bool appendEndDotsIfTextDoesNotFit(ui::Label& label);
// Cuts three characters at a time from the start and puts "..." in front;
// true when the text changed.
bool appendStartDotsIfTextDoesNotFit(ui::Label& label);

// The completion callback of a system sound: logs "SoundFinished!" and lets
// the sound go.
void SoundFinished(std::uint32_t soundId, void* clientData);

class SystemSoundHelper {
 public:
  using Completion = void (*)(std::uint32_t, void*);
  Completion completionHandler() const { return &SoundFinished; }
};

}  // namespace tavrini::keyboard
