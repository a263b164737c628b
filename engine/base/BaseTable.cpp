// Mapping of dictionary files and the header check shared by every reader.
#include "engine/base/BaseTable.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <utility>

CFileLock::CFileLock(int descriptor) : m_nDescriptor(descriptor) {
  if (m_nDescriptor < 0) return;
  while (flock(m_nDescriptor, LOCK_EX) != 0 && errno == EINTR) {
  }
}

CFileLock::~CFileLock() {
  if (m_nDescriptor >= 0) flock(m_nDescriptor, LOCK_UN);
}

CMappedFile::CMappedFile(CMappedFile&& other) noexcept
    : m_pAddress(std::exchange(other.m_pAddress, nullptr)),
      m_nLength(std::exchange(other.m_nLength, 0)),
      m_nLockDescriptor(std::exchange(other.m_nLockDescriptor, -1)) {}

CMappedFile& CMappedFile::operator=(CMappedFile&& other) noexcept {
  if (this != &other) {
    Reset(std::exchange(other.m_pAddress, nullptr), std::exchange(other.m_nLength, 0));
    SetLockDescriptor(std::exchange(other.m_nLockDescriptor, -1));
  }
  return *this;
}

void CMappedFile::Reset(unsigned char* address, int32_t length) {
  if (m_pAddress != nullptr && m_pAddress != address) {
    munmap(m_pAddress, static_cast<size_t>(m_nLength));
    SetLockDescriptor(-1);
  }
  m_pAddress = address;
  m_nLength = address ? length : 0;
}

void CMappedFile::SetLockDescriptor(int descriptor) {
  if (m_nLockDescriptor >= 0 && m_nLockDescriptor != descriptor) close(m_nLockDescriptor);
  m_nLockDescriptor = descriptor;
}

int OpenDictionaryFile(const char* path, bool writable, int64_t& size, bool* refused) {
  // Non-blocking, so that opening a pipe cannot wait for a writer.
  const int descriptor = open(path, (writable ? O_RDWR : O_RDONLY) | O_NONBLOCK | O_CLOEXEC);
  struct stat status {};
  if (descriptor < 0 ? errno != EISDIR : fstat(descriptor, &status) != 0) {
    if (descriptor >= 0) close(descriptor);
    return -1;
  }
  if (descriptor < 0 || !S_ISREG(status.st_mode)) {
    std::fprintf(stderr, "tavrini: %s is not a regular file; not read\n", path);
    if (refused) *refused = true;
    if (descriptor >= 0) close(descriptor);
    return -1;
  }
  if (status.st_size > kMaxDictFileSize) {
    std::fprintf(stderr, "tavrini: %s has %lld bytes, more than a dictionary may have; not read\n", path,
                 static_cast<long long>(status.st_size));
    if (refused) *refused = true;
    close(descriptor);
    return -1;
  }
  size = status.st_size;
  return descriptor;
}

unsigned char* CBaseTable::CreateFileMap(const char* path, int32_t* error, int32_t* length) {
  if (path == nullptr || access(path, R_OK | W_OK) != 0) {
    if (error) *error = kErrorMissing;
    return nullptr;
  }
  int64_t size = 0;
  const int descriptor = OpenDictionaryFile(path, true, size);
  if (descriptor < 0 || size <= 0) {
    if (descriptor >= 0) close(descriptor);
    if (error) *error = kErrorMapping;
    return nullptr;
  }
  void* address = mmap(nullptr, static_cast<size_t>(size), PROT_READ | PROT_WRITE, MAP_SHARED, descriptor, 0);
  close(descriptor);  // the mapping stays valid without the descriptor
  if (address == MAP_FAILED) {
    if (error) *error = kErrorMapping;
    return nullptr;
  }
  if (length) *length = static_cast<int32_t>(size);
  return static_cast<unsigned char*>(address);
}

bool CBaseTable::CloseFile(unsigned char*& address, int32_t length) {
  if (address != nullptr && length > 0) munmap(address, static_cast<size_t>(length));
  return true;
}

void CBaseTable::CheckMatchMB(bool, const char*, const char*) {}

bool CBaseTable::IsHeaderMatching(const CMappedView& file, uint32_t version) {
  uint32_t stored = 0;
  if (!file.ReadU32(12, stored) || stored != version) return false;
  // Compared as a NUL-terminated string: byte 6 must end the marker.
  return std::memcmp(file.data(), kDictMarker, sizeof kDictMarker) == 0;
}

bool CBaseTable::MapFile(const std::string& path, CMappedFile& file) {
  int32_t error = 0;
  int32_t length = 0;
  unsigned char* address = CreateFileMap(path.c_str(), &error, &length);
  if (error != 0 || address == nullptr) {
    file.Reset();
    return false;
  }
  file.Reset(address, length);
  // Counts are raised under a lock on the file, shared by every process that maps it.
  file.SetLockDescriptor(open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC));
  return true;
}

bool CBaseTable::CheckHeader(const std::string& folder, const char* fileName, uint32_t version,
                             CMappedFile& file) {
  if (!IsHeaderMatching(file.View(), version)) {
    // A mismatch does not reject the file: it is mapped again and read as it is.
    file.Reset();
    CheckMatchMB(false, folder.c_str(), fileName);
    if (!MapFile(folder + fileName, file)) return false;
  }
  return file.View().size() >= kDictHeaderSize;
}
