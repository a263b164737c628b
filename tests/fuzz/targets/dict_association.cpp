// "lx.dat", the association dictionary: the file, then extra keys as raw
// UTF-16 bytes, cut at the part separator. Each key is asked twice, the
// second time from the reader's cache, and then one character shorter.
#include <cstdint>

#include "engine/lexicons/LianXiangDataManager.h"
#include "tests/fuzz/FuzzSupport.h"

using namespace tavrini::fuzz;

namespace {

LXBytes Key(const std::u16string& text) {
  LXBytes key;
  for (char16_t unit : text) {
    key.push_back(static_cast<unsigned char>(unit & 0xff));
    key.push_back(static_cast<unsigned char>(unit >> 8));
  }
  return key;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::vector<std::string> parts = SplitInput(data, size, 2);
  WriteScratch("lx.dat", parts[0]);
  CLianXiangDataManager reader;
  if (reader.Init(ScratchFolder().c_str()) != 1) return 0;
  std::vector<LXBytes> keys = {Key(u"你"), Key(u"你好"), Key(u"中"), Key(u"中国"), Key(u"中国人"), LXBytes()};
  keys.emplace_back(parts[1].begin(), parts[1].end());
  for (const LXBytes& key : keys) {
    for (int round = 0; round < 2; ++round) {
      std::vector<LXBytes> found;
      reader.QueryLX(&key, found);
    }
    if (key.size() >= 2) {
      const LXBytes shorter(key.begin(), key.end() - 2);
      std::vector<LXBytes> found;
      reader.QueryLX(&shorter, found);
    }
  }
  return 0;
}
