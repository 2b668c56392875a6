#pragma once
// The simulated TEF payment manager: watches the request folders of the TEF
// settings ("DiretoriosTEF" pairs with both values set, and the fixed
// hipertef pair) and answers through the exchange files. A request is taken
// by reading it whole; its answer is written under a temporary name and
// renamed into the answer folder before the request is deleted.
//
// Its ledger ($ZT_ROOT/tefsim/ledger, appended and synced) holds each approval
// and its end (confirmed or undone); its control file ($ZT_ROOT/tefsim/control)
// scripts the next answers. devices/README.md describes both.
#include <atomic>
#include <cstdint>
#include <map>
#include <string>
#include <vector>

class CGerenciadorTEFSimulado {
public:
    // `processo`: a "crash" ends the process (the program); in a thread the
    // manager only stops answering (Morto).
    explicit CGerenciadorTEFSimulado(bool processo = false);

    // One pass over every request folder; the number of files handled.
    int Varre();
    // Passes until `fim` is set, sleeping `intervaloMs` between them.
    void Executa(const std::atomic<bool>& fim, unsigned intervaloMs);
    bool Morto() const { return m_morto; }

    struct Par {
        std::string requisicao, resposta;   // local folders, ending with '/'
    };
    const std::vector<Par>& Pares() const { return m_pares; }

    static std::string CaminhoRazao();
    static std::string CaminhoControle();

    // One ledger line read back.
    struct Lancamento {
        std::string tipo;   // APROVADA, CONFIRMADA, DESFEITA, RECUSADA
        std::map<std::string, std::string> campos;
    };
    static std::vector<Lancamento> LeRazao();

private:
    struct Adiado {
        std::string conteudo;      // the answer still to write
        bool aposRemocao = false;  // once the till has removed what is there
        bool nunca = false;
    };

    bool Trata(const Par& par);
    // The approval's answer of that NSU and net amount to the request's fields.
    std::string Aprovacao(const std::map<int, std::string>& campos, const std::string& operacao, const std::string& nsu,
                          int64_t liquido, const std::string& texto);
    // The answer of an approval of this request's identification and
    // operation that the ledger holds unsettled; empty when none.
    std::string AprovacaoEmAberto(const std::map<int, std::string>& campos, const std::string& operacao);
    std::string Responde(const std::map<int, std::string>& campos, const std::string& operacao,
                         const std::string& comando, const std::string& arg, const Par& par, bool& gravar);
    void Liquida(const std::map<int, std::string>& campos, bool confirma);

    bool m_processo = false;
    bool m_morto = false;
    int m_lento = -1;
    std::vector<Par> m_pares;
    std::map<std::string, Adiado> m_adiados;   // by answer folder
};
