/*
 * Plays the payment manager that a till talks to through files: it polls pairs of request and
 * response folders, answers each request and keeps a ledger of approvals and settlements. Executa
 * repeats Varre, which hands a waiting request to Trata; that one settles through Liquida or gets
 * an answer from Responde, steered by the next control line. An approval goes into the ledger
 * first, then the answer is published, then the request is removed, so a restart can pick up from
 * the ledger. Delayed answers and the slow-down count live only in memory.
 */
#include "devices/tef/GerenciadorTEFSimulado.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <sstream>
#include <thread>

#include "platform/win/Descritor.h"
#include "platform/win/Registry.h"
#include "platform/win/ZtRoot.h"

namespace {

constexpr const char* kChave = "Software\\ZT Rezoruvi\\Tovra ECF\\TEF\\DiretoriosTEF";
// Request and response folders alternate, and the constructor relies on that when it walks the
// list two by two.
constexpr const char* kNomes[8] = {"DirReq_V_A_R",  "DirRes_V_A_R",  "DirReq_PAYGO",     "DirRes_PAYGO",
                                   "DirReq_TECBAN", "DirRes_TECBAN", "DirReq_HIPERCARD", "DirRes_HIPERCARD"};
constexpr const char* kRede = "REDESIM";

bool Existe(const std::string& caminho) {
    struct stat st {};
    return ::stat(caminho.c_str(), &st) == 0;
}

bool Le(const std::string& caminho, std::string& conteudo) {
    std::ifstream entrada(caminho, std::ios::binary);
    if (!entrada) return false;
    conteudo.assign(std::istreambuf_iterator<char>(entrada), std::istreambuf_iterator<char>());
    return true;
}

// The caller's flags choose between replacing (O_TRUNC) and adding (O_APPEND). A short write
// counts as failure, yet the sync and the close still run because they stand before `ok` in their
// conditions.
bool GravaSincronizado(const std::string& caminho, const std::string& conteudo, int flags) {
    CDescritor fd(::open(caminho.c_str(), O_WRONLY | O_CREAT | O_CLOEXEC | flags, 0644));
    if (!fd.Aberto()) return false;
    bool ok = ::write(fd.Fd(), conteudo.data(), conteudo.size()) == static_cast<ssize_t>(conteudo.size());
    ok = ::fsync(fd.Fd()) == 0 && ok;
    return fd.Fecha() && ok;
}

// The temporary file lives in the response folder itself, so the rename to the final name stays
// within one file system.
std::string Temporario(const std::string& resposta) { return resposta + "IntPos.tefsim.tmp"; }

// The request is removed only while it is still the file that was read: the
// till may already have placed its next request under the same name.
void RemoveSeForOMesmo(const std::string& caminho, ino_t lido) {
    struct stat st {};
    if (::stat(caminho.c_str(), &st) == 0 && st.st_ino == lido) std::remove(caminho.c_str());
}

// Zero stands for a file that isn't there.
ino_t Inode(const std::string& caminho) {
    struct stat st {};
    return ::stat(caminho.c_str(), &st) == 0 ? st.st_ino : 0;
}

// The answer is written and synced under another name and then renamed, so a reader finds either
// the whole answer or none. An answer already there is replaced.
bool Publica(const std::string& pasta, const std::string& nome, const std::string& conteudo) {
    const std::string tmp = Temporario(pasta);
    if (!GravaSincronizado(tmp, conteudo, O_TRUNC)) return false;
    return std::rename(tmp.c_str(), (pasta + nome).c_str()) == 0;
}

// Maps a Windows folder to one below the root: "C:\TEF\Req" becomes ZtRoot() followed by
// "c/TEF/Req/". Only the drive letter is lowered, by setting bit 0x20, and the closing slash lets
// callers append a file name directly.
std::string PastaLocal(std::string pasta) {
    while (!pasta.empty() && pasta.back() == ' ') pasta.pop_back();
    for (char& c : pasta)
        if (c == '\\') c = '/';
    if (pasta.size() >= 2 && pasta[1] == ':') {
        std::string resto = pasta.substr(2);
        while (!resto.empty() && resto.front() == '/') resto.erase(resto.begin());
        pasta = ZtRoot() + static_cast<char>(pasta[0] | 0x20) + "/" + resto;
    }
    if (!pasta.empty() && pasta.back() != '/') pasta += '/';
    return pasta;
}

std::string LeValor(HKEY chave, const char* nome) {
    char buffer[512] = {};
    // One byte is held back so that the text stays terminated whatever was stored.
    DWORD tipo = 0, tamanho = sizeof buffer - 1;
    if (RegQueryValueExA(chave, nome, nullptr, &tipo, reinterpret_cast<BYTE*>(buffer), &tamanho) != ERROR_SUCCESS)
        return {};
    return std::string(buffer);
}

// In "003-000 = 12345" the code is 3 and the value starts at column 10. The second number is
// ignored and the first line of a code wins, so of 029-001 and 029-002 only the former is kept.
std::map<int, std::string> Campos(const std::string& conteudo) {
    std::map<int, std::string> campos;
    std::istringstream entrada(conteudo);
    std::string linha;
    while (std::getline(entrada, linha)) {
        if (!linha.empty() && linha.back() == '\r') linha.pop_back();
        if (linha.size() < 10 || linha[3] != '-') continue;
        const int codigo = std::atoi(linha.substr(0, 3).c_str());
        if (!campos.count(codigo)) campos[codigo] = linha.substr(10);
    }
    return campos;
}

std::string Linha(const char* chave, const std::string& valor) { return std::string(chave) + " = " + valor + "\r\n"; }

// 1205 gives "12,05" and 5 gives "0,05"; the zero is added when the cents have one digit.
std::string Moeda(int64_t centavos) {
    const std::string c = std::to_string(centavos % 100);
    return std::to_string(centavos / 100) + "," + (c.size() < 2 ? "0" : "") + c;
}

// The ledger: one line per event, appended and synced before the answer that
// depends on it becomes visible.
void Anota(const std::string& linha) {
    std::filesystem::create_directories(ZtPath("tefsim/"));
    GravaSincronizado(CGerenciadorTEFSimulado::CaminhoRazao(), linha + "\n", O_APPEND);
}

// The control file's first line (empty when none) and the rest.
std::string PrimeiraLinhaControle() {
    // A file that can't be read leaves the text empty, which gives the same result as a control
    // file with no commands left.
    std::string conteudo;
    Le(CGerenciadorTEFSimulado::CaminhoControle(), conteudo);
    std::istringstream entrada(conteudo);
    std::string linha;
    while (std::getline(entrada, linha)) {
        if (!linha.empty() && linha.back() == '\r') linha.pop_back();
        if (!linha.empty() && linha[0] != '#') return linha;
    }
    return {};
}

// Drops the line that PrimeiraLinhaControle would return, so both must skip blank lines and #
// comments by the same test. Other lines are kept with their CR, and the file is replaced by a
// rename.
void ConsomeLinhaControle() {
    const std::string caminho = CGerenciadorTEFSimulado::CaminhoControle();
    std::string conteudo;
    if (!Le(caminho, conteudo)) return;
    std::istringstream entrada(conteudo);
    std::string linha, resto;
    bool consumida = false;
    while (std::getline(entrada, linha)) {
        std::string l = linha;
        if (!l.empty() && l.back() == '\r') l.pop_back();
        if (!consumida && !l.empty() && l[0] != '#') {
            consumida = true;
            continue;
        }
        resto += linha + "\n";
    }
    const std::string tmp = caminho + ".tmp";
    if (GravaSincronizado(tmp, resto, O_TRUNC)) std::rename(tmp.c_str(), caminho.c_str());
}

// "aprova desconto=250 texto=BOA COMPRA": the command and the value of one parameter.
std::string Parametro(const std::string& linha, const std::string& nome) {
    const size_t p = linha.find(nome + "=");
    if (p == std::string::npos) return {};
    const size_t ini = p + nome.size() + 1;
    // This text may hold blanks and runs to the end of the line, so it has to be the last
    // parameter. Others stop at the next blank, and a missing one gives an empty string, which the
    // callers' atoi and atoll read as 0.
    if (nome == "texto") return linha.substr(ini);
    const size_t fim = linha.find(' ', ini);
    return linha.substr(ini, fim == std::string::npos ? std::string::npos : fim - ini);
}

std::string Comando(const std::string& linha) { return linha.substr(0, linha.find(' ')); }

// Writes a count line and then the quoted lines, as in "028-000 = 3" followed by 029-001 to
// 029-003. The 3 in the count and in the loop must match the number of texts.
std::string Recibo(const char* via, const std::string& nsu, int64_t valor, int codigoQtd, int codigoLinha) {
    const std::string linhas[] = {"COMPROVANTE TEF SIMULADO - " + std::string(via),
                                  std::string("REDE: ") + kRede + "  NSU: " + nsu, "VALOR: " + Moeda(valor)};
    char chave[8];
    std::snprintf(chave, sizeof chave, "%03d-000", codigoQtd);
    std::string r = Linha(chave, "3");
    for (int i = 0; i < 3; ++i) {
        std::snprintf(chave, sizeof chave, "%03d-%03d", codigoLinha, i + 1);
        r += Linha(chave, "\"" + linhas[i] + "\"");
    }
    return r;
}

}  // namespace

std::string CGerenciadorTEFSimulado::CaminhoRazao() { return ZtPath("tefsim/ledger"); }
std::string CGerenciadorTEFSimulado::CaminhoControle() { return ZtPath("tefsim/control"); }

CGerenciadorTEFSimulado::CGerenciadorTEFSimulado(bool processo) : m_processo(processo) {
    std::string valores[8];
    HKEY chave = nullptr;
    if (RegOpenKeyExA(HKEY_LOCAL_MACHINE, kChave, 0, KEY_READ, &chave) == ERROR_SUCCESS) {
        for (int i = 0; i < 8; ++i) valores[i] = LeValor(chave, kNomes[i]);
        RegCloseKey(chave);
    }
    // A pair counts only when both of its folders are set; with one missing, the manager would
    // have no place to read from or to answer to.
    for (int i = 0; i < 8; i += 2)
        if (!valores[i].empty() && !valores[i + 1].empty())
            m_pares.push_back({PastaLocal(valores[i]), PastaLocal(valores[i + 1])});
    // This pair is watched whatever the registry holds, so the list is never empty.
    m_pares.push_back({PastaLocal("c:\\hipertef\\req"), PastaLocal("c:\\hipertef\\resp")});
    std::filesystem::create_directories(ZtPath("tefsim/"));
    for (const auto& p : m_pares) {
        std::filesystem::create_directories(p.requisicao);
        std::filesystem::create_directories(p.resposta);
        std::remove(Temporario(p.resposta).c_str());   // what a crash left half-written
    }
}

// The flag is looked at once per round, so a stop can take one pass plus one interval to be
// noticed.
void CGerenciadorTEFSimulado::Executa(const std::atomic<bool>& fim, unsigned intervaloMs) {
    while (!fim && !m_morto) {
        Varre();
        std::this_thread::sleep_for(std::chrono::milliseconds(intervaloMs));
    }
}

// Makes one pass over the pairs and returns how many delayed answers and requests it dealt with.
// It can be called directly to advance step by step without Executa.
int CGerenciadorTEFSimulado::Varre() {
    if (m_morto) return 0;
    int tratados = 0;
    for (const auto& par : m_pares) {
        auto adiado = m_adiados.find(par.resposta);
        // A delayed answer goes out when its turn comes round again, or, with `aposRemocao`, once
        // the till has taken away the file in its place. One marked `nunca` stays here unpublished
        // until another answer for that folder replaces it.
        if (adiado != m_adiados.end() && !adiado->second.nunca &&
            (!adiado->second.aposRemocao || !Existe(par.resposta + "IntPos.001"))) {
            Publica(par.resposta, "IntPos.001", adiado->second.conteudo);
            m_adiados.erase(adiado);
            ++tratados;
        }
        if (Existe(par.requisicao + "IntPos.001") && Trata(par)) ++tratados;
        if (m_morto) break;
    }
    return tratados;
}

// Returns true once the request has been dealt with and removed; false leaves it in place for a
// later pass.
bool CGerenciadorTEFSimulado::Trata(const Par& par) {
    const std::string controle = PrimeiraLinhaControle();
    const std::string comando = Comando(controle);
    // The line isn't consumed, so requests stay unanswered until the control file changes.
    if (comando == "inativo") return false;
    if (comando == "lento") {
        // A negative count means none is running. With n=2 the count goes 2, 1, 0: two passes
        // leave the request alone, and the third drops this line and goes on.
        if (m_lento < 0) m_lento = std::atoi(Parametro(controle, "n").c_str());
        if (m_lento-- > 0) return false;
        m_lento = -1;
        ConsomeLinhaControle();
    }
    const std::string pedido = par.requisicao + "IntPos.001";
    const ino_t lido = Inode(pedido);
    std::string conteudo;
    // The inode is taken before and after reading; if it changed, the till put another file there
    // meanwhile and the text may not belong to `lido`, so the next pass tries again.
    if (!lido || !Le(pedido, conteudo) || Inode(pedido) != lido) return false;
    const auto campos = Campos(conteudo);
    const std::string operacao = campos.count(0) ? campos.at(0) : std::string();

    // Answered by echoing the request under another file name; no ledger entry is made.
    if (operacao == "ATV") {
        Publica(par.resposta, "IntPos.sts", conteudo);
        RemoveSeForOMesmo(pedido, lido);
        return true;
    }
    // These get no answer file. The ledger is written before the request is removed, so a stop in
    // between only repeats a settlement, which Liquida ignores.
    if (operacao == "CNF" || operacao == "NCN") {
        Liquida(campos, operacao == "CNF");
        RemoveSeForOMesmo(pedido, lido);
        return true;
    }
    // A transaction (CRT, CHQ, ADM, or a bill payment without 000-000): the
    // control file's next line decides the answer. One this manager approved
    // already (it stopped after the ledger took the approval, before or after
    // the answer was published, and before the request was removed) is
    // answered again with that approval, never approved a second time.
    if (const std::string repetida = AprovacaoEmAberto(campos, operacao); !repetida.empty()) {
        Publica(par.resposta, "IntPos.001", repetida);
        RemoveSeForOMesmo(pedido, lido);
        return true;
    }
    // Read again because a `lento` line may just have been consumed, and the one after it decides
    // the answer.
    const std::string linha = PrimeiraLinhaControle();
    const std::string cmd = Comando(linha);
    // Each transaction uses up one line, even if it is refused; with none left, the request is
    // approved.
    if (!linha.empty()) ConsomeLinhaControle();
    bool gravar = true;
    const std::string resposta = Responde(campos, operacao, cmd, linha, par, gravar);
    // Acts out a stop in mid-answer: the request is gone, half an answer lies under the temporary
    // name and the ledger knows nothing. As a process it ends at once with status 3, without
    // destructors; inside a test, m_morto makes the later passes do nothing.
    if (cmd == "crash") {
        RemoveSeForOMesmo(pedido, lido);
        GravaSincronizado(Temporario(par.resposta), resposta.substr(0, resposta.size() / 2), O_TRUNC);
        if (m_processo) ::_exit(3);
        m_morto = true;
        return true;
    }
    // Responde clears `gravar` when the answer must not appear now or was already written in part.
    if (gravar) Publica(par.resposta, "IntPos.001", resposta);
    RemoveSeForOMesmo(pedido, lido);
    return true;
}

namespace {

// The approval entry and the search in AprovacaoEmAberto both use this name; if they differed, an
// open approval would not be found and would be made twice.
std::string OperacaoRazao(const std::string& operacao) { return operacao.empty() ? std::string("CONTAS") : operacao; }

}  // namespace

// Builds the answer from the request, the NSU and the net value alone and writes no ledger entry,
// so a first approval and its repetition share it.
std::string CGerenciadorTEFSimulado::Aprovacao(const std::map<int, std::string>& campos, const std::string& operacao,
                                               const std::string& nsu, int64_t liquido, const std::string& texto) {
    const auto campo = [&](int c) { return campos.count(c) ? campos.at(c) : std::string(); };
    const int64_t valor = std::atoll(campo(3).c_str());
    // The discount is what the net value lacks: 10000 asked and 9750 approved put 9750 in 003,
    // 10000 in 707 and 250 in 709. Without a discount the last two are left out.
    const int64_t desconto = valor - liquido;
    std::string r = (operacao.empty() ? std::string() : Linha("000-000", operacao)) + Linha("001-000", campo(1));
    if (campos.count(2)) r += Linha("002-000", campo(2));
    r += Linha("003-000", std::to_string(liquido)) + Linha("009-000", "0") + Linha("010-000", kRede) +
         Linha("012-000", nsu) + Linha("027-000", std::string("SIM") + nsu) +
         Recibo("VIA DO ESTABELECIMENTO", nsu, liquido, 28, 29);
    if (!texto.empty()) r += Linha("030-000", texto);
    if (desconto) r += Linha("707-000", std::to_string(valor)) + Linha("709-000", std::to_string(desconto));
    return r + Recibo("VIA DO CLIENTE", nsu, liquido, 712, 713) + Linha("999-999", "0");
}

// Walks the ledger from the oldest entry, keeping the last approval with the same identification
// and operation and dropping it when its settlement follows. What remains is an approval the till
// has neither confirmed nor undone; an empty result means the request is new.
std::string CGerenciadorTEFSimulado::AprovacaoEmAberto(const std::map<int, std::string>& campos,
                                                       const std::string& operacao) {
    const std::string id = campos.count(1) ? campos.at(1) : std::string();
    std::string nsu, valor;
    for (const auto& l : LeRazao()) {
        const auto n = l.campos.find("nsu");
        if (n == l.campos.end()) continue;
        if (l.tipo == "APROVADA") {
            const auto i = l.campos.find("id");
            const auto o = l.campos.find("op");
            if (i != l.campos.end() && i->second == id && o != l.campos.end() && o->second == OperacaoRazao(operacao)) {
                nsu = n->second;
                valor = l.campos.count("valor") ? l.campos.at("valor") : "0";
            }
        } else if ((l.tipo == "CONFIRMADA" || l.tipo == "DESFEITA") && n->second == nsu) {
            nsu.clear();   // settled: a new request of that identification is a new transaction
        }
    }
    if (nsu.empty()) return {};
    const int64_t liquido = std::atoll(valor.c_str());
    const int64_t pedido = campos.count(3) ? std::atoll(campos.at(3).c_str()) : 0;
    // The ledger keeps the net value but no text, so a discount is recognised by the difference
    // from the value asked, and a text of the control line's own isn't repeated.
    return Aprovacao(campos, operacao, nsu, liquido, pedido != liquido ? "DESCONTO CONCEDIDO" : "");
}

// Returns the answer for one control command and, where it approves, writes the ledger entry. An
// unknown command is treated as an approval.
std::string CGerenciadorTEFSimulado::Responde(const std::map<int, std::string>& campos, const std::string& operacao,
                                              const std::string& cmd, const std::string& linha, const Par& par,
                                              bool& gravar) {
    const auto campo = [&](int c) { return campos.count(c) ? campos.at(c) : std::string(); };
    const std::string id = campo(1);
    const int64_t valor = std::atoll(campo(3).c_str());
    std::string cabecalho = (operacao.empty() ? std::string() : Linha("000-000", operacao)) + Linha("001-000", id);
    if (campos.count(2)) cabecalho += Linha("002-000", campo(2));

    if (cmd == "recusa") {
        // The word "cancelada" anywhere in the line takes precedence over texto=, and the fixed
        // refusal text is used when neither is there.
        const std::string texto = linha.find("cancelada") != std::string::npos ? "A operação foi cancelada"
                                  : Parametro(linha, "texto").empty()          ? "TRANSACAO NEGADA"
                                                                               : Parametro(linha, "texto");
        const std::string status = linha.find(" ff") != std::string::npos ? "FF" : "05";
        // A refusal leaves no ledger entry, so the same request sent again is decided afresh by
        // the next control line.
        return cabecalho + Linha("009-000", status) + Linha("010-000", kRede) + Linha("030-000", texto) +
               Linha("999-999", "0");
    }

    // Approval: recorded before the answer can be seen.
    int aprovadas = 0;
    // The NSU follows from the number of approvals in the ledger: after two, the next is "000003".
    // Numbering thus continues after a restart, as long as the ledger is kept.
    for (const auto& l : LeRazao())
        if (l.tipo == "APROVADA") ++aprovadas;
    char nsu[16];
    std::snprintf(nsu, sizeof nsu, "%06d", aprovadas + 1);
    const int64_t desconto = std::atoll(Parametro(linha, "desconto").c_str());
    const int64_t liquido = valor - desconto;
    std::string texto = Parametro(linha, "texto");
    if (cmd.empty() || cmd == "aprova") {
        // A discount gets a default text here so that the till has a message to show; other
        // commands carry only the text given in their line.
        if (texto.empty() && desconto) texto = "DESCONTO CONCEDIDO";
    }
    const std::string r = Aprovacao(campos, operacao, nsu, liquido, texto);
    if (cmd == "crash") return r;   // never approved: nothing reaches the ledger
    // LeRazao splits this line at blanks and at the first = of each word, so none of these values
    // may contain a blank.
    Anota("APROVADA rede=" + std::string(kRede) + " nsu=" + nsu + " valor=" + std::to_string(liquido) + " id=" + id +
          " op=" + OperacaoRazao(operacao));

    if (cmd == "outroid") {
        // An answer to another request first; the right one once the till has removed it.
        std::string outro = r;
        // The 10 skips "001-000 = " to reach the identification. The replacement is all zeros, or
        // all ones when the request itself used zeros, so it differs in either case.
        outro.replace(outro.find("001-000 = ") + 10, id.size(), id == "0000000000" ? "1111111111" : "0000000000");
        // Varre publishes the right answer after the file with the wrong one has been removed.
        m_adiados[par.resposta] = {r, true, false};
        return outro;
    }
    if (cmd == "meio") {
        // Half the answer under its final name; the rest on a later pass (or never).
        const bool nunca = linha.find("nunca") != std::string::npos;
        gravar = false;
        // Written straight to the final name, without a rename, so that the till can meet an
        // incomplete file. Unless the line says "nunca", Varre later replaces it with the whole
        // answer.
        GravaSincronizado(par.resposta + "IntPos.001", r.substr(0, r.size() / 2), O_TRUNC);
        m_adiados[par.resposta] = {r, false, nunca};
        return r;
    }
    // The approval is in the ledger but no answer appears. A repeated request with the same
    // identification and operation then gets it through AprovacaoEmAberto.
    if (cmd == "ausente") gravar = false;
    return r;
}

// Records a confirmation or an undoing at most once per NSU; a request that doesn't fit the ledger
// is noted as RECUSADA with its reason.
void CGerenciadorTEFSimulado::Liquida(const std::map<int, std::string>& campos, bool confirma) {
    std::string rede = campos.count(10) ? campos.at(10) : std::string();
    std::string nsu = campos.count(12) ? campos.at(12) : std::string();
    if (nsu.empty() && campos.count(1)) {
        // Without the NSU, the transaction the request of that identification made.
        for (const auto& l : LeRazao()) {
            const auto i = l.campos.find("id");
            // The loop runs to the end, so the latest approval of that identification wins when it
            // was used more than once.
            if (l.tipo == "APROVADA" && i != l.campos.end() && i->second == campos.at(1) && l.campos.count("nsu")) {
                nsu = l.campos.at("nsu");
                rede = l.campos.count("rede") ? l.campos.at("rede") : std::string(kRede);
            }
        }
        if (nsu.empty()) return;   // never approved: nothing to settle
    }
    // Collects from the ledger whether this NSU was approved and how it was settled, if at all;
    // the three cases below depend on both.
    std::string estado;
    bool aprovada = false;
    for (const auto& l : LeRazao()) {
        const auto n = l.campos.find("nsu");
        if (n == l.campos.end() || n->second != nsu) continue;
        if (l.tipo == "APROVADA") aprovada = true;
        if (l.tipo == "CONFIRMADA" || l.tipo == "DESFEITA") estado = l.tipo;
    }
    const std::string pedido = confirma ? "CONFIRMADA" : "DESFEITA";
    const std::string chave = " rede=" + rede + " nsu=" + nsu;
    if (!aprovada) {
        // An NSU that came with the request but was never approved is noted, unlike a request
        // without one that matches no approval, which leaves no trace.
        Anota("RECUSADA pedido=" + std::string(confirma ? "CNF" : "NCN") + chave + " motivo=desconhecida");
        return;
    }
    if (estado == pedido) return;   // a repeated settlement changes nothing
    if (!estado.empty()) {
        // The first settlement stands: a CNF after an undoing adds a RECUSADA line with
        // motivo=DESFEITA and changes nothing else.
        Anota("RECUSADA pedido=" + std::string(confirma ? "CNF" : "NCN") + chave + " motivo=" + estado);
        return;
    }
    Anota(pedido + chave);
}

// Reads the file anew at each call, so approvals and settlements have no copy in memory that could
// differ from it. A ledger that doesn't exist yet gives an empty list.
std::vector<CGerenciadorTEFSimulado::Lancamento> CGerenciadorTEFSimulado::LeRazao() {
    std::vector<Lancamento> razao;
    std::ifstream entrada(CaminhoRazao());
    std::string linha;
    while (std::getline(entrada, linha)) {
        std::istringstream partes(linha);
        Lancamento l;
        partes >> l.tipo;
        std::string par;
        while (partes >> par) {
            const size_t igual = par.find('=');
            // "APROVADA nsu=000001 valor=9750" gives the type APROVADA and the fields nsu and
            // valor; a word without = is passed over.
            if (igual != std::string::npos) l.campos[par.substr(0, igual)] = par.substr(igual + 1);
        }
        razao.push_back(l);
    }
    return razao;
}
