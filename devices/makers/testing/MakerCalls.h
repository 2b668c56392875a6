#pragma once
// Calling a maker library's text functions from tests: strings in, buffers out.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "devices/makers/testing/MakerTest.h"

class MakerCalls {
public:
    MakerCalls(const MakerLibrary& lib, std::string prefix) : m_lib(lib), m_prefix(std::move(prefix)) {}

    // Calls prefix+name with the texts as char* arguments (each in its own buffer).
    int Call(const std::string& name, std::vector<std::string> args = {}) const;
    // Calls prefix+name with one output buffer and answers its text (expects 1).
    std::string Text(const std::string& name, size_t size = 64) const;
    void* Raw(const std::string& name) const;
    std::string Name(const std::string& name) const { return m_prefix + name; }

private:
    const MakerLibrary& m_lib;
    std::string m_prefix;
};

std::vector<std::string> SplitText(const std::string& s, char sep);
// The value after the last blank of the first line that holds `label`.
long long ValueOfLine(const std::string& text, const std::string& label);
