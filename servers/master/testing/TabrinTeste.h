#pragma once
// What the master-data server's tests share: a company with its data folder
// under the test's ZT_ROOT, and reading back files.
#include <dirent.h>
#include <sys/stat.h>

#include <cstring>
#include <fstream>
#include <iterator>
#include <set>
#include <string>

#include "foundation/registry/ZTRegistry.h"
#include "platform/testing/ZtTestRoot.h"

inline std::string ConteudoArquivo(const std::string& caminho) {
    std::ifstream f(caminho, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(f), {});
}

// Every file below a folder, with its size.
inline void ListaArquivos(const std::string& pasta, std::set<std::string>& saida) {
    DIR* d = opendir(pasta.c_str());
    if (!d) return;
    while (dirent* e = readdir(d)) {
        const std::string nome = e->d_name;
        if (nome == "." || nome == "..") continue;
        const std::string caminho = pasta + "/" + nome;
        struct stat st {};
        if (lstat(caminho.c_str(), &st) != 0) continue;
        if (S_ISDIR(st.st_mode))
            ListaArquivos(caminho, saida);
        else
            saida.insert(caminho);
    }
    closedir(d);
}

// Registers company `empresa` with its module-12 folder `<root>/dados/<empresa>`
// (created), given with or without a final '/'. Returns the folder with '/'.
inline std::string RegistraEmpresa(const std::string& root, const std::string& empresa, bool comBarra = true) {
    const std::string pasta = root + "dados/" + empresa;
    std::string comando = pasta;
    mkdir((root + "dados").c_str(), 0755);
    mkdir(pasta.c_str(), 0755);
    GravaStringRegistry(HKEY_LOCAL_MACHINE, "SOFTWARE\\ZT Rezoruvi\\Empresas\\" + empresa, "JQ",
                        comBarra ? pasta + "/" : pasta);
    return pasta + "/";
}

template <class T>
T LeCampo(const std::string& bytes, size_t offset) {
    T v{};
    std::memcpy(&v, bytes.data() + offset, sizeof v);
    return v;
}
