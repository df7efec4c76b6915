#pragma once
// The files the export service wrote in this run: the only paths the opener may show in
// the file manager. Thread-safe: exports are recorded on the export worker.
#include <filesystem>
#include <mutex>
#include <set>
#include <string>

namespace orvane {

class ExportedFiles {
  public:
    void add(const std::filesystem::path& path) {
        std::lock_guard lock(m_mutex);
        m_paths.insert(path.string());
    }
    // Exactly a path that add() was given, as text.
    bool contains(const std::string& path) const {
        std::lock_guard lock(m_mutex);
        return m_paths.contains(path);
    }

  private:
    mutable std::mutex m_mutex;
    std::set<std::string> m_paths;
};

} // namespace orvane
