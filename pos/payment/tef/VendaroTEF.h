#pragma once
// The till's client of the TEF payment manager: one object per transaction or
// check. It writes request files into the manager's request folder, waits for
// the answer in the answer folder, keeps the pending transaction in the
// profile section "Cupom" and confirms, undoes or recovers it.
//
// The drive root of the exchange ("\EMOPERTEF.TXT", "\TEFTEMP.TXT",
// "\IntPos.BKP", and "IntPos.001" of a folder left empty) is $ZT_ROOT/c/.
#include <cstdint>
#include <functional>
#include <string>

#include "contracts/local/RegistrosDPL.h"
#include "platform/win/WinTypes.h"

class CJQLArquivoTEF;
class IDonoTEF;

// What a confirmation or non-confirmation came to.
enum class EResultadoConfirmacao {
    Enviada,        // the CNF or NCN file was placed and the manager took it
    Desnecessaria,  // nothing had to be sent (cancelled, status FF, nothing to undo)
    Falhou,         // nothing could be sent: the state is kept for the recovery
};

// HKLM value names under the TEF key.
inline constexpr const char* kValorEmpresaTEF = "Empresa";            // field 716-000
inline constexpr const char* kValorAvisoGerenciador = "AvisoGerenciador";  // seconds between questions (60)

class CVendaroTEF {
public:
    CVendaroTEF(IDonoTEF* dono, char modulo);
    ~CVendaroTEF();
    CVendaroTEF(const CVendaroTEF&) = delete;
    CVendaroTEF& operator=(const CVendaroTEF&) = delete;

    static std::string MontaCabecalho(WORD operacao);
    static std::string MontaCampo(WORD campo, const std::string& valor);
    static std::string MontaFim();
    static std::string FimDeLinha();
    // Ten random digits (std::random_device), as the text of every new identification.
    static std::string GeraNumeroAleatorio();

    bool GravaRequisicao(const std::string& requisicao);
    bool LeResposta(const std::string& identificacao, bool& comprovante);
    static void Aguarda(WORD milissegundos);

    bool VerificaGerenciadorAtivo(bool exibeMensagem);
    bool EnviaRequisicaoSimples(WORD operacao, char modulo, std::string& identificacao);
    bool EnviaRequisicaoCartao(const std::string& valor, const std::string& documento, bool& comprovante);
    bool EnviaRequisicaoCheque(const REG_DPL_CX_CP_CHQ& cheque, const std::string& documento, bool& comprovante);
    bool EnviaRequisicaoContas(const std::string& valor, const std::string& documento, bool& comprovante);
    EResultadoConfirmacao ConfirmaTransacao(bool confirma, bool forca, bool restaura);
    bool RecuperaPendentes(bool restaura);
    bool ExecutaAdministrativo();

    // A client run on a worker thread prints through this, which runs the
    // printing on the user-interface thread and waits for it.
    using FuncaoNaInterface = std::function<void(const std::function<void()>&)>;
    void DefineFilaInterface(FuncaoNaInterface naInterface) { m_naInterface = std::move(naInterface); }

    // The printer layer's activity check, once the manager has taken any
    // request still in its folder (the check deletes a request left there).
    bool GerenciadorAtivo(char modulo);
    // A transaction is pending: "QtdTEF" is not 0, an answer lies in this
    // client's answer folder, or a transaction request still waits in its
    // request folder (TransacaoNaoTomada).
    bool HaPendente() const;
    // A request given up while waiting for its answer, and its undoing by
    // identification at the next exchange or recovery.
    void AbandonaPedido(const std::string& identificacao);
    bool DesfazAbandonado();
    bool TransacaoNaoTomada() const;
    // Waits, bounded as every wait on the manager, until the request folder is empty.
    bool AguardaRequisicaoTomada();

    int64_t GetDescontoImediato() const { return m_vDescontoImediato; }
    const std::string& GetArqEmOperTEF() const { return m_sArqEmOperTEF; }
    const std::string& GetArqRequisicao() const { return m_sArqRequisicao; }
    const std::string& GetArqBackup() const { return m_sArqBackup; }
    const std::string& GetArqTemporario() const { return m_sArqTemporario; }
    const std::string& GetArqResposta() const { return m_sArqResposta; }

private:
    EResultadoConfirmacao Confirma(bool confirma, bool forca, bool restaura);
    bool EsperaGerenciador(WORD milissegundos, int32_t& acumulado);
    bool TrataResposta(const CJQLArquivoTEF& leitor, bool& comprovante);
    bool VerificaGerenciadorAteResponder();
    void MensagemRetorno(const std::string& texto);
    // The owner's progress window closed before a box the operator answers.
    void FechaProgresso();
    void ZeraPendente();

    IDonoTEF* m_pDono = nullptr;
    HWND m_hDono = nullptr;
    std::string m_sPastaRequisicao;
    std::string m_sPastaResposta;
    int64_t m_vDescontoImediato = 0;   // four implied decimals
    std::string m_sArqEmOperTEF;
    std::string m_sArqRequisicao;
    std::string m_sArqBackup;
    std::string m_sArqTemporario;
    std::string m_sArqResposta;
    std::string m_sUltimaMensagemCancelamento;
    bool m_bTodasPastas = false;
    bool m_bRespostaTratada = false;
    bool m_bPedidoAbandonado = false;   // the operator gave up waiting for this client's answer
    FuncaoNaInterface m_naInterface;
};

// The till's sleep (pos/payment/tef/Aguarda.h holds the free function).
void Aguarda(WORD milissegundos);

// A TEF file that must already be there (the receipt file) rewritten whole
// through GravaArquivoAtomico: a link planted at its name is replaced, never
// written through. False when it is not there or cannot be written.
bool ReescreveArquivoTEF(const std::string& caminho, const std::string& conteudo);
