// Text and file helpers of the engine. The conversion handles are opened on
// first use and cached, because every dictionary word read and every candidate
// shown passes through a conversion.
#include "engine/base/CommonUtil.h"

#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>

iconv_t CommonUtil::m_vUTF8ToUnicode = nullptr;
iconv_t CommonUtil::m_vUnicodeToUTF8 = nullptr;
cconv_t CommonUtil::m_vSimplToTrad = nullptr;
cconv_t CommonUtil::m_vTradToSimpl = nullptr;

namespace {

const iconv_t kIconvFailure = reinterpret_cast<iconv_t>(-1);

bool IsOpen(iconv_t handle) {
  return handle != nullptr && handle != kIconvFailure;
}

bool IsLower(char c) {
  return c >= 'a' && c <= 'z';
}
bool IsDigit(char c) {
  return c >= '0' && c <= '9';
}

// Runs a cached handle over the whole input into a string sized for the worst
// case; false when the handle is unusable or the input is invalid.
bool ConvertWith(iconv_t* handle, std::string_view input, size_t growth, std::string& out) {
  out.clear();
  if (handle == nullptr || !IsOpen(*handle)) return false;
  out.resize(input.size() * growth);
  char* in = const_cast<char*>(input.data());  // iconv does not write through its input
  size_t inLeft = input.size();
  char* outPtr = out.data();
  size_t outLeft = out.size();
  const size_t result = iconv(*handle, &in, &inLeft, &outPtr, &outLeft);
  out.resize(out.size() - outLeft);
  return result != static_cast<size_t>(-1);
}

}  // namespace

bool CommonUtil::QuotesOneToTwo(std::string& text) {
  if (text.find('\'') == std::string::npos) return false;
  std::string doubled;
  doubled.reserve(text.size() + 8);
  for (char c : text) {
    doubled.push_back(c);
    if (c == '\'') doubled.push_back('\'');
  }
  text = std::move(doubled);
  return true;
}

void CommonUtil::DeleteQuotes(std::string& text) {
  std::erase(text, '\'');
}

bool CommonUtil::IsContainAToZ(const std::string& text) {
  return std::any_of(text.begin(), text.end(), IsLower);
}

bool CommonUtil::IsContainDigit(const std::string& text) {
  return std::any_of(text.begin(), text.end(), IsDigit);
}

bool CommonUtil::IsAllLower(const std::string& text) {
  return std::all_of(text.begin(), text.end(), IsLower);
}

bool CommonUtil::IsPathFileExists(const char* path) {
  return path != nullptr && access(path, R_OK | W_OK) == 0;
}

int32_t CommonUtil::GetFileSize(const char* path) {
  struct stat status;
  if (path == nullptr || stat(path, &status) != 0) return 0;
  return static_cast<int32_t>(static_cast<uint32_t>(status.st_size));
}

iconv_t* CommonUtil::GetIconv(const std::string& from, const std::string& to) {
  iconv_t* slot = nullptr;
  if (from == "UTF-8" && to == "UCS-2LE") {
    slot = &m_vUTF8ToUnicode;
  } else if (from == "UCS-2LE" && to == "UTF-8") {
    slot = &m_vUnicodeToUTF8;
  } else {
    return nullptr;
  }
  // A failed open is remembered, so that direction is not tried again.
  if (*slot == nullptr) *slot = iconv_open(to.c_str(), from.c_str());
  return slot;
}

int32_t CommonUtil::CodeConvert(const std::string& from, const std::string& to, char* output,
                                int32_t outputSize, const char* input, int32_t inputLength) {
  if (output == nullptr || input == nullptr) return -1;
  const size_t room = static_cast<size_t>(std::max(outputSize, 0));
  size_t inLeft = static_cast<size_t>(std::max(inputLength, 0));
  if (from == to) {
    std::memcpy(output, input, std::min(room, inLeft));
    return 0;
  }
  iconv_t* handle = GetIconv(from, to);
  if (handle == nullptr || !IsOpen(*handle)) {
    std::puts("iconvopen err");
    return -1;
  }
  char* in = const_cast<char*>(input);  // iconv does not write through its input
  char* out = output;
  size_t outLeft = room;
  if (iconv(*handle, &in, &inLeft, &out, &outLeft) == static_cast<size_t>(-1)) {
    const int error = errno;
    std::perror("iconv");
    std::puts(error == EINVAL ? "EINVAL" : "error");
  }
  return 0;
}

bool CommonUtil::Utf8ToUcs2LE(std::string_view utf8, std::string& out) {
  // A character of n UTF-8 bytes becomes two bytes, at most twice n.
  return ConvertWith(GetIconv("UTF-8", "UCS-2LE"), utf8, 2, out);
}

bool CommonUtil::Ucs2LEToUtf8(std::string_view ucs2, std::string& out) {
  // A 16-bit unit becomes at most three UTF-8 bytes.
  return ConvertWith(GetIconv("UCS-2LE", "UTF-8"), ucs2, 2, out);
}

void CommonUtil::CutUTF8ToSingleWord(const char* text, std::vector<std::string>& words) {
  if (text == nullptr) return;
  const size_t size = std::strlen(text);
  size_t i = 0;
  while (i < size) {
    const auto lead = static_cast<unsigned char>(text[i]);
    size_t width = 0;
    if (lead <= 0x7F) {
      width = 1;
    } else if (lead >= 0xC0 && lead <= 0xDF) {
      width = 2;
    } else if (lead >= 0xE0 && lead <= 0xEF) {
      width = 3;
    } else if (lead >= 0xF0 && lead <= 0xF7) {
      width = 4;
    }
    if (width == 0) {  // a stray continuation byte or an invalid lead byte
      ++i;
      continue;
    }
    width = std::min(width, size - i);
    words.emplace_back(text + i, width);
    i += width;
  }
}

namespace {

// Runs `text` through the cached table converter `handle`, opening it on first
// use; empty when the converter cannot be opened.
std::string ConvertChinese(cconv_t& handle, const char* to, const char* from, const std::string& text) {
  if (handle == nullptr) handle = cconv_open(to, from);
  if (handle == CConvFailure()) {
    handle = nullptr;  // try again on the next call
    return {};
  }
  // Sized so that the whole text always fits, with its terminating zero.
  std::string output(text.size() * static_cast<size_t>(std::max<int32_t>(1, map_uni_max_growth)) + 1, '\0');
  const char* in = text.data();
  size_t inLeft = text.size();
  char* out = output.data();
  size_t outLeft = output.size();
  cconv(handle, &in, &inLeft, &out, &outLeft);
  output.resize(std::strlen(output.c_str()));
  return output;
}

}  // namespace

std::string CommonUtil::SimplConvertTrad(std::string text) {
  return ConvertChinese(m_vSimplToTrad, "UTF8-TW", "UTF8-CN", text);
}

std::string CommonUtil::TradConvertSimpl(std::string text) {
  return ConvertChinese(m_vTradToSimpl, "UTF8-CN", "UTF8-TW", text);
}

void CommonUtil::ClosePointer() {
  for (iconv_t* handle : {&m_vUTF8ToUnicode, &m_vUnicodeToUTF8}) {
    if (IsOpen(*handle)) {
      iconv_close(*handle);
      *handle = nullptr;
    }
  }
  for (cconv_t* handle : {&m_vSimplToTrad, &m_vTradToSimpl}) {
    if (*handle != nullptr && *handle != CConvFailure()) {
      cconv_close(*handle);
      *handle = nullptr;
    }
  }
}
