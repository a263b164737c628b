// The app's settings: "TavriniIME.plist" in the bundle holds the defaults
// the app ships with; "Settings.plist" in the app's data folder, when a
// person puts one there, overrides them key by key.
#pragma once

#include <string>

namespace tavrini::app {

// The key the usage reporter is started with ("UsageReporterAppKey"); empty,
// with a line on standard error, when neither file gives one.
std::string UsageReporterAppKey();

}  // namespace tavrini::app
