/*
 * Holds one GObject reference and gives it up on destruction, on reset or when a move assignment
 * replaces it. The pointer constructor adds no reference, so a borrowed pointer has to come in
 * through ref(), or the destructor would drop a reference that belongs to someone else.
 */
#pragma once
// Owns one reference to a GObject; move-only.
#include <glib-object.h>

#include <utility>

namespace orvane {

template <typename T> class GObjectPtr {
  public:
    GObjectPtr() = default;
    // Adopts a reference the caller owns (a "transfer full" return value).
    explicit GObjectPtr(T* adopted) : m_ptr(adopted) {}
    ~GObjectPtr() { reset(); }
    GObjectPtr(const GObjectPtr&) = delete;
    GObjectPtr& operator=(const GObjectPtr&) = delete;
    GObjectPtr(GObjectPtr&& other) noexcept : m_ptr(std::exchange(other.m_ptr, nullptr)) {}
    GObjectPtr& operator=(GObjectPtr&& other) noexcept {
        // Without this test a self-move would unref the object and leave null.
        if (this != &other) {
            reset();
            m_ptr = std::exchange(other.m_ptr, nullptr);
        }
        return *this;
    }

    // Adds a reference of its own; null gives an empty pointer.
    static GObjectPtr ref(T* borrowed) {
        if (borrowed != nullptr) {
            g_object_ref(borrowed);
        }
        return GObjectPtr(borrowed);
    }

    T* get() const { return m_ptr; }
    explicit operator bool() const { return m_ptr != nullptr; }
    void reset() {
        if (m_ptr != nullptr) {
            g_object_unref(m_ptr);
            m_ptr = nullptr;
        }
    }

  private:
    T* m_ptr = nullptr;
};

} // namespace orvane
