/*
 * Builds a one-entry access list from the SID in the process token, attaches it to a new file as
 * that file is created, then writes, flushes and closes it. Once the file exists, errors collect
 * in one variable, so that closing and deleting happen in one place at the end.
 */
#include "owner_only_file.hpp"

#include <algorithm>
#include <memory>

#ifndef NOMINMAX
#define NOMINMAX
#endif
#include <windows.h>
#include <aclapi.h>

#include "platform/windows_error_text.hpp"

namespace brightpass {

namespace {

// Deleter for memory that Windows allocates with LocalAlloc, such as the list SetEntriesInAclW
// returns.
struct LocalFree_ {
  void operator()(void* memory) const { LocalFree(memory); }
};

// The current user's SID, from the process token.
std::expected<std::unique_ptr<BYTE[]>, DWORD> current_user_sid() {
  HANDLE token = nullptr;
  if (!OpenProcessToken(GetCurrentProcess(), TOKEN_QUERY, &token)) return std::unexpected(GetLastError());
  DWORD size = 0;
  // With no buffer this call fails by design and only reports the size needed; the second call's
  // result is the one checked.
  GetTokenInformation(token, TokenUser, nullptr, 0, &size);
  auto buffer = std::make_unique<BYTE[]>(size);
  if (!GetTokenInformation(token, TokenUser, buffer.get(), size, &size)) {
    const DWORD error = GetLastError();
    CloseHandle(token);
    return std::unexpected(error);
  }
  CloseHandle(token);
  const PSID sid = reinterpret_cast<TOKEN_USER*>(buffer.get())->User.Sid;
  const DWORD length = GetLengthSid(sid);
  // The SID lies inside the token buffer, which is freed on return, so the caller gets a copy that
  // stands alone.
  auto copy = std::make_unique<BYTE[]>(length);
  if (!CopySid(length, copy.get(), sid)) return std::unexpected(GetLastError());
  return copy;
}

}  // namespace

std::expected<void, std::string> create_owner_only_file(const std::filesystem::path& path, std::string_view bytes) {
  auto sid = current_user_sid();
  if (!sid) return std::unexpected(windows_error_text(sid.error()));

  // One entry, for the current user; protected, so nothing is inherited from the folder.
  EXPLICIT_ACCESSW access{};
  access.grfAccessPermissions = GENERIC_ALL;
  access.grfAccessMode = SET_ACCESS;
  access.grfInheritance = NO_INHERITANCE;
  access.Trustee.TrusteeForm = TRUSTEE_IS_SID;
  access.Trustee.TrusteeType = TRUSTEE_IS_USER;
  access.Trustee.ptstrName = reinterpret_cast<LPWSTR>(sid->get());
  PACL raw_acl = nullptr;
  if (const DWORD error = SetEntriesInAclW(1, &access, nullptr, &raw_acl); error != ERROR_SUCCESS) {
    return std::unexpected(windows_error_text(error));
  }
  const std::unique_ptr<ACL, LocalFree_> acl(raw_acl);
  SECURITY_DESCRIPTOR descriptor;
  if (!InitializeSecurityDescriptor(&descriptor, SECURITY_DESCRIPTOR_REVISION) ||
      !SetSecurityDescriptorDacl(&descriptor, TRUE, acl.get(), FALSE) ||
      !SetSecurityDescriptorControl(&descriptor, SE_DACL_PROTECTED, SE_DACL_PROTECTED)) {
    return std::unexpected(windows_error_text(GetLastError()));
  }
  // This points to the descriptor, which points to the list, so both must outlive CreateFileW.
  // FALSE keeps child processes from inheriting the handle.
  SECURITY_ATTRIBUTES attributes{sizeof attributes, &descriptor, FALSE};

  // CREATE_NEW fails on anything that exists at the path, a link included.
  HANDLE file = CreateFileW(path.c_str(), GENERIC_WRITE, 0, &attributes, CREATE_NEW,
                            FILE_ATTRIBUTE_NORMAL | FILE_FLAG_OPEN_REPARSE_POINT, nullptr);
  if (file == INVALID_HANDLE_VALUE) return std::unexpected(windows_error_text(GetLastError()));
  DWORD error = 0;
  while (!bytes.empty() && error == 0) {
    // WriteFile counts in 32 bits, so large input goes in pieces of at most 1 GiB: 2.5 GiB takes
    // writes of 1, 1 and 0.5.
    const DWORD chunk = static_cast<DWORD>(std::min<std::size_t>(bytes.size(), 1u << 30));
    DWORD written = 0;
    if (!WriteFile(file, bytes.data(), chunk, &written, nullptr) || written == 0) {
      error = GetLastError();
      // A write of zero bytes may leave no error code; without a nonzero value here the loop would
      // try the same bytes forever.
      if (error == 0) error = ERROR_WRITE_FAULT;
    }
    bytes.remove_prefix(written);
  }
  if (error == 0 && !FlushFileBuffers(file)) error = GetLastError();
  if (!CloseHandle(file) && error == 0) error = GetLastError();
  // The handle is closed by now, which matters because the file was opened without sharing and
  // could not be deleted while open.
  if (error != 0) {
    DeleteFileW(path.c_str());
    return std::unexpected(windows_error_text(error));
  }
  return {};
}

}  // namespace brightpass
