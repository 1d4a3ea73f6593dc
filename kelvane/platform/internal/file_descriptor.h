#pragma once

#include <sys/socket.h>
#include <unistd.h>

#include <utility>

namespace kelvane {

/// Owns a file descriptor; empty for a negative one.
class FileDescriptor {
 public:
  explicit FileDescriptor(int descriptor = -1) : descriptor_(descriptor) {}
  FileDescriptor(FileDescriptor&& other) noexcept : descriptor_(std::exchange(other.descriptor_, -1)) {}
  FileDescriptor& operator=(FileDescriptor other) noexcept {
    std::swap(descriptor_, other.descriptor_);
    return *this;
  }
  ~FileDescriptor() {
    if (*this) ::close(descriptor_);
  }

  explicit operator bool() const { return descriptor_ >= 0; }
  int get() const { return descriptor_; }

  // For sockets. Each leaves the reason for a failure in `errno`.

  static FileDescriptor socket(int domain, int type, int protocol = 0) {
    return FileDescriptor(::socket(domain, type | SOCK_CLOEXEC, protocol));
  }

  bool setOption(int level, int name, const auto& value) const {
    return ::setsockopt(descriptor_, level, name, &value, sizeof value) == 0;
  }

  template <class Address>
  bool bind(const Address& address, socklen_t size = sizeof(Address)) const {
    return ::bind(descriptor_, reinterpret_cast<const sockaddr*>(&address), size) == 0;
  }

  bool connect(const auto& address) const {
    return ::connect(descriptor_, reinterpret_cast<const sockaddr*>(&address), sizeof address) == 0;
  }

 private:
  int descriptor_;
};

}  // namespace kelvane
