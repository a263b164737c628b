// The user-defaults property list: the fuzz input is the file. The keyboard's
// settings are read from it, one is changed and the file saved and read again:
// whatever the file held, the saved one reads back with the changed value.
#include <cstdint>
#include <cstdlib>
#include <string>

#include "platform/foundation/PropertyList.h"
#include "platform/foundation/UserDefaults.h"
#include "tests/fuzz/FuzzSupport.h"

using namespace tavrini::fuzz;
using tavrini::platform::UserDefaults;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string_view bytes(reinterpret_cast<const char*>(data), size);
  const auto path = WriteScratch("defaults.plist", bytes);
  tavrini::platform::ParsePropertyList(std::string(bytes));
  static const char* const kKeys[] = {"KeyboardStyle", "KeyboardType", "InputMode",
                                      "AddressCount",  "CharacterSet", "KeySoundState"};
  {
    UserDefaults defaults(path);
    for (const char* key : kKeys) {
      defaults.integerForKey(key);
      defaults.boolForKey(key);
      defaults.objectForKey(key);
    }
    defaults.setInteger("InputMode", 2);
    if (!defaults.synchronize()) std::abort();
  }
  UserDefaults again(path);
  if (again.integerForKey("InputMode") != 2) std::abort();
  return 0;
}
