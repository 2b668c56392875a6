// The synchronisation with the central database: dialog 109's logic and the
// sales screen's pass (connection test, mandatory refreshes, upload of the
// movements, optional groups), one tape line per step.
#include "pos/front/VendaroSincroniza.h"

#include <cstdio>

#include "platform/win/MessageBox.h"
#include "platform/win/WaitCursor.h"
#include "pos/front/ContadoresCupons.h"
#include "pos/front/VendaroDoc.h"
#include "pos/front/VendaroFormViewLogica.h"
#include "pos/store/ConferenciaBaseCentral.h"
#include "pos/store/ConferenciaLogCOO.h"
#include "pos/store/PerguntaRepeticao.h"
#include "pos/store/VendaroDados.h"
#include "pos/store/Legendas.h"

void CVendaroSincroniza::OnInitDialog(ITelaSincroniza& tela) {
    for (int caixa : kCaixasSincroniza) tela.Marca(caixa, false);
}

void CVendaroSincroniza::OnMarcarTodos(ITelaSincroniza& tela) {
    bool todas = true;
    for (int caixa : kCaixasSincroniza) todas = todas && tela.Marcado(caixa);
    for (int caixa : kCaixasSincroniza) tela.Marca(caixa, !todas);
}

void CVendaroSincroniza::OnOK(ITelaSincroniza& tela) {
    for (int i = 0; i < 8; ++i) grupos[i] = tela.Marcado(kCaixasSincroniza[i]) ? 1 : 0;
}

namespace {

using Atualiza = bool (CVendaroDados::*)(const std::string&, uint16_t, int32_t);

struct SPasso {
    Atualiza atualiza;
    const char* texto;
};

// The optional groups, in flag order, each with its refreshes in order.
const std::vector<std::vector<SPasso>> kGrupos = {
    {{&CVendaroDados::AtualizaCadProdutos, "Sincronizando Cadastro de Produtos - %s"},
     {&CVendaroDados::AtualizaCadGradesPro, "Sincronizando Cadastro de Grades de Produtos - %s"},
     {&CVendaroDados::AtualizaCadTabPrePro, "Sincronizando Cadastro de Tabelas de Preços de Produtos - %s"},
     {&CVendaroDados::AtualizaCadAliqFil, "Sincronizando Cadastro de Aliquotas padrões por filial - %s"}},
    {{&CVendaroDados::AtualizaCadServicos, "Sincronizando Cadastro de Serviços - %s"},
     {&CVendaroDados::AtualizaCadTabPreSer, "Sincronizando Cadastro de Tabelas de Preços de Serviços - %s"}},
    {{&CVendaroDados::AtualizaCadClientes, "Sincronizando Cadastro de Clientes - %s"}},
    {{&CVendaroDados::AtualizaCadCondPgto, "Sincronizando Cadastro de Condições de Pagamento - %s"}},
    {{&CVendaroDados::AtualizaCadFormaPgto, "Sincronizando Cadastro de Formas de Pagamento - %s"}},
    {{&CVendaroDados::AtualizaCadVendedores, "Sincronizando Cadastro de Vendedores - %s"}},
    {{&CVendaroDados::AtualizaCadMensagens, "Sincronizando Cadastro de Mensagens - %s"}},
    {{&CVendaroDados::AtualizaCadEmissores, "Sincronizando Cadastro de Emissores - %s"}},
};

const SPasso kObrigatorios[] = {
    {&CVendaroDados::AtualizaMestreECF, "Sincronizando Cadastro Mestre do ECF - %s"},
    {&CVendaroDados::AtualizaLogoEmpresa, "Sincronizando Logotipo da Empresa - %s"},
    {&CVendaroDados::AtualizaCadUsuarios, "Sincronizando Cadastro de Usuários - %s"},
};

std::string Linha(const char* formato, bool ok) {
    char linha[256];
    std::snprintf(linha, sizeof linha, formato, ok ? "OK" : "Erro");
    return linha;
}

}  // namespace

void CVendaroFormViewLogica::OnSincronizar() {
    if (MessageBoxA(nullptr,
                    "Prezado usuário.\n\nNesse procedimento o sistema irá realizar um sincronismo com a base de dados "
                    "principal.\n\nDeseja prosseguir com a operação?",
                    kLegendaDuplano, MB_YESNO | MB_ICONQUESTION | MB_SYSTEMMODAL) != IDYES)
        return;
    if (SincronizaComRepeticao(true)) {
        if (!m_documento || !m_documento->CarregaDadosECF()) {
            MessageBoxA(nullptr, "Não foi possível atualizar internamente as informações da base de dados.",
                        kLegendaDuplano, MB_OK | MB_ICONWARNING);
        } else if (IdentificaImpressora(false)) {
            CVendaroDados().GravaControle(m_appInfo.GetControle());
        }
    }
    HabilitaControles(true, 0);
}

bool CVendaroFormViewLogica::SincronizaComRepeticao(bool escolher) {
    for (;;) {
        const REG_DPL_CONTROLE& c = m_appInfo.GetControle();
        if (SincronizaBases(m_appInfo.GetCodigoEmpresa(), c.iUsuario, c.lSessao, escolher)) break;
        // The cause, when the central database cannot be reached, under the question.
        std::string texto = "Não foi possivel atualizar os cadastros locais, tentar novamente?";
        if (const std::string motivo = m_documento ? m_documento->MotivoFalhaBaseCentral() : ""; !motivo.empty())
            texto += "\n\n" + motivo;
        if (PerguntaTentarNovamente(nullptr, texto, kLegendaDuplano, MB_YESNO | MB_ICONWARNING | MB_SYSTEMMODAL,
                                    LeituraResposta::SoSimRepete) == Repeticao::Desiste)
            return false;
    }
    if (m_appInfo.EmpresaAberta() && m_carregaLogotipo) m_carregaLogotipo(m_appInfo.GetCodigoEmpresa());
    return true;
}

bool CVendaroFormViewLogica::SincronizaBases(const std::string& empresa, uint16_t usuario, int32_t sessao,
                                             bool escolher) {
    if (!m_documento || !m_documento->TesteConexaoBaseCentral()) return false;
    OnLimparTela();
    m_tela.SetTexto(ctl::Mensagem, "*** Aguarde - Atualizando Base de Dados ***");
    if (escolher) {
        IdentificaImpressora(false);
        CVendaroSincroniza dialogo;
        if (!m_executaSincroniza || !m_executaSincroniza(dialogo)) {
            m_tela.SetTexto(ctl::Mensagem, kTextoCaixaLivre);
            return true;
        }
        for (int i = 0; i < 8; ++i) m_gruposSincronizacao[i] = dialogo.grupos[i];
    } else {
        for (BYTE& grupo : m_gruposSincronizacao) grupo = 1;
    }
    CWaitCursor espera;
    AdicionaLinhaFitaDetalhe("*** Atualização/Sincronismo de Dados ***");
    AdicionaLinhaFitaDetalhe("Cadastros Obrigatórios (ECF, Mestre, Empresa, Usuários)");
    CVendaroDados dados;
    for (const SPasso& passo : kObrigatorios)
        AdicionaLinhaFitaDetalhe(Linha(passo.texto, (dados.*passo.atualiza)(empresa, usuario, sessao)));
    // The upload runs before the optional groups: it turns each instalment's
    // record number in file 16 into the form's code through the file the
    // coupons were sold with, which the payment-forms group would rewrite.
    // Checked before anything goes up, against the central database as it
    // stands: a coupon the printer printed that neither the files nor the
    // central database hold is named and the step is no success. The
    // upload then sends only this ECF's whole coupons (another ECF's, from
    // copied files, never) and removes no file. Files holding coupons this
    // printer never printed (another till's under the same ECF number) are
    // not sent at all.
    // A cancellation the central database lacks while it counts the coupon
    // as a sale makes the step no success too; nothing is held back for it.
    // Weighed again after the upload, which sends one the files put back
    // hold.
    std::vector<std::string> naBaseCentral, naoConfirmados, cancelamentosAusentes;
    bool alheios = false;
    const std::vector<std::string> faltando = CuponsFaltandoNaImpressora(
        m_impressora, m_appInfo, nullptr, &naBaseCentral, &alheios, &naoConfirmados, &cancelamentosAusentes);
    // The central database is the reference, not the installation's mark:
    // a copy of it put back from before an upload lacks coupons the mark
    // counts. Those the files hold go up again; the others are named and
    // the step is no success.
    const int32_t ecf = m_appInfo.GetControle().iPonteiroECF;
    std::vector<std::string> foraDaBase;
    if (!alheios) {
        const SForaDaBaseCentral fora = ForaDaBaseCentralNaImpressora(m_impressora, m_appInfo);
        foraDaBase = LinhasForaDaBaseCentral(fora, ecf);
        for (int32_t registro : fora.reenviar)
            if (!dados.DesmarcaCupomEnviado(empresa, registro))
                foraDaBase.push_back("Cupom do registro " + std::to_string(registro) + " de " + fora.caminhoCupons +
                                     ": a base central não o guarda e ele não pôde ser marcado para reenvio.");
    }
    // The COO log against the coupons the files hold: entries a cut or a
    // deletion took are named, and the step is no success.
    const std::vector<std::string> logIncompleto = LinhasLogCOOIncompleto(dados.LogCOOIncompleto(empresa, ecf), ecf);
    bool enviados = !alheios && dados.AtualizaMovimentosECF(empresa, usuario, sessao, escolher) && faltando.empty() &&
                    foraDaBase.empty() && logIncompleto.empty();
    cancelamentosAusentes = dados.CancelamentosSemRegistro(empresa, ecf);
    enviados = enviados && cancelamentosAusentes.empty();
    AdicionaLinhaFitaDetalhe("Cadastros Opcionais ...");
    for (size_t i = 0; i < kGrupos.size(); ++i) {
        if (m_gruposSincronizacao[i] != 1) continue;
        for (const SPasso& passo : kGrupos[i])
            AdicionaLinhaFitaDetalhe(Linha(passo.texto, (dados.*passo.atualiza)(empresa, usuario, sessao)));
    }
    AdicionaLinhaFitaDetalhe(Linha("Sincronizando Movimentos ECF - %s", enviados));
    for (const std::string& aviso : dados.AvisosEnvio()) AdicionaLinhaFitaDetalhe(aviso);
    for (const std::string& aviso : faltando) AdicionaLinhaFitaDetalhe(aviso);
    for (const std::string& aviso : foraDaBase) AdicionaLinhaFitaDetalhe(aviso);
    for (const std::string& aviso : logIncompleto) AdicionaLinhaFitaDetalhe(aviso);
    for (const std::string& aviso : naBaseCentral) AdicionaLinhaFitaDetalhe(aviso);
    for (const std::string& aviso : naoConfirmados) AdicionaLinhaFitaDetalhe(aviso);
    for (const std::string& aviso : cancelamentosAusentes) AdicionaLinhaFitaDetalhe(aviso);
    AdicionaLinhaFitaDetalhe("Fim do Processo...");
    m_tela.SetTexto(ctl::Mensagem, kTextoCaixaLivre);
    m_tela.Mostra(ctl::LimparTela, false);
    return true;
}
