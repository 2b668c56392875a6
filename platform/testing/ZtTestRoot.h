#pragma once
// Test helpers: a private ZT_ROOT per test, and paths of the build.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>

// Points ZT_ROOT at a fresh temporary folder for its lifetime, then restores
// the previous value and removes the folder.
class ZtTempRoot {
public:
    ZtTempRoot();
    ~ZtTempRoot();
    ZtTempRoot(const ZtTempRoot&) = delete;
    ZtTempRoot& operator=(const ZtTempRoot&) = delete;
    // The folder, ending with '/'.
    const std::string& path() const { return m_path; }

private:
    std::string m_path;
    std::string m_previous;
    bool m_hadPrevious = false;
};

// A fixture whose every test runs on its own ZT_ROOT.
class ZtRootTest : public ::testing::Test {
protected:
    ZtTempRoot m_root;
};

// How many writes the settings store of this ZT_ROOT has committed so far:
// the change counter that every process of the installation bumps once per
// committed write (the file `registry.db-gen` beside the store); 0 before the
// first write.
uint64_t ZtEscritasRegistro();

// The folder holding every program and library of the build, ending with '/'.
std::string ZtBinDir();
// The repository's root, ending with '/'.
std::string ZtSourceDir();
