#pragma once
// The layering check: every `#include "..."` of the tree against the table of
// what each layer may include, and every source file against the build's
// compile commands (no source compiled into two targets).
#include <iosfwd>
#include <string>
#include <vector>

struct CamadaRegra {
    std::string camada;                // folder from the root: "pos/store"
    std::vector<std::string> permitidos; // folders or single headers
};

struct TabelaCamadas {
    std::vector<CamadaRegra> regras;
    std::vector<std::string> ignorados; // folders never read
    // Folders whose Qt includes (#include <Q...>) live only under a qt/ folder.
    std::vector<std::string> qtSoEmPastaQt;
    // Folders where Qt may be included anywhere (the program's own folder,
    // test helpers). A Qt include in a folder on neither list is an error:
    // every folder holding Qt is named.
    std::vector<std::string> qtEmQualquerLugar;

    // The rule of the deepest layer holding `caminho`; nullptr outside every layer.
    const CamadaRegra* RegraDe(const std::string& caminho) const;
};

// Reads the table: "<layer>: <allowed> ..." one line per layer, "ignore: <folder>",
// "qt: <folder>" (Qt included there only under a qt/ folder), "qt-anywhere:
// <folder>" (Qt included anywhere there), '#' starts a comment. Throws std::runtime_error naming the line on a bad one.
TabelaCamadas LerTabelaCamadas(const std::string& arquivo);

// Checks every source of `raiz` (ending with '/') against `tabela`, every
// Qt include of a "qt:" folder against its place, and every other Qt include
// against the "qt-anywhere:" folders; each forbidden edge is written to `saida` as "file:line: ..." with the rule.
// Answers the number of forbidden edges.
int VerificarCamadas(const std::string& raiz, const TabelaCamadas& tabela, std::ostream& saida);

// Checks that no folder reaches itself through the includes of the tree's
// sources (tests and testing/ helpers aside): a folder and its sub-folder are
// two folders, so a circle between them fails too. Each circle is written to
// `saida` with its folders and the includes that close it. Answers the number
// of circles.
int VerificarCirculos(const std::string& raiz, const TabelaCamadas& tabela, std::ostream& saida);

// Reads a compile_commands.json and writes each source compiled more than once
// to `saida`. Answers the number of such sources.
int VerificarFontesRepetidas(const std::string& compileCommands, std::ostream& saida);

// Reads the build's list of libraries (one line each,
// "<name>|<type>|<folder>|<sources;...>|<libraries it links;...>", written by
// cmake/ZtCommon.cmake) and writes each library of `raiz` (a source in one of
// the layers of `tabela`) without windows that
// links a library holding Qt widgets (one that links Qt6::Widgets), naming
// both and the libraries between them. A library has windows when one of its
// sources lies under a qt/ folder or is named *Qt.*; libraries made only of
// test sources may link anything. Answers the number of such links.
int VerificarBibliotecas(const std::string& raiz, const TabelaCamadas& tabela, const std::string& bibliotecas,
                         std::ostream& saida);
