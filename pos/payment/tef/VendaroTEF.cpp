#include "pos/payment/tef/VendaroTEF.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <array>
#include <cerrno>
#include <charconv>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <random>

#include "contracts/local/LinhaArqTEF.h"
#include "foundation/errors/ZTMensagem.h"
#include "foundation/registry/Caminhos.h"
#include "foundation/text/Texto.h"
#include "platform/win/Descritor.h"
#include "platform/win/LoteRegistro.h"
#include "platform/win/MessageBox.h"
#include "platform/win/ZtRoot.h"
#include "pos/payment/tef/DonoTEF.h"
#include "pos/payment/tef/Aguarda.h"
#include "printer/core/Lumeta.h"
#include "suite/nuvrel/JQLArquivoTEF.h"
#include "suite/quelmo/BibliotecaQuelmo.h"
#include "suite/wobrel/Wobrel.h"
#include "foundation/errors/PontosMorteCaixa.h"

namespace {

constexpr const char* kTituloRetorno = "Tovra ECF - Retorno TEF";
constexpr const char* kFalhaRequisicao = "Falha ao efetuar a requisição de TEF.";
constexpr const char* kFalhaRetorno = "Falha ao manipular o retorno do gerenciador padrão.";
constexpr const char* kPerguntaEspera = "O Gerenciador Padrão não respondeu. Continuar aguardando?";
// Profile value (section "Cupom", masked): the identification of a request
// whose answer the operator gave up waiting for.
constexpr const char* kValorAbandonada = "TEF-Abandonada";
constexpr const char* kCancelada = "A operação foi cancelada";
constexpr UINT kEstiloAviso = MB_OK | MB_ICONWARNING | MB_SYSTEMMODAL;
constexpr WORD kPasso = 300;
constexpr int kLeiturasIlegiveis = 10;
constexpr int32_t kAvisoPadraoSegundos = 60;

std::string Apara(const std::string& texto) {
    const auto branco = [](unsigned char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; };
    size_t ini = 0, fim = texto.size();
    while (ini < fim && branco(static_cast<unsigned char>(texto[ini]))) ++ini;
    while (fim > ini && branco(static_cast<unsigned char>(texto[fim - 1]))) --fim;
    return texto.substr(ini, fim - ini);
}

bool Existe(const std::string& caminho) {
    struct stat st {};
    return ::stat(caminho.c_str(), &st) == 0;
}

void Apaga(const std::string& caminho) { std::remove(caminho.c_str()); }

bool LeArquivo(const std::string& caminho, std::string& conteudo) {
    std::ifstream entrada(caminho, std::ios::binary);
    if (!entrada) return false;
    conteudo.assign(std::istreambuf_iterator<char>(entrada), std::istreambuf_iterator<char>());
    return !entrada.bad();
}

bool CopiaAtomico(const std::string& origem, const std::string& destino) {
    std::string conteudo;
    return LeArquivo(origem, conteudo) && GravaArquivoAtomico(destino, conteudo);
}

void Rastro(const char* texto) { CBibliotecaQuelmo::Processo().Rastro(texto); }

std::string Modulo(const char* nome) { return RecuperaTEFRegistry(nome, 0); }

int32_t Numero(const std::string& texto) {
    const std::string t = Apara(texto);
    int32_t n = 0;
    std::from_chars(t.data(), t.data() + t.size(), n);
    return n;
}

// An amount of the answer as shown: leading zeros removed and, with no ",",
// a "," put before the last two digits (1050 -> 10,50; 5 -> ,05).
std::string ValorExibido(std::string texto) {
    texto = Apara(texto);
    const size_t zeros = texto.find_first_not_of('0');
    texto = zeros == std::string::npos ? std::string() : texto.substr(zeros);
    if (texto.find(',') != std::string::npos) return texto;
    while (texto.size() < 2) texto.insert(texto.begin(), '0');
    texto.insert(texto.size() - 2, ",");
    return texto;
}

// "2,50" -> 25000 (four implied decimals).
int64_t ValorDeTexto(const std::string& texto) {
    int64_t inteiro = 0, fracao = 0;
    int casas = 0;
    bool naFracao = false;
    for (char c : texto) {
        if (c == ',') naFracao = true;
        else if (c >= '0' && c <= '9') {
            if (!naFracao) inteiro = inteiro * 10 + (c - '0');
            else if (casas < 4) fracao = fracao * 10 + (c - '0'), ++casas;
        }
    }
    while (casas++ < 4) fracao *= 10;
    return inteiro * 10000 + fracao;
}

// Centavos as money: 123456 -> "1.234,56".
std::string MoedaDeCentavos(int64_t centavos) {
    const bool negativo = centavos < 0;
    if (negativo) centavos = -centavos;
    std::string inteiro = std::to_string(centavos / 100);
    for (int i = static_cast<int>(inteiro.size()) - 3; i > 0; i -= 3) inteiro.insert(static_cast<size_t>(i), ".");
    const int64_t cent = centavos % 100;
    return (negativo ? "-" : "") + inteiro + "," + (cent < 10 ? "0" : "") + std::to_string(cent);
}

// The message shown when the answer cannot be read or kept.
std::string Mensagem261() { return CarregaMensagem(261, "JQ"); }

std::string TextoCampo(const CJQLArquivoTEF& leitor, WORD campo, bool& possui) {
    T_Lista<CLinhaArqTEF> linhas;
    possui = leitor.PossuiCampo(campo, linhas) && linhas.GetQuantidade() > 0;
    return possui ? linhas.GetItem(0).GetTexto() : std::string();
}

std::vector<std::string> Linhas(const std::string& conteudo) {
    std::vector<std::string> linhas;
    size_t ini = 0;
    while (ini < conteudo.size()) {
        size_t fim = conteudo.find('\n', ini);
        if (fim == std::string::npos) fim = conteudo.size();
        std::string linha = conteudo.substr(ini, fim - ini);
        if (!linha.empty() && linha.back() == '\r') linha.pop_back();
        linhas.push_back(linha);
        ini = fim + 1;
    }
    return linhas;
}

int CodigoLinha(const std::string& linha) {
    if (linha.size() < 3) return 0;
    for (int i = 0; i < 3; ++i)
        if (linha[static_cast<size_t>(i)] < '0' || linha[static_cast<size_t>(i)] > '9') return 0;
    return (linha[0] - '0') * 100 + (linha[1] - '0') * 10 + (linha[2] - '0');
}

std::string LeHKLM(const char* nome) {
    std::string valor;
    GetInfRegHKey(HKEY_LOCAL_MACHINE, kChaveTEF, nome, &valor);
    return valor;
}

}  // namespace

CVendaroTEF::CVendaroTEF(IDonoTEF* dono, char modulo)
    : m_pDono(dono), m_hDono(dono ? dono->GetJanela() : nullptr) {
    std::array<std::string, 8> p;
    m_bTodasPastas = GetDirTEFRegistry(kSubchaveDiretoriosTEF, &p[0], &p[1], &p[2], &p[3], &p[4], &p[5], &p[6], &p[7]);
    // Sign-extended and compared unsigned: 128 to 255 fall into the last row.
    const unsigned rede = static_cast<unsigned>(static_cast<int>(static_cast<signed char>(modulo)));
    std::string req, res, gravado;
    if (rede <= 1) {
        const bool payGo = OnVerificaProcessoRodando("PGCliW32") > 0;
        req = payGo ? p[2] : p[0];
        res = payGo ? p[3] : p[1];
        gravado = "1";
    } else if (rede == 2) {
        req = p[4], res = p[5], gravado = "2";
    } else if (rede == 3) {
        req = p[6], res = p[7], gravado = "3";
    } else {
        req = "c:\\hipertef\\req", res = "c:\\hipertef\\resp", gravado = "3";
    }
    // The module this client uses replaces the one recorded, in one write
    // (none when it stands already): a kill leaves the old module or the new.
    SalvaTEFRegistry("ModuloTEF", gravado);
    const std::string raiz = ZtPath("c/");
    m_sPastaRequisicao = req.empty() ? raiz : PastaTEFLocal(req);
    m_sPastaResposta = res.empty() ? raiz : PastaTEFLocal(res);
    m_sArqEmOperTEF = raiz + "EMOPERTEF.TXT";
    m_sArqRequisicao = m_sPastaRequisicao + "IntPos.001";
    m_sArqBackup = raiz + "IntPos.BKP";
    m_sArqTemporario = raiz + "TEFTEMP.TXT";
    m_sArqResposta = m_sPastaResposta + "IntPos.001";
    Apaga(m_sArqEmOperTEF);
    Apaga(m_sArqTemporario);
    if (!HaPendente()) Apaga(m_sArqBackup);
    m_sUltimaMensagemCancelamento.clear();
}

CVendaroTEF::~CVendaroTEF() {
    Apaga(m_sArqEmOperTEF);
    Apaga(m_sArqTemporario);
    // Only an answer this client read or settled: one left by an earlier run
    // stays for the recovery, which must undo it.
    if (m_bRespostaTratada) Apaga(m_sArqResposta);
    if (!HaPendente()) Apaga(m_sArqBackup);
}

bool CVendaroTEF::HaPendente() const {
    return Numero(Modulo("QtdTEF")) != 0 || Existe(m_sArqResposta) || TransacaoNaoTomada() ||
           !RecuperaTEFRegistry(kValorAbandonada, 0).empty();
}

// A request whose answer the operator gave up waiting for: the manager may
// have approved it (or will, once it takes it), and no answer of it will be
// read. Its identification is kept until an NCN naming it was taken.
void CVendaroTEF::AbandonaPedido(const std::string& identificacao) {
    SalvaTEFRegistry(kValorAbandonada, identificacao);
}

// The abandoned request undone by its identification, once the manager took
// it (its approval, if any, is in the manager's books by then). False while
// the manager does not take the NCN: the record stays.
bool CVendaroTEF::DesfazAbandonado() {
    const std::string id = RecuperaTEFRegistry(kValorAbandonada, 0);
    if (id.empty()) return true;
    if (!AguardaRequisicaoTomada()) return false;
    const std::string ncn = MontaCabecalho(7) + MontaCampo(8, id) + MontaFim() + FimDeLinha();
    if (!GravaArquivoAtomico(m_sArqRequisicao, ncn)) return false;
    PontoMorteTEF(morte::TEFAbandonadoNCN);
    if (!AguardaRequisicaoTomada()) return false;
    SalvaTEFRegistry(kValorAbandonada, "");
    return true;
}

// A transaction request still waiting in the manager's folder: a till stopped
// right after placing it left it there, and the manager approves it as soon as
// it takes it. Its answer must be awaited and undone, never taken for the
// answer of another request and deleted.
bool CVendaroTEF::TransacaoNaoTomada() const {
    std::string conteudo;
    if (!LeArquivo(m_sArqRequisicao, conteudo)) return false;
    for (const char* operacao : {"ATV", "CNF", "NCN"})
        if (conteudo.rfind(std::string("000-000 = ") + operacao, 0) == 0) return false;
    return true;
}

std::string CVendaroTEF::MontaCabecalho(WORD operacao) {
    static const std::array<const char*, 8> nomes = {"", "ATV", "ADM", "CHQ", "CRT", "", "CNF", "NCN"};
    if (operacao >= nomes.size() || !*nomes[operacao]) return {};
    return std::string("000-000 = ") + nomes[operacao] + FimDeLinha();
}

std::string CVendaroTEF::MontaCampo(WORD campo, const std::string& valor) {
    std::string linha;
    switch (campo) {
    case 8: {
        std::string v = valor;
        while (v.size() < 10) v.insert(v.begin(), '0');
        linha = "001-000 = " + v;
        break;
    }
    case 9: linha = "002-000 = " + valor; break;
    case 10: linha = "004-000 = 0"; break;
    case 11: linha = "003-000 = " + valor; break;
    case 13: linha = "701-000 = " + valor; break;
    case 14: linha = "716-000 = " + valor; break;
    case 15: linha = "706-000 = 2"; break;
    case 18: case 19: case 20: case 21: case 22: case 23: {
        static const char* const codigos[] = {"033", "034", "035", "036", "037", "038"};
        linha = std::string(codigos[campo - 18]) + "-000 = " + valor;
        break;
    }
    default: return {};
    }
    return linha + FimDeLinha();
}

std::string CVendaroTEF::MontaFim() { return "999-999 = 0"; }
std::string CVendaroTEF::FimDeLinha() { return "\r\n"; }

// Ten digits from the system's entropy: an identification reseeded from a
// millisecond tick repeats within a tick, and a left-over answer could then
// match a new request.
std::string CVendaroTEF::GeraNumeroAleatorio() {
    static std::random_device fonte;
    std::uniform_int_distribution<int> digito(0, 9);
    std::string id;
    for (int i = 0; i < 10; ++i) id += static_cast<char>('0' + digito(fonte));
    return id;
}

void CVendaroTEF::Aguarda(WORD milissegundos) { ::Aguarda(milissegundos); }

void CVendaroTEF::FechaProgresso() {
    if (m_pDono) m_pDono->FimProgresso();
}

void CVendaroTEF::MensagemRetorno(const std::string& texto) {
    FechaProgresso();
    MessageBoxA(m_hDono, texto.c_str(), kTituloRetorno, kEstiloAviso);
}

// One step of a wait on the manager; every minute (the setting) the operator
// is asked whether to go on waiting. False: the operator gave up.
bool CVendaroTEF::EsperaGerenciador(WORD milissegundos, int32_t& acumulado) {
    Aguarda(milissegundos);
    acumulado += milissegundos;
    int32_t segundos = Numero(LeHKLM(kValorAvisoGerenciador));
    if (segundos <= 0) segundos = kAvisoPadraoSegundos;
    if (acumulado < segundos * 1000) return true;
    acumulado = 0;
    FechaProgresso();
    return ZTConfirmacao(kPerguntaEspera, "Tovra ECF") == IDYES;
}

bool CVendaroTEF::AguardaRequisicaoTomada() {
    int32_t acumulado = 0;
    while (Existe(m_sArqRequisicao))
        if (!EsperaGerenciador(kPasso, acumulado)) return false;
    return true;
}

bool CVendaroTEF::GerenciadorAtivo(char modulo) {
    if (!AguardaRequisicaoTomada()) return false;
    if (m_bTodasPastas) return OnVerificaGP_TEF_Ativo(modulo);
    // The printer layer answers false without all eight folder values; a till
    // set up for one network checks its own folders the same way.
    const std::string status = m_sPastaResposta + "IntPos.sts";
    Apaga(status);
    const std::string atv = MontaCabecalho(1) + MontaCampo(8, GeraNumeroAleatorio()) + MontaFim() + FimDeLinha();
    if (!GravaArquivoAtomico(m_sArqRequisicao, atv)) return false;
    bool existe = Existe(status);
    for (int i = 0; i < 7 && !existe; ++i) {
        Aguarda(1000);
        existe = Existe(status);
    }
    Apaga(m_sArqRequisicao);
    Apaga(status);
    return existe;
}

bool CVendaroTEF::GravaRequisicao(const std::string& requisicao) {
    // No new exchange while an abandoned approval may stand.
    if (!DesfazAbandonado()) return false;
    Rastro("Começa processo de criação do arquivo de requisição...\n");
    if (!GravaArquivoAtomico(m_sArqTemporario, requisicao)) {
        MensagemRetorno(kFalhaRequisicao);
        return false;
    }
    PontoMorteTEF(morte::TEFRequisicaoTemporaria);
    Rastro("Arquivo de requisição criado.\n");
    Rastro("Aguardando o processamento do arquivo de requisição...\n");
    if (!AguardaRequisicaoTomada()) return false;
    Rastro("Arquivo processado.\n");
    if (!CopiaAtomico(m_sArqTemporario, m_sArqRequisicao)) {
        MensagemRetorno(kFalhaRequisicao);
        return false;
    }
    PontoMorteTEF(morte::TEFRequisicaoCopiada);
    Apaga(m_sArqTemporario);
    return true;
}

bool CVendaroTEF::LeResposta(const std::string& identificacao, bool& comprovante) {
    m_vDescontoImediato = 0;
    comprovante = false;
    const std::string id = Apara(identificacao);
    int32_t acumulado = 0;
    int ilegiveis = 0;
    std::string ultimaIlegivel;

    for (;;) {
        // Present unless the attempt fails for want of the file.
        CDescritor fd(::open(m_sArqResposta.c_str(), O_RDWR | O_CLOEXEC));
        if (!fd.Aberto() && errno == ENOENT) {
            if (!EsperaGerenciador(kPasso, acumulado)) {
                AbandonaPedido(id);
                m_bPedidoAbandonado = true;
                return false;
            }
            continue;
        }
        fd.Fecha();
        PontoMorteTEF(morte::TEFResposta);
        if (!CopiaAtomico(m_sArqResposta, m_sArqBackup)) {
            MensagemRetorno(Mensagem261());
            return false;
        }
        PontoMorteTEF(morte::TEFRespostaGuardada);
        CJQLArquivoTEF leitor(m_sArqBackup);
        if (!leitor.LerArquivo()) {
            // A file the manager is still writing changes between reads; one
            // that stays unreadable is given up after a bound, and kept.
            std::string conteudo;
            LeArquivo(m_sArqBackup, conteudo);
            ilegiveis = conteudo == ultimaIlegivel ? ilegiveis + 1 : 1;
            ultimaIlegivel = conteudo;
            if (ilegiveis >= kLeiturasIlegiveis) {
                MensagemRetorno(Mensagem261());
                return false;
            }
            if (!EsperaGerenciador(kPasso, acumulado)) return false;
            continue;
        }
        bool possui = false;
        const std::string idResposta = Apara(TextoCampo(leitor, 1, possui));
        if (!possui || !IguaisSemCaixa(idResposta, id)) {
            Apaga(m_sArqResposta);
            Apaga(m_sArqBackup);
            continue;
        }
        m_bRespostaTratada = true;

        return TrataResposta(leitor, comprovante);
    }
}

// The answer to this client's request, taken: the operator's text shown, the
// receipt and the answer kept for the confirmation. False: it could not be kept.
bool CVendaroTEF::TrataResposta(const CJQLArquivoTEF& leitor, bool& comprovante) {
    if (!GravaArquivoAtomico(m_sArqEmOperTEF, "")) {
        MensagemRetorno(Mensagem261());
        return false;
    }
    std::string conteudo;
    if (!LeArquivo(m_sArqBackup, conteudo)) {
        MensagemRetorno(Mensagem261());
        return false;
    }
    std::string respostaInteira;
    for (const auto& linha : Linhas(conteudo)) respostaInteira += linha + "\r\n";

    std::string textoOperador;
    bool tem030 = false, tem709 = false, tem707 = false, tem003 = false;
    const std::string t030 = TextoCampo(leitor, 30, tem030);
    const std::string t709 = TextoCampo(leitor, 709, tem709);
    const std::string t707 = TextoCampo(leitor, 707, tem707);
    const std::string t003 = TextoCampo(leitor, 3, tem003);
    if (tem030) {
        textoOperador = t030 + "\r\n";
        if (tem709) {
            textoOperador += "DESCONTO IMEDIATO:\r\n" + ValorExibido(t709) + "\r\n";
            if (tem707) textoOperador += "VALOR ORIGINAL:\r\n" + ValorExibido(t707) + "\r\n";
            if (tem003) textoOperador += "VALOR COM DESCONTO:\r\n" + ValorExibido(t003) + "\r\n";
        }
    }
    if (tem709) m_vDescontoImediato = ValorDeTexto(ValorExibido(t709));

    std::string primeira, segunda, textoComprovante;
    if (leitor.GetTextoViasImpressao(primeira, segunda)) {
        comprovante = true;
        textoComprovante = primeira + "\r\n\r\n\r\n\r\n\r\n" + segunda;
    }
    if (!textoOperador.empty()) {
        if (comprovante && m_pDono)
            m_pDono->ExibeTextoOperadorTEF(textoOperador, 7000);
        else if (!comprovante)
            MensagemRetorno(textoOperador);
    }
    if (comprovante) {
        if (!GravaArquivoAtomico(m_sArqEmOperTEF, textoComprovante)) {
            MensagemRetorno(kFalhaRetorno);
            return false;
        }
        PontoMorteTEF(morte::TEFComprovanteGuardado);
        // The count, the receipt and the answer in one commit of the
        // settings store: a kill leaves all three or none (the answer's
        // file then stands for the transaction, to be undone).
        CLoteRegistro lote;
        SalvaTEFRegistry("QtdTEF", "1");
        PontoMorteTEF(morte::TEFQuantidadeGuardada);
        SalvaTEFRegistry("TEF-Impressao-1", textoComprovante);
        SalvaTEFRegistry("TEF-Resposta-1", respostaInteira);
        lote.Conclui();
        PontoMorteTEF(morte::TEFRespostaRegistrada);
    }
    return true;
}

bool CVendaroTEF::VerificaGerenciadorAtivo(bool exibeMensagem) {
    const std::string status = m_sPastaResposta + "IntPos.sts";
    Apaga(status);
    const char m = static_cast<char>(Numero(Modulo("ModuloTEF")));
    std::string id;
    const bool enviada = EnviaRequisicaoSimples(1, m, id);
    if (!enviada && exibeMensagem) {
        FechaProgresso();
        ZTMensagem(kMsgGerenciadorTEFInativo);
    }
    Aguarda(3000);
    const bool respondeu = Existe(status);
    Apaga(status);
    return enviada && respondeu;
}

bool CVendaroTEF::EnviaRequisicaoSimples(WORD operacao, char modulo, std::string& identificacao) {
    if (!GerenciadorAtivo(modulo)) {
        MensagemRetorno("Gerenciador Padrão não está ativo.");
        return false;
    }
    identificacao = GeraNumeroAleatorio();
    std::string requisicao = MontaCabecalho(operacao) + MontaCampo(8, identificacao);
    if (operacao == 2)
        requisicao += MontaCampo(13, "Tovra ECF v5.2") + MontaCampo(15, "") + MontaCampo(14, LeHKLM(kValorEmpresaTEF));
    requisicao += MontaFim();
    if (!GravaRequisicao(requisicao)) {
        MensagemRetorno(kFalhaRequisicao);
        return false;
    }
    return true;
}

bool CVendaroTEF::EnviaRequisicaoCartao(const std::string& valor, const std::string& documento, bool& comprovante) {
    const std::string id = GeraNumeroAleatorio();
    const std::string requisicao = MontaCabecalho(4) + MontaCampo(8, id) + MontaCampo(9, documento) +
                                   MontaCampo(11, valor) + MontaCampo(10, "") + MontaCampo(13, "Tovra ECF v5.2") +
                                   MontaCampo(15, "") + MontaCampo(14, LeHKLM(kValorEmpresaTEF)) + MontaFim();
    comprovante = false;
    if (!GravaRequisicao(requisicao)) return false;
    LeResposta(id, comprovante);
    return comprovante;
}

bool CVendaroTEF::EnviaRequisicaoCheque(const REG_DPL_CX_CP_CHQ& cheque, const std::string& documento,
                                        bool& comprovante) {
    const auto campo = [](const char* p, size_t n) { return Apara(std::string(p, strnlen(p, n))); };
    const std::string id = GeraNumeroAleatorio();
    std::string valor;
    for (char c : MoedaDeCentavos(cheque.vValorCheque / 100))
        if (c != '.' && c != ',') valor += c;
    const std::string agencia = campo(cheque.cAgencia, sizeof cheque.cAgencia);
    const std::string conta = campo(cheque.cConta, sizeof cheque.cConta);
    const std::string requisicao =
        MontaCabecalho(3) + MontaCampo(8, id) + MontaCampo(9, documento) + MontaCampo(11, valor) + MontaCampo(10, "") +
        MontaCampo(18, campo(cheque.cCodBanco, sizeof cheque.cCodBanco)) + MontaCampo(19, agencia.substr(0, 5)) +
        MontaCampo(20, agencia.empty() ? std::string() : agencia.substr(agencia.size() - 1)) +
        MontaCampo(21, conta.substr(0, 7)) + MontaCampo(22, conta.size() > 3 ? conta.substr(conta.size() - 3) : conta) +
        MontaCampo(23, campo(cheque.cNrCheque, sizeof cheque.cNrCheque)) + MontaCampo(13, "Tovra ECF v5.2") +
        MontaCampo(15, "") + MontaCampo(14, LeHKLM(kValorEmpresaTEF)) + MontaFim();
    comprovante = false;
    if (!GravaRequisicao(requisicao)) return false;
    LeResposta(id, comprovante);
    return comprovante;
}

bool CVendaroTEF::EnviaRequisicaoContas(const std::string& valor, const std::string& documento, bool& comprovante) {
    std::string id = documento;
    while (id.size() < 10) id.insert(id.begin(), '0');
    const std::string requisicao = MontaCampo(8, documento) + MontaCampo(9, documento) + MontaCampo(11, valor) +
                                   MontaCampo(10, "") + MontaCampo(13, "Tovra ECF v5.2") + MontaCampo(15, "") +
                                   MontaCampo(14, LeHKLM(kValorEmpresaTEF)) + MontaFim();
    comprovante = false;
    if (!GravaRequisicao(requisicao)) return false;
    LeResposta(id, comprovante);
    return comprovante;
}

// The manager check repeated until it answers, asking the operator every
// minute whether to go on; false when the operator gave up.
bool CVendaroTEF::VerificaGerenciadorAteResponder() {
    int32_t acumulado = 0;
    while (!VerificaGerenciadorAtivo(true)) {
        acumulado += 3000;
        if (!EsperaGerenciador(0, acumulado)) return false;
    }
    return true;
}

EResultadoConfirmacao CVendaroTEF::ConfirmaTransacao(bool confirma, bool forca, bool restaura) {
    const EResultadoConfirmacao r = Confirma(confirma, forca, restaura);
    if (r != EResultadoConfirmacao::Falhou) m_bRespostaTratada = true;
    return r;
}

EResultadoConfirmacao CVendaroTEF::Confirma(bool confirma, bool forca, bool restaura) {
    // The operator already gave up waiting for this client's answer: the
    // undo is not waited for again (nor asked about again). The request stays
    // recorded as given up and is undone by its identification at the
    // sale's end, the next exchange or the recovery.
    if (!confirma && !restaura && m_bPedidoAbandonado && !Existe(m_sArqResposta))
        return EResultadoConfirmacao::Falhou;
    if (restaura && !Existe(m_sArqResposta) && !CopiaAtomico(m_sArqBackup, m_sArqResposta)) {
        MensagemRetorno(kFalhaRetorno);
        return EResultadoConfirmacao::Falhou;
    }
    int32_t acumulado = 0;
    while (!Existe(m_sArqResposta))
        if (!EsperaGerenciador(kPasso, acumulado)) return EResultadoConfirmacao::Falhou;
    std::string conteudo;
    if (!LeArquivo(m_sArqResposta, conteudo)) {
        MensagemRetorno(kFalhaRetorno);
        return EResultadoConfirmacao::Falhou;
    }
    const std::vector<std::string> linhas = Linhas(conteudo);
    for (const auto& linha : linhas)
        if (linha.size() > 1 && linha.find(kCancelada, 1) != std::string::npos) {
            Apaga(m_sArqResposta);
            return EResultadoConfirmacao::Desnecessaria;
        }

    std::string arquivo = MontaCabecalho(confirma ? 6 : 7);
    std::string rede, nsu, valor;
    bool temValor = false, temNSU = false;
    for (const auto& linha : linhas) {
        const std::string texto = linha.size() > 10 ? linha.substr(10) : std::string();
        switch (CodigoLinha(linha)) {
        case 1: arquivo += "001-000 = " + GeraNumeroAleatorio() + FimDeLinha(); break;
        case 3: {
            const std::string digitos = SomenteDigitosStr(texto);
            int64_t centavos = 0;
            std::from_chars(digitos.data(), digitos.data() + digitos.size(), centavos);
            valor = MoedaDeCentavos(centavos);
            temValor = true;
            break;
        }
        case 9:
            if (IguaisSemCaixa(Apara(linha), "009-000 = FF")) {
                Apaga(m_sArqResposta);
                return EResultadoConfirmacao::Desnecessaria;
            }
            break;
        case 10:
            rede = texto;
            if (!temNSU) nsu = texto;
            arquivo += linha + FimDeLinha();
            break;
        case 12:
            nsu = texto, temNSU = true;
            arquivo += linha + FimDeLinha();
            break;
        case 27: case 999: arquivo += linha + FimDeLinha(); break;
        default: break;
        }
    }

    if (confirma) {
        // Decided: from here a recovery confirms again instead of undoing.
        SalvaTEFRegistry("TEF-Confirmando", "1");
        PontoMorteTEF(morte::TEFConfirmando);
        if (!VerificaGerenciadorAteResponder()) return EResultadoConfirmacao::Falhou;
        if (!GravaRequisicao(arquivo)) return EResultadoConfirmacao::Falhou;
        PontoMorteTEF(morte::TEFConfirmacaoColocada);
        return AguardaRequisicaoTomada() ? EResultadoConfirmacao::Enviada : EResultadoConfirmacao::Falhou;
    }

    std::string mensagem = "Cancelada a transação\n\nRede: \t" + Apara(rede);
    if (nsu != rede) mensagem += "\nNSU: \t" + Apara(nsu);
    if (temValor) mensagem += "\nValor: \t" + valor;
    EResultadoConfirmacao resultado = EResultadoConfirmacao::Desnecessaria;
    if (temValor || forca) {
        // The answer stays until the manager has taken the undo: a till
        // stopped before that finds it again and undoes it again (a repeated
        // undo changes nothing), even when no count was written for it.
        PontoMorteTEF(morte::TEFDesfazendo);
        if (!VerificaGerenciadorAteResponder() || !GravaRequisicao(arquivo) || !AguardaRequisicaoTomada())
            return EResultadoConfirmacao::Falhou;
        Apaga(m_sArqResposta);
        resultado = EResultadoConfirmacao::Enviada;
    }
    if ((nsu != rede || forca) && !IguaisSemCaixa(mensagem, m_sUltimaMensagemCancelamento)) {
        m_sUltimaMensagemCancelamento = mensagem;
        TravarTeclado(false);
        MensagemRetorno(mensagem);
    }
    if (restaura) ZeraPendente();
    return resultado;
}

void CVendaroTEF::ZeraPendente() {
    SalvaTEFRegistry("QtdTEF", "0");
    SalvaTEFRegistry("TEF-Confirmando", "0");
}

bool CVendaroTEF::RecuperaPendentes(bool restaura) {
    FechaComprovanteNaoFiscalVinculado();
    FechaRelatorioGerencial();
    const bool naoTomada = TransacaoNaoTomada();
    if (!AguardaRequisicaoTomada()) return false;
    if (!DesfazAbandonado()) return false;
    if (naoTomada) {
        // The answer to the request left behind, to be undone below.
        int32_t acumulado = 0;
        while (!Existe(m_sArqResposta))
            if (!EsperaGerenciador(kPasso, acumulado)) return false;
    }
    if (!HaPendente()) return true;
    int32_t n = Numero(Modulo("QtdTEF"));
    if (n <= 0) n = 1;
    const bool confirmando = Modulo("TEF-Confirmando") == "1";
    const EResultadoConfirmacao r = confirmando ? ConfirmaTransacao(true, false, restaura)
                                                : ConfirmaTransacao(false, true, restaura);
    if (r == EResultadoConfirmacao::Falhou) return false;
    // A confirmed answer is finished: it must not be taken for one to undo.
    Apaga(m_sArqResposta);
    PontoMorteTEF(morte::TEFAntesLimparRecuperacao);
    SalvaTEFRegistry("TEF-Resposta-" + std::to_string(n), "");
    SalvaTEFRegistry("TEF-Impressao-" + std::to_string(n), "");
    SalvaTEFRegistry("ModuloTEF", "0");
    ZeraPendente();
    return true;
}

bool CVendaroTEF::ExecutaAdministrativo() {
    const char m = static_cast<char>(Numero(Modulo("ModuloTEF")));
    if (!VerificaGerenciadorAtivo(true)) return false;
    std::string id;
    if (!EnviaRequisicaoSimples(2, m, id)) return false;
    bool comprovante = false;
    if (!LeResposta(id, comprovante)) return false;
    if (comprovante) {
        FechaComprovanteNaoFiscalVinculado();
        FechaRelatorioGerencial();
        std::string arquivo = m_sArqEmOperTEF.substr(0, 259);
        char forma[] = "Cartão TEF";
        char valor[] = "0,00";
        EResultadoConfirmacao r;
        bool impresso = false;
        const auto imprime = [&] { impresso = ImprimeTEF(m_hDono, m, arquivo.data(), forma, true, valor); };
        if (m_naInterface)
            m_naInterface(imprime);
        else
            imprime();
        if (impresso) {
            VerificaGerenciadorAtivo(true);
            r = ConfirmaTransacao(true, false, true);
            PontoMorteTEF(morte::TEFAdministrativaConfirmada);
            // A confirmed answer is finished: it goes before the state that
            // names it, or a start would take it for one to undo.
            if (r != EResultadoConfirmacao::Falhou) Apaga(m_sArqResposta);
            SalvaTEFRegistry("TEF-Impressao-1", "");
            SalvaTEFRegistry("TEF-Resposta-1", "");
            SalvaTEFRegistry("ModuloTEF", "0");
            if (m_pDono) m_pDono->RegistraLogCOO(7);
        } else {
            r = ConfirmaTransacao(false, true, true);
        }
        // Nothing could be sent: the pending state stays for the recovery.
        if (r == EResultadoConfirmacao::Falhou) return true;
    }
    SalvaTEFRegistry("ModuloTEF", "0");
    ZeraPendente();
    PontoMorteTEF(morte::TEFAdministrativaLimpa);
    return true;
}

bool ReescreveArquivoTEF(const std::string& caminho, const std::string& conteudo) {
    std::error_code erro;
    if (!std::filesystem::exists(std::filesystem::symlink_status(caminho, erro))) return false;
    return GravaArquivoAtomico(caminho, conteudo);
}
