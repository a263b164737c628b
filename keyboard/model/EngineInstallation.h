// What the keyboard's start hands the engine about the installer of its
// dictionaries (defined with the start, in IMEModel.cpp).
#pragma once

#include <memory>

#include "engine/facade/LexiconWrapper.h"
#include "os/HeldElsewhere.h"
#include "platform/foundation/Zip.h"

namespace tavrini::keyboard {

// The installer's lock of `request.destination`, for the engine's picks, and,
// when `repair`, its copy of a damaged dictionary from `request`'s archive, for
// the engine's checks. `waits` are those of the start too.
CLexiconWrapper::Installation EngineInstallation(const platform::ArchiveInstall& request, bool repair,
                                                 std::shared_ptr<os::HeldElsewhere> waits);

}  // namespace tavrini::keyboard
