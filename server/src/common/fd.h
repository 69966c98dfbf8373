/*
 * Ties a file descriptor to an object's lifetime, with -1 standing for "owns nothing". Moving
 * hands the descriptor over and leaves -1 behind, so the source's destructor closes nothing.
 */
#pragma once

#include <unistd.h>

#include <utility>

namespace tolvaren::common {

// Move-only owner of a file descriptor; closes it once.
class UniqueFd {
 public:
  UniqueFd() = default;
  explicit UniqueFd(int fd) : m_fd(fd) {}
  UniqueFd(const UniqueFd&) = delete;
  UniqueFd& operator=(const UniqueFd&) = delete;
  UniqueFd(UniqueFd&& other) noexcept : m_fd(std::exchange(other.m_fd, -1)) {}
  UniqueFd& operator=(UniqueFd&& other) noexcept {
    // Without this check a self-move would close the descriptor it is meant to keep.
    if (this != &other) {
      close();
      m_fd = std::exchange(other.m_fd, -1);
    }
    return *this;
  }
  ~UniqueFd() { close(); }

  int get() const { return m_fd; }
  bool valid() const { return m_fd >= 0; }
  void close() {
    if (m_fd >= 0)
      ::close(m_fd);
    m_fd = -1;
  }

 private:
  int m_fd = -1;
};

}  // namespace tolvaren::common
