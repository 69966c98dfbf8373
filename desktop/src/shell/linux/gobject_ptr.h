#pragma once

// Owner of one GObject reference. `ref_sink` takes over a floating reference (fresh widgets),
// `adopt` a full one (objects from *_new functions).

#include <glib-object.h>

#include <utility>

namespace tolvaren::shell::gtk {

template <typename T>
class GObjectPtr {
 public:
  GObjectPtr() = default;
  ~GObjectPtr() { reset(); }
  GObjectPtr(const GObjectPtr&) = delete;
  GObjectPtr& operator=(const GObjectPtr&) = delete;
  GObjectPtr(GObjectPtr&& other) noexcept : m_object(std::exchange(other.m_object, nullptr)) {}
  GObjectPtr& operator=(GObjectPtr&& other) noexcept {
    if (this != &other) {
      reset();
      m_object = std::exchange(other.m_object, nullptr);
    }
    return *this;
  }

  static GObjectPtr adopt(T* object) {
    GObjectPtr owner;
    owner.m_object = object;
    return owner;
  }
  static GObjectPtr ref_sink(T* object) {
    GObjectPtr owner;
    owner.m_object = object ? static_cast<T*>(g_object_ref_sink(object)) : nullptr;
    return owner;
  }

  T* get() const { return m_object; }
  explicit operator bool() const { return m_object != nullptr; }
  void reset() {
    if (m_object)
      g_object_unref(std::exchange(m_object, nullptr));
  }

 private:
  T* m_object = nullptr;
};

}  // namespace tolvaren::shell::gtk
