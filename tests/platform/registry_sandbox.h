// Keeps a test's registry writes away from the user's own settings.
//
// Linux: the per-user store is pointed (DRAFTCORE_REGISTRY) at a file in a fresh temporary
// folder for the sandbox's lifetime, so every test starts from an empty store and ~/.config is
// never touched.  Windows (and Wine): the real registry is used; the one value the sandbox
// guards is removed, with its key when that has no subkeys, and both are put back as they
// were when the sandbox ends.
#pragma once

#include "win32api.h"

#include <string>
#include <vector>

#if !defined(_WIN32)
#  include <chrono>
#  include <cstdlib>
#  include <filesystem>
#  include <random>
#endif

class RegistrySandbox {
public:
    RegistrySandbox(const char* key, const char* value) : key_(key), value_(value)
    {
#if defined(_WIN32)
        turn_ = CreateMutexA(nullptr, FALSE, "Local\\DraftcoreRegistryTests");
        if (turn_ != nullptr)
            WaitForSingleObject(turn_, INFINITE);  // an abandoned turn is ours as well
        HKEY h = nullptr;
        if (RegOpenKeyExA(HKEY_CURRENT_USER, key, 0, KEY_ALL_ACCESS, &h) == ERROR_SUCCESS) {
            keyExisted_ = true;
            DWORD size = 0;
            if (RegQueryValueExA(h, value, nullptr, &type_, nullptr, &size) == ERROR_SUCCESS) {
                data_.resize(size);
                valueExisted_ = RegQueryValueExA(h, value, nullptr, &type_, data_.empty() ? nullptr : data_.data(),
                                                 &size) == ERROR_SUCCESS;
                data_.resize(size);
            }
            RegDeleteValueA(h, value);
            RegCloseKey(h);
            RegDeleteKeyA(HKEY_CURRENT_USER, key);
        }
#else
        namespace fs = std::filesystem;
        std::mt19937_64 random(
            std::random_device{}() ^
            static_cast<unsigned long long>(std::chrono::steady_clock::now().time_since_epoch().count()));
        dir_ = fs::temp_directory_path() / ("draftcore-registry-" + std::to_string(random()));
        fs::create_directories(dir_);
        Remember("DRAFTCORE_REGISTRY", oldStore_, hadStore_);
        Remember("XDG_CONFIG_HOME", oldXdg_, hadXdg_);
        setenv("DRAFTCORE_REGISTRY", StoreFile().c_str(), 1);
#endif
    }

    ~RegistrySandbox()
    {
#if defined(_WIN32)
        HKEY h = nullptr;
        if (RegOpenKeyExA(HKEY_CURRENT_USER, key_.c_str(), 0, KEY_ALL_ACCESS, &h) == ERROR_SUCCESS) {
            RegDeleteValueA(h, value_.c_str());
            RegCloseKey(h);
        }
        RegDeleteKeyA(HKEY_CURRENT_USER, key_.c_str());
        if (keyExisted_ && RegCreateKeyExA(HKEY_CURRENT_USER, key_.c_str(), 0, nullptr, REG_OPTION_NON_VOLATILE,
                                           KEY_ALL_ACCESS, nullptr, &h, nullptr) == ERROR_SUCCESS) {
            if (valueExisted_)
                RegSetValueExA(h, value_.c_str(), 0, type_, data_.empty() ? nullptr : data_.data(),
                               static_cast<DWORD>(data_.size()));
            RegCloseKey(h);
        }
        if (turn_ != nullptr) {
            ReleaseMutex(turn_);
            CloseHandle(turn_);
        }
#else
        Restore("DRAFTCORE_REGISTRY", oldStore_, hadStore_);
        Restore("XDG_CONFIG_HOME", oldXdg_, hadXdg_);
        std::error_code ignored;
        std::filesystem::remove_all(dir_, ignored);
#endif
    }

    RegistrySandbox(const RegistrySandbox&) = delete;
    RegistrySandbox& operator=(const RegistrySandbox&) = delete;

#if !defined(_WIN32)
    std::string Folder() const
    {
        return dir_.string();
    }
    std::string StoreFile() const
    {
        return (dir_ / "registry").string();
    }

private:
    static void Remember(const char* name, std::string& old, bool& had)
    {
        const char* v = std::getenv(name);
        had = v != nullptr;
        old = had ? v : "";
    }
    static void Restore(const char* name, const std::string& old, bool had)
    {
        if (had)
            setenv(name, old.c_str(), 1);
        else
            unsetenv(name);
    }

    std::filesystem::path dir_;
    std::string oldStore_;
    std::string oldXdg_;
    bool hadStore_ = false;
    bool hadXdg_ = false;
#endif

private:
    std::string key_;
    std::string value_;
#if defined(_WIN32)
    HANDLE turn_ = nullptr;
    bool keyExisted_ = false;
    bool valueExisted_ = false;
    DWORD type_ = REG_NONE;
    std::vector<BYTE> data_;
#endif
};
