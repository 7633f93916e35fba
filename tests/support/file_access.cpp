/*
 * Reads a file's access rights back from the system and puts into words what they allow besides
 * the current user's own reading and writing. On Windows it walks the entries of the file's access
 * list and compares each holder with the user of this process; elsewhere it compares the mode bits
 * with 0600. Rights that cannot be read give a text too, so an empty result never stands for a
 * failed query.
 */
#include "file_access.hpp"

#include <memory>
#include <system_error>

#ifdef _WIN32
#ifndef NOMINMAX
#define NOMINMAX
#endif
#include <windows.h>
#include <aclapi.h>
#include <sddl.h>
#else
#include <sys/stat.h>

#include <cerrno>
#include <cstdio>
#endif

namespace brightpass::testing {

#ifdef _WIN32

namespace {

// The system allocates the text, so it is copied and then released with LocalFree. A failed
// conversion gives "?", which keeps the entry in the report.
std::string sid_text(PSID sid) {
  LPSTR text = nullptr;
  if (!ConvertSidToStringSidA(sid, &text)) return "?";
  std::string result = text;
  LocalFree(text);
  return result;
}

}  // namespace

std::string access_beyond_owner(const std::filesystem::path& file) {
  PACL dacl = nullptr;
  PSECURITY_DESCRIPTOR descriptor = nullptr;
  if (const DWORD error = GetNamedSecurityInfoW(file.c_str(), SE_FILE_OBJECT, DACL_SECURITY_INFORMATION, nullptr,
                                                nullptr, &dacl, nullptr, &descriptor);
      error != ERROR_SUCCESS) {
    return "no access list: " + std::system_category().message(static_cast<int>(error));
  }
  // The list in dacl lies inside this descriptor, so the descriptor has to live until the loop
  // below is done.
  const std::unique_ptr<void, decltype(&LocalFree)> owned(descriptor, &LocalFree);
  // A missing list grants everyone access. A list with no entries grants nobody any: the loop then
  // finds nothing and the result says that the owner cannot read and write.
  if (dacl == nullptr) return "no access list: everyone may open it";

  HANDLE token = nullptr;
  OpenProcessToken(GetCurrentProcess(), TOKEN_QUERY, &token);
  DWORD size = 0;
  // This call only asks for the size: the SID has variable length and is stored behind the
  // TOKEN_USER, in the same buffer that me points into.
  GetTokenInformation(token, TokenUser, nullptr, 0, &size);
  auto user = std::make_unique<BYTE[]>(size);
  GetTokenInformation(token, TokenUser, user.get(), size, &size);
  CloseHandle(token);
  const PSID me = reinterpret_cast<TOKEN_USER*>(user.get())->User.Sid;

  std::string beyond;
  bool owner_reads_and_writes = false;
  for (DWORD i = 0; i < dacl->AceCount; ++i) {
    void* entry = nullptr;
    if (!GetAce(dacl, i, &entry)) continue;
    const auto* header = static_cast<ACE_HEADER*>(entry);
    if (header->AceType != ACCESS_ALLOWED_ACE_TYPE) continue;
    const auto* allowed = static_cast<ACCESS_ALLOWED_ACE*>(entry);
    // SidStart is the first word of a SID laid out in the entry itself, so its address is the
    // SID's address.
    const PSID sid = const_cast<DWORD*>(&allowed->SidStart);
    if (IsWellKnownSid(sid, WinLocalSystemSid)) continue;  // the system itself, which opens every file anyway
    if (EqualSid(sid, me)) {
      // One entry must hold all the read and write bits; GENERIC_ALL is a bit of its own outside
      // that mask, hence the second test.
      constexpr ACCESS_MASK read_write = FILE_GENERIC_READ | FILE_GENERIC_WRITE;
      owner_reads_and_writes = owner_reads_and_writes || (allowed->Mask & read_write) == read_write ||
                               (allowed->Mask & GENERIC_ALL) != 0;
    } else {
      beyond += "allowed to " + sid_text(sid) + "; ";
    }
  }
  if (!owner_reads_and_writes) beyond += "the owner cannot read and write it; ";
  return beyond;
}

#else

std::string access_beyond_owner(const std::filesystem::path& file) {
  struct stat info {};
  if (::stat(file.c_str(), &info) != 0) return "no mode: " + std::generic_category().message(errno);
  // Drops the file type but keeps the setuid, setgid and sticky bits: 0100644 is reported as "mode
  // 0644", and 04600 does not pass for 0600.
  const unsigned mode = info.st_mode & 07777;
  if (mode == 0600) return {};
  char text[16];
  std::snprintf(text, sizeof text, "mode %04o", mode);
  return text;
}

#endif

}  // namespace brightpass::testing
