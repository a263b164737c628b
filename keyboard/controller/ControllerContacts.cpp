// Contact names from the host's supplementary lexicon become the engine's
// phone book whenever their number changed since the last import.
#include "keyboard/controller/KeyboardViewController.h"
#include "keyboard/model/Settings.h"

namespace tavrini::keyboard {

void KeyboardViewController::AddressToLexcion() {
  requestSupplementaryLexiconWithCompletion(
      [this](const host::Lexicon& lexicon) { supplementaryLexiconHandler(lexicon); });
}

void KeyboardViewController::supplementaryLexiconHandler(const host::Lexicon& lexicon) {
  Settings& settings = Settings::sharedInstance();
  const long count = static_cast<long>(lexicon.entries.size());
  if (settings.currentAddressCount() == count) return;
  Words names;
  names.reserve(lexicon.entries.size());
  for (const host::LexiconEntry& entry : lexicon.entries) names.push_back(entry.documentText);
  // The count is remembered only once the names are in, so an import that
  // failed is tried again at the next appearance.
  if (ime().addressToLexicon(names)) settings.storeAddressCount(count);
}

}  // namespace tavrini::keyboard
