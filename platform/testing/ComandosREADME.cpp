/*
 * Pulls the code spans out of a Markdown text and cuts a command into its argument list, so that a
 * span from the first function can be fed to the second.
 */
#include "platform/testing/ComandosREADME.h"

#include <regex>

std::vector<std::string> ZtTrechosDeCodigo(const std::string& texto) {
    std::vector<std::string> trechos;
    const std::regex codigo("`([^`]+)`");
    for (std::sregex_iterator it(texto.begin(), texto.end(), codigo), fim; it != fim; ++it)
        trechos.push_back(std::regex_replace((*it)[1].str(), std::regex("\\s+"), " "));
    return trechos;
}

std::vector<std::string> ZtPalavrasDoComando(const std::string& comando) {
    std::vector<std::string> palavras;
    std::string palavra;
    bool dentro = false;   // a word is being read
    char aspas = 0;
    for (const char c : comando) {
        if (aspas) {
            // Inside quotes just the same quote character closes them, so the other kind is kept
            // as text.
            if (c == aspas)
                aspas = 0;
            else
                palavra += c;
        } else if (c == '"' || c == '\'') {
            // An opening quote already starts a word, so an empty pair of quotes yields an empty
            // argument.
            aspas = c;
            dentro = true;
        } else if (c == ' ' || c == '\t' || c == '\n') {
            if (dentro) palavras.push_back(palavra);
            palavra.clear();
            dentro = false;
        } else {
            palavra += c;
            dentro = true;
        }
    }
    if (dentro) palavras.push_back(palavra);
    return palavras;
}
