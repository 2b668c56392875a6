#pragma once
// Tests of the CSV reports: the report's text split back into rows and
// fields (";" between fields, CR LF between rows, quotes doubled inside a
// quoted field), each as a spreadsheet shows it: ="0123" is the text 0123.
#include <string>
#include <vector>

inline std::vector<std::vector<std::string>> LeCsv(const std::string& t) {
    std::vector<std::vector<std::string>> linhas(1, std::vector<std::string>(1));
    bool aspas = false;
    for (size_t i = 0; i < t.size(); ++i) {
        const char c = t[i];
        if (aspas) {
            if (c == '"' && i + 1 < t.size() && t[i + 1] == '"') {
                linhas.back().back() += '"';
                ++i;
            } else if (c == '"') {
                aspas = false;
            } else {
                linhas.back().back() += c;
            }
        } else if (c == '=' && linhas.back().back().empty() && i + 1 < t.size() && t[i + 1] == '"') {
            aspas = true;   // a text the spreadsheet keeps as it is
            ++i;
        } else if (c == '"') {
            aspas = true;
        } else if (c == ';') {
            linhas.back().emplace_back();
        } else if (c == '\r' && i + 1 < t.size() && t[i + 1] == '\n') {
            linhas.emplace_back(1);
            ++i;
        } else {
            linhas.back().back() += c;
        }
    }
    linhas.pop_back();   // after the last CR LF
    return linhas;
}
