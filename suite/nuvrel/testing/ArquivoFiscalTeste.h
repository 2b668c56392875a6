#pragma once
// Helpers of the fiscal-menu file tests: the record layouts read from
// suite/nuvrel/README.md (the table the files must follow), a line cut into
// its fields by that table, and the signature checked by the openssl command
// with the public key of the installation's signing key, and a run killed at
// a kill point in a child process.
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <csignal>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <functional>
#include <map>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "contracts/local/RegistrosDPL.h"
#include "platform/testing/ZtTestRoot.h"
#include "printer/core/Lumeta.h"
#include "suite/nuvrel/Nuvrel.h"
#include "suite/nuvrel/NuvrelArquivoFiscal.h"

struct SCampoLayoutFiscal {
    std::string registro, campo;
    size_t posicao = 0, largura = 0;
    std::string formato;
};

// Runs `corpo` in a child process with the kill point `ponto` armed; fails
// unless the child was killed there. Call under ASSERT_NO_FATAL_FAILURE.
inline void MorreNoPonto(const char* ponto, const std::function<void()>& corpo) {
    const pid_t filho = ::fork();
    ASSERT_GE(filho, 0);
    if (filho == 0) {
        ::setenv("ZT_PONTO_MORTE", ponto, 1);
        corpo();
        ::_exit(0);
    }
    int status = 0;
    ASSERT_EQ(::waitpid(filho, &status, 0), filho);
    ASSERT_TRUE(WIFSIGNALED(status));
    EXPECT_EQ(WTERMSIG(status), SIGKILL);
}

inline std::string LeArquivoFiscalTeste(const std::string& caminho) {
    std::ifstream f(caminho, std::ios::binary);
    std::ostringstream s;
    s << f.rdbuf();
    return s.str();
}

// The period dialog answered as a test says: OK with `resposta`, or Esc when
// not `aceita`; each request kept. A progress bar that cancels once
// `cancelaEm` lines are done (0: never); every step it was given is kept.
class CDialogosFiscaisRoteiro : public IJQLDialogos {
public:
    bool aceita = true;
    SPeriodoFiscal resposta;
    std::vector<SPedidoPeriodo> pedidos;
    size_t cancelaEm = 0;
    size_t progressos = 0;
    std::shared_ptr<std::vector<size_t>> passos = std::make_shared<std::vector<size_t>>();
    bool PedePeriodo(const SPedidoPeriodo& pedido, SPeriodoFiscal& periodo) override {
        pedidos.push_back(pedido);
        if (aceita) periodo = resposta;
        return aceita;
    }
    std::unique_ptr<IJQLProgresso> AbreProgresso(const std::string&, size_t) override {
        ++progressos;
        struct Progresso : IJQLProgresso {
            size_t cancela;
            std::shared_ptr<std::vector<size_t>> passos;
            Progresso(size_t c, std::shared_ptr<std::vector<size_t>> p) : cancela(c), passos(std::move(p)) {}
            bool Avanca(size_t feitos) override {
                passos->push_back(feitos);
                return cancela == 0 || feitos < cancela;
            }
        };
        return std::make_unique<Progresso>(cancelaEm, passos);
    }
};

// Every row of the README's layout table, in order.
inline std::vector<SCampoLayoutFiscal> LayoutsFiscaisDoReadme() {
    std::vector<SCampoLayoutFiscal> campos;
    std::istringstream leitura(LeArquivoFiscalTeste(ZtSourceDir() + "suite/nuvrel/README.md"));
    std::string linha;
    while (std::getline(leitura, linha)) {
        std::vector<std::string> colunas;
        std::stringstream s(linha);
        std::string coluna;
        while (std::getline(s, coluna, '|')) {
            const auto a = coluna.find_first_not_of(' ');
            const auto b = coluna.find_last_not_of(' ');
            colunas.push_back(a == std::string::npos ? "" : coluna.substr(a, b - a + 1));
        }
        // "| P2 | codigo | 17 | 14 | X | ... |" splits into "", P2, codigo, 17, 14, X, ...
        // (record types of two or three characters: "P2", "R04", "60M").
        if (colunas.size() < 7 || colunas[1].size() < 2 || colunas[1].size() > 3 || colunas[3].empty() ||
            colunas[3].find_first_not_of("0123456789") != std::string::npos)
            continue;
        campos.push_back({colunas[1], colunas[2], std::stoul(colunas[3]), std::stoul(colunas[4]), colunas[5]});
    }
    return campos;
}

// The fields of `linha` (one record of type `registro`, without CR LF) by the
// README's table; fails the test when the line's width is not the table's or
// the table's fields do not follow one another.
inline std::map<std::string, std::string> CamposFiscais(const std::string& registro, const std::string& linha) {
    std::map<std::string, std::string> campos;
    size_t proxima = 1;
    for (const auto& c : LayoutsFiscaisDoReadme()) {
        if (c.registro != registro) continue;
        EXPECT_EQ(c.posicao, proxima) << registro << " " << c.campo;
        proxima = c.posicao + c.largura;
        if (c.posicao - 1 + c.largura <= linha.size()) campos[c.campo] = linha.substr(c.posicao - 1, c.largura);
    }
    EXPECT_GT(proxima, 1u) << "no layout of " << registro;
    EXPECT_EQ(linha.size(), proxima - 1) << registro << " width";
    return campos;
}

// The lines of a signed file, CR LF taken off; the signature line is the last.
inline std::vector<std::string> LinhasFiscais(const std::string& conteudo) {
    std::vector<std::string> linhas;
    size_t inicio = 0;
    for (size_t fim; (fim = conteudo.find("\r\n", inicio)) != std::string::npos; inicio = fim + 2)
        linhas.push_back(conteudo.substr(inicio, fim - inicio));
    EXPECT_EQ(inicio, conteudo.size()) << "every line ends with CR LF";
    return linhas;
}

// The lines of `linhas` that start with `tipo` ("60", "60M", "D2"...).
inline std::vector<std::string> LinhasDoTipo(const std::vector<std::string>& linhas, const std::string& tipo) {
    std::vector<std::string> achadas;
    for (const auto& l : linhas)
        if (l.compare(0, tipo.size(), tipo) == 0) achadas.push_back(l);
    return achadas;
}

// ---- the layout checker: every fiscal file the till writes itself, by the
// README's table

// Whether a day yyyymmdd (`d` of 8 digits) is one of the calendar.
inline bool DiaFiscalValido(const std::string& d) {
    if (d.size() != 8 || d.find_first_not_of("0123456789") != std::string::npos) return false;
    const int ano = std::stoi(d.substr(0, 4)), mes = std::stoi(d.substr(4, 2)), dia = std::stoi(d.substr(6, 2));
    static const int dias[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    if (ano < 1900 || mes < 1 || mes > 12 || dia < 1) return false;
    const bool bissexto = (ano % 4 == 0 && ano % 100 != 0) || ano % 400 == 0;
    return dia <= dias[mes - 1] + (mes == 2 && bissexto ? 1 : 0);
}

// The problem of one field's value by its format and content in the table
// (empty when it keeps them): N, D, V2, V3 digits (N a day for "yyyymmdd",
// a time for "hhmmss", a month for "mmyyyy"; blanks or zeros only where the
// content says so); A a day; X and C no control character (C one of the
// quoted characters, when the content quotes them); B blanks; "tipo" the
// quoted record type.
inline std::string ProblemaCampoFiscal(const SCampoLayoutFiscal& c, const std::string& conteudo,
                                       const std::string& valor) {
    const auto tem = [&](const char* t) { return conteudo.find(t) != std::string::npos; };
    const bool digitos = !valor.empty() && valor.find_first_not_of("0123456789") == std::string::npos;
    const bool controle = std::any_of(valor.begin(), valor.end(), [](char ch) {
        return static_cast<unsigned char>(ch) < 0x20 || ch == 0x7F;
    });
    if (c.campo == "tipo") return valor == c.registro ? "" : "not the record type " + c.registro;
    if (c.formato == "N" || c.formato == "D" || c.formato == "V2" || c.formato == "V3") {
        if (tem("blanks when none") && valor.find_first_not_of(' ') == std::string::npos) return "";
        if (!digitos) return "not digits";
        if (tem("zeros when") && valor.find_first_not_of('0') == std::string::npos) return "";
        if (tem("yyyymmdd") && !DiaFiscalValido(valor)) return "not a day yyyymmdd";
        if (tem("hhmmss") && (std::stoi(valor.substr(0, 2)) > 23 || std::stoi(valor.substr(2, 2)) > 59 ||
                              std::stoi(valor.substr(4, 2)) > 59))
            return "not a time hhmmss";
        if (tem("mmyyyy") && (std::stoi(valor.substr(0, 2)) < 1 || std::stoi(valor.substr(0, 2)) > 12))
            return "not a month mmyyyy";
        return "";
    }
    if (c.formato == "A") return DiaFiscalValido(valor) ? "" : "not a day yyyymmdd";
    if (c.formato == "B") return valor.find_first_not_of(' ') == std::string::npos ? "" : "not blanks";
    if (controle) return "a control character";
    if (c.formato == "C") {
        std::string aceitos;   // every one-character quoted text: "S" cancelled, "N" not
        for (size_t p = 0; p + 2 < conteudo.size(); ++p)
            if (conteudo[p] == '"' && conteudo[p + 2] == '"') aceitos += conteudo[p + 1], p += 2;
        if (!aceitos.empty() && aceitos.find(valor) == std::string::npos) return "not one of " + aceitos;
    }
    return "";
}

// The README's table with each row's content (the column after the format).
inline std::vector<std::pair<SCampoLayoutFiscal, std::string>> LayoutsComConteudo() {
    std::vector<std::pair<SCampoLayoutFiscal, std::string>> campos;
    const auto layout = LayoutsFiscaisDoReadme();
    std::istringstream leitura(LeArquivoFiscalTeste(ZtSourceDir() + "suite/nuvrel/README.md"));
    size_t k = 0;
    for (std::string linha; std::getline(leitura, linha) && k < layout.size();) {
        const auto& c = layout[k];
        const std::string inicio = "| " + c.registro + " | " + c.campo + " | " + std::to_string(c.posicao) + " | ";
        if (linha.rfind(inicio, 0) != 0) continue;
        std::vector<std::string> colunas;
        std::stringstream s(linha);
        for (std::string coluna; std::getline(s, coluna, '|');) colunas.push_back(coluna);
        campos.emplace_back(c, colunas.size() > 6 ? colunas[6] : "");
        ++k;
    }
    return campos;
}

// A fiscal file the till writes (the master-data, DAV, movements and
// Sintegra files) checked against the README's layout table; the printer's
// own files (MFD, TDM, fiscal memory and its mirror) follow the maker's
// layout, not this table. Every line but the signature (the last) must be a
// record of the table of exactly its width, each field keeping its format,
// and the trailers' counts (R99, P9, E9, I9, D9, 90) the number of lines
// they count. A failure names the file, the line (from 1) and the field. The
// file's lines, the signature included.
inline std::vector<std::string> ConfereLayoutFiscal(const std::string& caminho) {
    const std::vector<std::string> linhas = LinhasFiscais(LeArquivoFiscalTeste(caminho));
    EXPECT_GE(linhas.size(), 2u) << caminho << ": no record before the signature";
    if (linhas.size() < 2) return linhas;
    const auto layout = LayoutsComConteudo();
    std::map<std::string, std::vector<const std::pair<SCampoLayoutFiscal, std::string>*>> porTipo;
    for (const auto& c : layout) porTipo[c.first.registro].push_back(&c);
    std::map<std::string, size_t> contagem;
    std::vector<std::pair<size_t, std::string>> tipos;   // each record's type, by line
    for (size_t n = 0; n + 1 < linhas.size(); ++n) {
        const std::string& l = linhas[n];
        std::string tipo;
        for (const auto& [t, campos] : porTipo)
            if (l.compare(0, t.size(), t) == 0 && t.size() > tipo.size()) tipo = t;
        if (tipo.empty()) {
            ADD_FAILURE() << caminho << " line " << n + 1 << ": no record of the table: " << l.substr(0, 10);
            continue;
        }
        ++contagem[tipo];
        tipos.emplace_back(n, tipo);
        const auto& campos = porTipo[tipo];
        const size_t largura = campos.back()->first.posicao - 1 + campos.back()->first.largura;
        if (l.size() != largura) {
            ADD_FAILURE() << caminho << " line " << n + 1 << " (" << tipo << "): " << l.size()
                          << " characters where the record has " << largura;
            continue;
        }
        for (const auto* c : campos) {
            const std::string valor = l.substr(c->first.posicao - 1, c->first.largura);
            const std::string problema = ProblemaCampoFiscal(c->first, c->second, valor);
            if (!problema.empty())
                ADD_FAILURE() << caminho << " line " << n + 1 << " (" << tipo << ") field " << c->first.campo << " '"
                              << valor << "': " << problema;
        }
    }
    // The trailers' counts.
    for (const auto& [n, tipo] : tipos) {
        for (const auto* c : porTipo[tipo]) {
            const std::string valor = linhas[n].substr(c->first.posicao - 1, c->first.largura);
            const auto numeroDe = c->second.find("number of ");
            if (numeroDe != std::string::npos && valor.find_first_not_of("0123456789") == std::string::npos) {
                std::istringstream resto(c->second.substr(numeroDe + 10));
                std::string contado;
                resto >> contado;
                EXPECT_EQ(std::stoul(valor), contagem[contado])
                    << caminho << " line " << n + 1 << " (" << tipo << ") field " << c->first.campo;
            }
            if (c->first.campo == "totais") {
                // Pairs of a record type's first two characters and its count; "99" every line.
                for (size_t p = 0; p + 10 <= valor.size() && valor[p] != ' '; p += 10) {
                    const std::string prefixo = valor.substr(p, 2);
                    size_t esperado = 0;
                    for (const auto& [t, k] : contagem)
                        if (prefixo == "99" || t.compare(0, 2, prefixo) == 0) esperado += k;
                    EXPECT_EQ(std::stoul(valor.substr(p + 2, 8)), esperado)
                        << caminho << " line " << n + 1 << " (" << tipo << ") field totais, " << prefixo;
                }
            }
        }
    }
    return linhas;
}

// An item of a coupon as the till stores it: quantity and unit price in
// ten-thousandths, the net value their product; the rate in hundredths of a percent.
inline REG_DPL_CX_CI ItemCupomTeste(int32_t produto, int64_t quantidade, int64_t unitario, char situacao,
                                    uint16_t aliquota, uint8_t tipo = 0, uint8_t cancelado = 0) {
    REG_DPL_CX_CI i{};
    i.lPonteiroProduto = produto;
    i.vQuantidade = quantidade;
    i.vValorUnitario = unitario;
    i.vValorFinalVenda = quantidade * unitario / 10000;
    i.cSitTributariaECF = situacao;
    i.vAliquota = int64_t{aliquota} * 100;
    i.cTipo = tipo;
    i.cCancelado = cancelado;
    return i;
}

// `openssl dgst -verify` of the file's last line over the bytes before it,
// with the public key taken from the private key file `chave`.
inline bool AssinaturaConfereComOpenssl(const std::string& arquivo, const std::string& chave,
                                        const std::string& pastaTrabalho) {
    const std::string conteudo = LeArquivoFiscalTeste(arquivo);
    const size_t fimDados = conteudo.rfind("\r\n", conteudo.size() - 3);
    if (conteudo.size() < 4 || fimDados == std::string::npos) return false;
    const std::string dados = conteudo.substr(0, fimDados + 2);
    const std::string base64 = conteudo.substr(fimDados + 2, conteudo.size() - fimDados - 4);
    const std::string d = pastaTrabalho + "dados.bin", b = pastaTrabalho + "assinatura.b64",
                      s = pastaTrabalho + "assinatura.bin", p = pastaTrabalho + "publica.pem";
    std::ofstream(d, std::ios::binary) << dados;
    std::ofstream(b, std::ios::binary) << base64 << "\n";
    const std::string comando = "openssl pkey -in '" + chave + "' -pubout -out '" + p + "' 2>/dev/null && openssl base64 -d -A -in '" +
                                b + "' -out '" + s + "' && openssl dgst -sha256 -verify '" + p + "' -signature '" + s +
                                "' '" + d + "' >/dev/null 2>&1";
    return std::system(comando.c_str()) == 0;
}

// A file the fiscal menu wrote: present, signed (openssl, public key of
// `chave`) and named with its MD5 in the closing box `caixa`. Its contents.
inline std::string ConfereArquivoFiscalGerado(const std::string& caminho, const std::string& chave,
                                              const std::string& pastaTrabalho, const std::string& caixa) {
    EXPECT_TRUE(std::ifstream(caminho).good()) << caminho << " | " << caixa;
    EXPECT_TRUE(AssinaturaConfereComOpenssl(caminho, chave, pastaTrabalho)) << caminho;
    char md5[260] = {};
    EXPECT_TRUE(_JQL_GerarMD5_Arquivo(caminho.c_str(), md5)) << caminho;
    EXPECT_NE(caixa.find("Arquivo gerado: " + caminho + "\nMD5: " + md5), std::string::npos) << caixa;
    // The till's own files keep the layout table; the printer's keep the maker's.
    const std::string nome = caminho.substr(caminho.rfind('/') + 1);
    for (const char* proprio : {"TabProdutos_", "Estoque_", "IndiceTecnico_", "DAV_", "Movimentos_", "Sintegra_"})
        if (nome.rfind(proprio, 0) == 0) ConfereLayoutFiscal(caminho);
    return LeArquivoFiscalTeste(caminho);
}

// On the bound printer: three coupons of one item (in record form, as the
// till sells) closed in one step with cash, then the Z reduction. The
// coupons' COOs.
inline std::vector<uint32_t> DiaComTresCuponsEZ() {
    std::vector<uint32_t> coos;
    for (int i = 0; i < 3; ++i) {
        EXPECT_TRUE(AbreCupom("", "", ""));
        _REG_JQIMP_ITEM_CUPOM item{};
        item.vPrecoUnitario.int64 = 18700;   // 1,87
        item.vQuantidade.int64 = 10000;      // 1
        std::strcpy(item.cCodigo, "1001");
        std::strcpy(item.cDescricao, "ARROZ");
        std::strcpy(item.cAliquota, "FF");
        std::strcpy(item.cUnidade, "UN");
        EXPECT_TRUE(VendeItem(item));
        char forma[] = "Dinheiro", mensagem[] = "Obrigado";
        EXPECT_TRUE(FechaCupomResumido(forma, mensagem));
        char coo[32] = {};
        EXPECT_TRUE(NumeroCupom(coo));
        coos.push_back(static_cast<uint32_t>(std::strtoul(coo, nullptr, 10)));
    }
    EXPECT_TRUE(ReducaoZ(false));
    return coos;
}
