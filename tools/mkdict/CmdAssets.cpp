// `assets`: packs the dictionary folder into the archive that the keyboard
// extracts on first start: "assets/dict/" with every dictionary file of the
// engine (kDictionaryFiles, the engine's own list), an empty
// "assets/user/MB/" for the user database, and the list of the archive's
// files with their sizes ("assets/files.lst", one "SIZE NAME" line each),
// against which the keyboard checks the archive before it installs it.
#include <unistd.h>
#include <zip.h>

#include <cstdio>
#include <ctime>
#include <filesystem>

#include "engine/base/BaseTable.h"
#include "platform/foundation/Zip.h"
#include "tools/mkdict/Commands.h"
#include "tools/mkdict/Output.h"

namespace {

// Parents come before children, and "assets/user/MB/" exists only as this empty folder entry.
const char* const kFolders[] = {"assets/", "assets/dict/", "assets/user/", "assets/user/MB/"};
using tavrini::platform::kArchiveListName;

// Each entry is stamped with the current local time. tm_year counts from 1900 and the zip date
// wants the full year, hence the + 1900. tm_mon is passed on unchanged.
zip_fileinfo EntryInfo(bool folder) {
  zip_fileinfo info{};
  const std::time_t now = std::time(nullptr);
  std::tm local{};
  localtime_r(&now, &local);
  info.tmz_date.tm_sec = static_cast<unsigned>(local.tm_sec);
  info.tmz_date.tm_min = static_cast<unsigned>(local.tm_min);
  info.tmz_date.tm_hour = static_cast<unsigned>(local.tm_hour);
  info.tmz_date.tm_mday = static_cast<unsigned>(local.tm_mday);
  info.tmz_date.tm_mon = static_cast<unsigned>(local.tm_mon);
  info.tmz_date.tm_year = static_cast<unsigned>(local.tm_year + 1900);
  // MS-DOS attributes in the low byte, Unix mode in the high half.
  info.external_fa = folder ? (0x10ul | (040755ul << 16)) : (0100644ul << 16);
  return info;
}

// Folders are stored without compression and files are deflated. An empty body skips the write.
// The entry is closed even after a failed write, and the result is true only if the open, the
// write and the close all succeeded.
bool AddEntry(zipFile archive, const std::string& name, const std::string& bytes, bool folder) {
  const zip_fileinfo info = EntryInfo(folder);
  if (zipOpenNewFileInZip(archive, name.c_str(), &info, nullptr, 0, nullptr, 0, nullptr,
                          folder ? 0 : Z_DEFLATED, Z_DEFAULT_COMPRESSION) != ZIP_OK) {
    return false;
  }
  const bool written = bytes.empty() || zipWriteInFileInZip(archive, bytes.data(),
                                                            static_cast<unsigned>(bytes.size())) == ZIP_OK;
  return zipCloseFileInZip(archive) == ZIP_OK && written;
}

// Reads in 64 KiB chunks until fread returns 0. ok is false if the file cannot be opened or a read
// error occurred. On an error the bytes read so far are still returned.
std::string ReadWhole(const std::filesystem::path& path, bool& ok) {
  std::string bytes;
  FILE* file = std::fopen(path.c_str(), "rb");
  ok = file != nullptr;
  if (!ok) return bytes;
  char buffer[1 << 16];
  for (size_t n; (n = std::fread(buffer, 1, sizeof buffer, file)) > 0;) bytes.append(buffer, n);
  ok = !std::ferror(file);
  std::fclose(file);
  return bytes;
}

}  // namespace

int RunAssets(const Args& args) {
  if (args.size() != 2) {
    std::fprintf(stderr, "tavrini-mkdict: assets needs DICT_DIR OUT_ZIP\n");
    return 2;
  }
  const std::filesystem::path folder(args[0]);
  const std::string target = args[1];
  // The archive is built under a temporary name beside the target, so the target only changes on
  // success. The process id keeps two concurrent runs from sharing a temporary file.
  const std::string temporary = target + ".tmp" + std::to_string(getpid());
  zipFile archive = zipOpen(temporary.c_str(), APPEND_STATUS_CREATE);
  if (archive == nullptr) {
    std::fprintf(stderr, "tavrini-mkdict: cannot write %s\n", temporary.c_str());
    return 1;
  }
  bool ok = true;
  // After the first failure ok stays false, and the remaining entries are skipped rather than
  // attempted.
  for (const char* name : kFolders) {
    if (ok && !AddEntry(archive, name, {}, true)) {
      std::fprintf(stderr, "tavrini-mkdict: cannot write %s into %s\n", name, temporary.c_str());
      ok = false;
    }
  }
  // packed sums the uncompressed sizes. Each file adds one list line: for example, a 1234-byte
  // file NAME adds "1234 assets/dict/NAME".
  size_t packed = 0;
  std::string list;
  for (const char* name : kDictionaryFiles) {
    if (!ok) break;
    bool read = false;
    const std::string bytes = ReadWhole(folder / name, read);
    if (!read) {
      std::fprintf(stderr, "tavrini-mkdict: cannot read %s\n", (folder / name).c_str());
      ok = false;
    } else if (!AddEntry(archive, std::string("assets/dict/") + name, bytes, false)) {
      std::fprintf(stderr, "tavrini-mkdict: cannot write %s into %s\n", name, temporary.c_str());
      ok = false;
    } else {
      packed += bytes.size();
      list += std::to_string(bytes.size()) + " assets/dict/" + name + "\n";
    }
  }
  // The list goes in only after every dictionary file has been added. It names only those files:
  // no folders, and not itself.
  if (ok && !AddEntry(archive, kArchiveListName, list, false)) {
    std::fprintf(stderr, "tavrini-mkdict: cannot write %s into %s\n", kArchiveListName, temporary.c_str());
    ok = false;
  }
  // zipClose runs even after a failure, so the archive is always released. Its own failure is
  // reported only when nothing failed before it.
  if (zipClose(archive, nullptr) != ZIP_OK && ok) {
    std::fprintf(stderr, "tavrini-mkdict: cannot write %s\n", temporary.c_str());
    ok = false;
  }
  // ec is set if the rename fails. Either failure then removes the temporary file, and that remove
  // reuses ec.
  std::error_code ec;
  if (ok) {
    std::filesystem::rename(temporary, target, ec);
    if (ec)
      std::fprintf(stderr, "tavrini-mkdict: cannot rename %s to %s: %s\n", temporary.c_str(), target.c_str(),
                   ec.message().c_str());
  }
  if (!ok || ec) {
    std::filesystem::remove(temporary, ec);
    return 1;
  }
  std::printf("assets: packed %zu dictionary files (%zu bytes) into %s (%ju bytes)\n",
              std::size(kDictionaryFiles), packed, target.c_str(),
              static_cast<uintmax_t>(std::filesystem::file_size(target, ec)));
  return 0;
}
