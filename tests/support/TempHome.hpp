#pragma once
// Test helpers shared by the test areas: a temporary directory that removes itself, and a
// fixture whose HOME is such a directory (and XDG_CONFIG_HOME unset), so that the configuration directory, mosaro.conf
// and status.json of a test live there and vanish with it.

#include <gtest/gtest.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace mosaro::testing {

// A fresh directory under the system's temporary directory, removed with everything in it
// when the object goes. Its name holds a space and a non-ASCII letter, as many real paths do.
class TempDirectory {
public:
    TempDirectory() {
        std::string pattern = (std::filesystem::temp_directory_path() / "mosaro test ä-XXXXXX").string();
        if (::mkdtemp(pattern.data()) == nullptr) {
            ADD_FAILURE() << "mkdtemp: " << std::strerror(errno);
            return;
        }
        path_ = pattern;
    }
    ~TempDirectory() {
        if (path_.empty()) return;
        std::error_code ec;
        std::filesystem::permissions(path_, std::filesystem::perms::owner_all, std::filesystem::perm_options::add, ec);
        std::filesystem::remove_all(path_, ec);
    }
    TempDirectory(const TempDirectory&) = delete;
    TempDirectory& operator=(const TempDirectory&) = delete;

    const std::filesystem::path& path() const { return path_; }

private:
    std::filesystem::path path_;
};

// Points HOME at a fresh temporary directory for one test. Environment variables set with
// setEnv, HOME among them, get their old values back when the test ends.
class TempHome : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_FALSE(directory_.path().empty());
        home_ = directory_.path();
        setEnv("HOME", home_.string());
        // The configuration directory follows XDG_CONFIG_HOME when it is set: keep the
        // test's files under its HOME, never in the real one.
        unsetEnv("XDG_CONFIG_HOME");
    }
    void TearDown() override {
        for (auto it = saved_.rbegin(); it != saved_.rend(); ++it) {
            if (it->second) ::setenv(it->first.c_str(), it->second->c_str(), 1);
            else ::unsetenv(it->first.c_str());
        }
        saved_.clear();
    }

    void setEnv(const std::string& name, const std::string& value) {
        const char* old = std::getenv(name.c_str());
        saved_.emplace_back(name, old ? std::optional<std::string>(old) : std::nullopt);
        ::setenv(name.c_str(), value.c_str(), 1);
    }

    void unsetEnv(const std::string& name) {
        const char* old = std::getenv(name.c_str());
        saved_.emplace_back(name, old ? std::optional<std::string>(old) : std::nullopt);
        ::unsetenv(name.c_str());
    }

    std::filesystem::path home_;

private:
    TempDirectory directory_;
    std::vector<std::pair<std::string, std::optional<std::string>>> saved_;
};

}  // namespace mosaro::testing
