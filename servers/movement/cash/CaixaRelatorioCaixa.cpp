// The cash report of a period ("CX"): day by day every coupon that passes the
// search filter, one line per coupon with its items on the same and on
// subordinate lines, its cancellation notice, payments and cheques; after
// each day its totals; at the end the period and tax totals.
#include "servers/movement/cash/CaixaRelatorioCaixa.h"

#include <algorithm>
#include <array>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "foundation/dates/DMA.h"
#include "foundation/money/Numeros.h"
#include "foundation/text/MoedaTexto.h"
#include "servers/master/MestreBase.h"
#include "servers/movement/cash/CaixaBase.h"
#include "servers/movement/cash/RelatorioMemo.h"

const ColunaRelatorioCaixa kColunasCupomCaixa[26] = {
    {201, 12, kRelTipoTexto}, {202, 12, kRelTipoTexto}, {203, 10, kRelTipoTexto}, {204, 10, kRelTipoTexto},
    {205, 50, kRelTipoTexto}, {206, 6, kRelTipoTexto},  {207, 50, kRelTipoTexto}, {208, 12, kRelTipoTexto},
    {209, 32, kRelTipoTexto}, {210, 52, kRelTipoTexto}, {211, 20, kRelTipoTexto}, {212, 50, kRelTipoTexto},
    {213, 14, kRelTipoValor}, {214, 14, kRelTipoValor}, {215, 14, kRelTipoValor}, {216, 14, kRelTipoValor},
    {217, 50, kRelTipoTexto}, {218, 14, kRelTipoValor}, {219, 14, kRelTipoValor}, {220, 10, kRelTipoTexto},
    {221, 26, kRelTipoTexto}, {222, 26, kRelTipoTexto}, {223, 26, kRelTipoTexto}, {224, 50, kRelTipoTexto},
    {225, 12, kRelTipoTexto}, {226, 22, kRelTipoTexto},
};
const ColunaRelatorioCaixa kColunasItemCaixa[23] = {
    {301, 20, kRelTipoTexto},      {302, 122, kRelTipoTexto}, {303, 12, kRelTipoQuantidade},
    {304, 12, kRelTipoTexto},      {305, 14, kRelTipoValor},  {306, 14, kRelTipoDesconto},
    {307, 14, kRelTipoValor},      {308, 4, kRelTipoTexto},   {309, 14, kRelTipoTexto},
    {310, 2, kRelTipoTexto},       {311, 4, kRelTipoTexto},   {312, 62, kRelTipoTexto},
    {313, 52, kRelTipoTexto},      {314, 52, kRelTipoTexto},  {315, 52, kRelTipoTexto},
    {316, 62, kRelTipoTexto},      {317, 62, kRelTipoTexto},  {318, 62, kRelTipoTexto},
    {319, 7, kRelTipoTexto},       {320, 32, kRelTipoTexto},  {321, 16, kRelTipoTexto},
    {322, 14, kRelTipoValor},      {323, 14, kRelTipoValor},
};

const ColunaRelatorioCaixa* ColunaCaixa(int32_t campo) {
    if (campo >= 201 && campo <= 226) return &kColunasCupomCaixa[campo - 201];
    if (campo >= 301 && campo <= 323) return &kColunasItemCaixa[campo - 301];
    return nullptr;
}

void REG_LINHA_CAIXA::Poe(int32_t campo, const std::string& texto) {
    const ColunaRelatorioCaixa* c = ColunaCaixa(campo);
    if (!c) return;
    std::string& alvo = campo < 300 ? cupom[static_cast<size_t>(campo - 201)] : item[static_cast<size_t>(campo - 301)];
    alvo.assign(texto, 0, static_cast<size_t>(c->largura - 1));
}

const std::string& REG_LINHA_CAIXA::Texto(int32_t campo) const {
    static const std::string vazio;
    if (campo >= 201 && campo <= 226) return cupom[static_cast<size_t>(campo - 201)];
    if (campo >= 301 && campo <= 323) return item[static_cast<size_t>(campo - 301)];
    return vazio;
}

void REG_LINHA_CAIXA::Limpa() {
    for (std::string& t : cupom) t.clear();
    for (std::string& t : item) t.clear();
}

namespace {

HRESULT HR(int n) { return CMestreBase::GeraHResultErro(n); }

const char k250 = static_cast<char>(250);
const char k253 = static_cast<char>(253);
const char k254 = static_cast<char>(254);

std::string Campo(const void* base, size_t offset, size_t largura) {
    const char* p = static_cast<const char*>(base) + offset;
    return std::string(p, strnlen(p, largura));
}
template <class T>
T Numero(const uint8_t* dados, size_t offset) {
    T v{};
    std::memcpy(&v, dados + offset, sizeof v);
    return v;
}

CURRENCY CY(int64_t v) {
    CURRENCY c;
    c.int64 = v;
    return c;
}
std::string Milhar(int64_t valor4) { return FormataCYMilhar(CY(valor4)); }
std::string MilharPositivo(int64_t valor4) { return valor4 > 0 ? Milhar(valor4) : std::string(); }
std::string Casas(int64_t valor4, int32_t casas) { return FormataCYCasas(CY(valor4), casas); }

// A value of 8 decimals divided by 10 000 in decimal arithmetic: the money
// value of 4 decimals, half to even.
int64_t Para4Casas(int64_t valor8) {
    int64_t q = valor8 / 10000, r = valor8 % 10000;
    if (r < 0) {
        r += 10000;
        --q;
    }
    if (r > 5000 || (r == 5000 && (q & 1) != 0)) ++q;
    return q;
}

std::string Data4(uint16_t dma) {
    char b[16] = {};
    DMAParaTexto(dma, b, true);
    return b;
}
std::string Data2(uint16_t dma) {
    char b[16] = {};
    DMAParaTexto(dma, b, false);
    return b;
}

// The coupon's key month: a month code as it stands; a day (as some writers
// keep it) turned into its month; anything else no month.
uint16_t MesDaChave(uint16_t dataChave) {
    if (dataChave >= kMAMinimo && dataChave <= kMAMaximo) return dataChave;
    if (dataChave >= kDMAMinimo) return DMAParaMA(dataChave);
    return 0;
}

std::string Hora(uint32_t hora) {
    char b[16];
    std::snprintf(b, sizeof b, "%06u", hora % 1000000u);
    return std::string(b, 2) + ":" + std::string(b + 2, 2) + ":" + std::string(b + 4, 2);
}

const char* Origem(uint8_t origem) {
    switch (origem) {
        case 0: return "Tela ECF";
        case 1: return "Pré-venda";
        case 2: return "ECF Duplano";
        case 3: return "DAV - Documento Auxilialr de Vendas";
        case 4: return "RVM - Registro Venda Manual";
        default: return "<erro>";
    }
}

const char* SituacaoTributaria(uint8_t s) {
    switch (s) {
        case 'D': return "Diferimento";
        case 'F': return "Substituição Tributária";
        case 'I': return "Isenta";
        case 'N': return "Não Tributada";
        case 'R': return "Redução da Base de Cálculo";
        case 'S': return "Suspensão";
        case 'T': return "Tributada";
        default: return "<Não Identificada>";
    }
}

const char* TipoAliquota(uint8_t t) {
    switch (t) {
        case 1: return "RBC";
        case 2: return "ABC";
        default: return "TN";
    }
}

// One entry of the tax table.
struct Aliquota {
    uint8_t tipo;
    int64_t aliquota;
    uint8_t tipoAliquota;
    uint8_t situacao;
    int64_t base8 = 0;
    int64_t imposto8 = 0;
};

// base x rate / 100 on 8 decimals (the rate with 4), half to even.
int64_t Imposto8(int64_t base8, int64_t aliquota4) {
    const __int128 p = static_cast<__int128>(base8) * aliquota4;
    const __int128 d = 1000000;
    __int128 q = p / d, r = p % d;
    if (r < 0) {
        r += d;
        --q;
    }
    if (r * 2 > d || (r * 2 == d && (q & 1) != 0)) ++q;
    return static_cast<int64_t>(q);
}

// Closes the sources on every way out of the report.
struct FechaFontes {
    IFontesRelatorioCaixa& fontes;
    ~FechaFontes() { fontes.Fecha(); }
};

}  // namespace

void CCaixaBase::MontaLinhaCaixa() {
    CEstadoRelatorioCaixa& e = *m_relatorioCaixa;
    if (!e.linhaAberta) {
        m_relatorio.InicializaLinha();
        e.linhaAberta = true;
    }
    for (int32_t i = 0; i < m_relatorio.GetQtdeCampos(); ++i) {
        int32_t campo = 0;
        if (FAILED(m_relatorio.GetCampoEscolhido(i, &campo))) continue;
        const ColunaRelatorioCaixa* c = ColunaCaixa(campo);
        if (!c) continue;
        if (e.detalhes) m_relatorio.AdicionaDetalhe(campo, c->tipo, c->largura, 0, "", true);
        m_relatorio.Adiciona(e.linha.Texto(campo), c->tipo == kRelTipoValor ? kLarguraValorCaixa : c->largura);
    }
    e.detalhes = false;
}

void CCaixaBase::MontaLinhaSubordinadaCaixa() {
    CEstadoRelatorioCaixa& e = *m_relatorioCaixa;
    m_relatorio.InicializaLinhaSubordinada();
    for (int32_t i = 0; i < m_relatorio.GetQtdeCampos(); ++i) {
        int32_t campo = 0;
        if (FAILED(m_relatorio.GetCampoEscolhido(i, &campo))) continue;
        const ColunaRelatorioCaixa* c = ColunaCaixa(campo);
        if (!c) continue;
        if (e.detalhesSubordinada) m_relatorio.AdicionaDetalheSubordinada(campo, c->tipo, c->largura, 0, true);
        const int32_t largura = c->tipo == kRelTipoValor ? kLarguraValorCaixa : c->largura;
        m_relatorio.AdicionaSubordinada(campo < 300 ? std::string() : e.linha.Texto(campo), largura);
    }
    m_relatorio.FinalizaLinhaSubordinada();
    e.detalhesSubordinada = false;
}

HRESULT CCaixaBase::GeraRelatorioCaixa(const std::string& arquivoTmp, const std::string& relatorio,
                                       const std::string& razaoSocial, const tagREG_FITLRO_JQ_CX_CCPS& filtro) {
    if (!m_inicializado) return HR(ERRO_CX_SEM_EMPRESA);
    if (!m_relatorioCaixa) m_relatorioCaixa = std::make_shared<CEstadoRelatorioCaixa>();
    CEstadoRelatorioCaixa& e = *m_relatorioCaixa;
    CMontaRelatorio& rel = m_relatorio;
    REG_LINHA_CAIXA& linha = e.linha;
    e.linhaAberta = false;
    e.detalhes = true;
    e.detalhesSubordinada = true;

    std::shared_ptr<IFontesRelatorioCaixa> fontesPtr =
        m_fontesRelatorioCaixa ? m_fontesRelatorioCaixa : CriaFontesRelatorioCaixa();
    IFontesRelatorioCaixa& fontes = *fontesPtr;
    HRESULT hr = fontes.Abre(m_empresa, m_usuario, m_sessao);
    if (FAILED(hr)) return hr;
    FechaFontes fecha{fontes};

    CProducaoRelatorio producao(rel);
    hr = producao.Abre(m_empresa, m_usuario, m_sessao, razaoSocial, "CX", arquivoTmp, relatorio);
    if (FAILED(hr)) return hr;
    rel.SetCabecalhoPeriodo(filtro.iDataInicial, filtro.iDataFinal, 1);

    bool comItens = false;
    // Only the chosen columns' texts are made.
    std::array<bool, 124> escolhidos{};
    for (int32_t i = 0; i < rel.GetQtdeCampos(); ++i) {
        int32_t campo = 0;
        if (FAILED(rel.GetCampoEscolhido(i, &campo))) continue;
        if (campo >= 300 && campo <= 399) comItens = true;
        if (ColunaCaixa(campo)) escolhidos[static_cast<size_t>(campo - 200)] = true;
    }
#define ZT_POE(campo, texto)                                                       \
    do {                                                                           \
        if (escolhidos[static_cast<size_t>((campo)-200)]) linha.Poe(campo, texto); \
    } while (0)
    const bool filtraProduto = filtro.regPosProduto.lPonteiroProduto != 0;
    const bool filtraServico = filtro.lPosServico != 0;
    const bool filtraRepresentante = filtro.lPonteiroRepresentante != 0;

    // The representative of the filter names column 224 of every coupon.
    std::string nomeRepresentante;
    bool representanteLido = false;

    int64_t totalPeriodo = 0, totalPeriodoProduto8 = 0, totalPeriodoServico8 = 0, totalIPI = 0;
    std::vector<Aliquota> aliquotas;

    // 32-bit counter: a period ending on the last 16-bit day still ends.
    for (uint32_t d32 = filtro.iDataInicial; d32 <= filtro.iDataFinal; ++d32) {
        const auto dia = static_cast<uint16_t>(d32);
        int64_t totalDia = 0, totalDiaProduto8 = 0, totalDiaServico8 = 0;
        tagREG_FITLRO_JQ_CX_CCPS f = filtro;
        f.iDMA = dia;
        tagREG_TAB_JQ_CX_CCPS cupons;
        {
            tagREG_PTRS_JQ_CXCCPS posicoes;
            hr = BuscaPonteiros(f, &posicoes);
            if (FAILED(hr)) return hr;
            if (posicoes.iQtd > 0) {
                hr = BuscaRegistros(dia, posicoes, &cupons);
                if (FAILED(hr)) return hr;
            }
        }
        int cuponsDoDia = 0;

        for (const tagREG_JQ_CX_CCPS& c : cupons.RegCXCCPs) {
            linha.Limpa();
            e.linhaAberta = false;
            const uint16_t mesChave = MesDaChave(c.iDataChave);
            ZT_POE(201, FormataChaveMA(MontaChaveMA(mesChave, c.lPosChave)));
            // Only a pre-sale's coupon has a pre-sale behind its key: a DAV's
            // key would name another file.
            if (c.cOrigem == 1 && c.lPosChave != 0 && mesChave != 0) {
                uint32_t chavePedido = 0;
                if (FAILED(fontes.LeChavePedidoPreVenda(c.lPosChave, mesChave, &chavePedido))) chavePedido = 0;
                if (chavePedido != 0) {
                    ZT_POE(225, FormataChaveMA(chavePedido));
                    if (fontes.DocumentoEmUso()) {
                        std::string numero;
                        hr = fontes.LeNumeroDocumento(chavePedido, &numero);
                        if (FAILED(hr)) return hr;
                        ZT_POE(226, numero);
                    }
                }
            }
            ZT_POE(202, Data4(c.iDataEmissao));
            ZT_POE(203, Hora(c.lHoraEmissao));
            ZT_POE(204, std::to_string(c.lNumeroCupom));
            ZT_POE(205, Origem(c.cOrigem));
            if (c.iPonteiroVendedor != 0) {
                ZT_VENDEDOR v{};
                hr = fontes.LeVendedor(c.iPonteiroVendedor, &v);
                if (FAILED(hr)) return hr;
                ZT_POE(206, Campo(v.cDados, kVendedorCodigo, kVendedorTamanhoCodigo));
                ZT_POE(207, Campo(v.cDados, kVendedorNome, kVendedorTamanhoNome));
            }
            if (c.iPonteiroECF != 0) {
                tagREG_EMISSORPS em{};
                hr = fontes.LeEmissora(c.iPonteiroECF, &em);
                if (FAILED(hr)) return hr;
                ZT_POE(208, Campo(em.cDados, kEmissoraTexto, kEmissoraTamanhoTexto));
                const std::string texto =
                    "Filial: " + std::to_string(Numero<uint16_t>(em.cDados, kEmissoraFilial)) + " Caixa: " +
                    std::to_string(Numero<uint16_t>(em.cDados, kEmissoraNumeroCaixa)) + " Nº série: " +
                    Campo(em.cDados, kEmissoraNumeroSerie, kEmissoraTamanhoSerie);
                ZT_POE(217, texto.substr(0, 48));
            }
            if (c.lPonteiroCliente != 0) {
                ZTCFRT cli{};
                hr = fontes.LeCliente(c.lPonteiroCliente, &cli);
                if (FAILED(hr)) return hr;
                if (filtraRepresentante &&
                    static_cast<uint32_t>(Numero<int32_t>(cli.cDados, kCfrtRepresentante)) !=
                        filtro.lPonteiroRepresentante)
                    continue;
                ZT_POE(209, Campo(cli.cDados, kCfrtCodigo, kCfrtTamanhoCodigo));
                ZT_POE(210, Campo(cli.cDados, kCfrtNome, kCfrtTamanhoNome));
                ZT_POE(211, Campo(cli.cDados, kCfrtCnpjCpf, kCfrtTamanhoCnpjCpf));
                for (int k = 0; k < 3; ++k)
                    ZT_POE(221 + k, Campo(cli.cDados, kCxCfrtTextosA[k], 7) + " - " +
                                           Campo(cli.cDados, kCxCfrtTextosB[k], 11));
            } else {
                ZT_POE(211, Campo(c.cCPF_CNPJ, 0, sizeof c.cCPF_CNPJ));
            }
            ++cuponsDoDia;
            if (filtraRepresentante) {
                if (!representanteLido) {
                    ZTCFRT r{};
                    hr = fontes.LeRepresentante(filtro.lPonteiroRepresentante, &r);
                    if (FAILED(hr)) return hr;
                    nomeRepresentante = Campo(r.cDados, kCfrtNome, 49);
                    representanteLido = true;
                }
                ZT_POE(224, nomeRepresentante);
            }
            std::string nomeCondicao;
            if (c.iPonteiroCondicoesPgto != 0) {
                _REG_COND_PAGTOPS cond{};
                hr = fontes.LeCondicao(c.iPonteiroCondicoesPgto, &cond);
                if (FAILED(hr)) return hr;
                nomeCondicao = Campo(cond.cDados, kCondicaoNome, kCondicaoTamanhoNome);
                ZT_POE(212, nomeCondicao);
            }
            ZT_POE(213, MilharPositivo(c.vValorDescItens));
            ZT_POE(214, MilharPositivo(c.vValorDescEspeciais));
            ZT_POE(215, MilharPositivo(c.vValorAcrescimos));
            ZT_POE(216, MilharPositivo(c.vValorTotal));
            ZT_POE(218, MilharPositivo(c.vValorRecebido));
            ZT_POE(219, MilharPositivo(c.vValorRecebido - c.vValorTotal));
            if (c.cStatus == 0) totalDia += c.vValorTotal - c.vValorAcrescimos;
            ZT_POE(220, std::to_string(c.lNrSeqUnico));

            // Items.
            if (c.pRegItensCXps.empty()) {
                ZT_POE(302, "*** Não foram destacados itens ***");
                MontaLinhaCaixa();
            } else {
                if (!comItens) MontaLinhaCaixa();
                bool primeiro = true;
                for (const tagREG_JQ_CX_CIPS& it : c.pRegItensCXps) {
                    const uint32_t ponteiro = it.regPosProduto.lPonteiroProduto;
                    if (ponteiro == 0) continue;
                    const bool servico = it.cTipo != 0;
                    for (std::string& t : linha.item) t.clear();
                    uint16_t grades[3] = {0, 0, 0};
                    // Without item columns the items only count in the totals.
                    if (comItens) {
                        if (servico) {
                            _REG_SERVICOSPS s{};
                            hr = fontes.LeServico(ponteiro, &s);
                            if (FAILED(hr)) return hr;
                            ZT_POE(301, Campo(s.cDados, kServicoCodigo, kServicoTamanhoCodigo));
                            ZT_POE(302, Campo(s.cDados, kServicoDescricao, kServicoTamanhoDescricao));
                            // A service without a unit of measure leaves 304 empty.
                            const uint16_t unidade = Numero<uint16_t>(s.cDados, kServicoUnidade);
                            if (unidade != 0) {
                                REG_HV_UNIDADEPS u{};
                                hr = fontes.LeUnidade(unidade, &u);
                                if (FAILED(hr)) return hr;
                                ZT_POE(304, Campo(u.cDados, kUnidadeSigla, 11));
                            }
                            ZT_POE(310, "S");
                        } else {
                            _REG_PRODUTOLITEPS p{};
                            hr = fontes.LeProdutoLight(ponteiro, &p);
                            if (FAILED(hr)) return hr;
                            ZT_POE(301, Campo(p.cDados, kProdutoLiteCodigo, 19));
                            ZT_POE(302, Campo(p.cDados, kProdutoLiteDescricao, 121));
                            ZT_POE(304, Campo(p.cDados, kProdutoLiteUnidade, 11));
                            ZT_POE(310, "P");
                            grades[0] = Numero<uint16_t>(p.cDados, kProdutoLiteGrade1);
                            grades[1] = Numero<uint16_t>(p.cDados, kProdutoLiteGrade2);
                            grades[2] = Numero<uint16_t>(p.cDados, kProdutoLiteGrade3);
                            _REG_PRODUTOPS completo{};
                            hr = fontes.LeProduto(ponteiro, &completo);
                            if (FAILED(hr)) return hr;
                            ZT_POE(322, Casas(it.vValorTotalIPI, 2));
                            ZT_POE(316, Campo(completo.cDados, kProdutoTexto1, kProdutoTamanhoTexto));
                            ZT_POE(317, Campo(completo.cDados, kProdutoTexto2, kProdutoTamanhoTexto));
                            ZT_POE(318, Campo(completo.cDados, kProdutoTexto3, kProdutoTamanhoTexto));
                        }
                        ZT_POE(303, Casas(it.vQuantidade, 3));
                        ZT_POE(305, FormataValor8Casas(it.vValorUnitario, 2));
                        ZT_POE(306, FormataValor8Casas(it.vValorDescUnit, 4) +
                                           (it.cDescontoEmPercentual != 0 ? " %" : ""));
                        ZT_POE(323, Casas(it.vValorAcreUnit, 2));
                    }
                    if (filtro.cSitTributariaECF != 0 && filtro.cSitTributariaECF != it.cSitTributariaECF) continue;
                    const bool emVigor = c.cStatus == 0 && it.cStatus == 0;
                    if (comItens) {
                        ZT_POE(320, SituacaoTributaria(it.cSitTributariaECF));
                        ZT_POE(321, Campo(it.cComplemento, 0, sizeof it.cComplemento));
                        ZT_POE(308, it.cIntegrouEstoque == 1 ? "Sim" : "Não");
                        ZT_POE(309, MilharPositivo(it.vAliquota));
                        ZT_POE(319, TipoAliquota(it.cTipoAliquota));
                        ZT_POE(307, Casas(Para4Casas(it.vValorFinalVenda), 2));
                        ZT_POE(311, it.cStatus != 0 ? "Sim" : "Não");
                        if (it.lPonteiroProdutoKit != 0) {
                            _REG_PRODUTOLITEPS kit{};
                            hr = fontes.LeProdutoLight(it.lPonteiroProdutoKit, &kit);
                            if (FAILED(hr)) return hr;
                            ZT_POE(312, Campo(kit.cDados, kProdutoLiteDescricao, 61));
                            grades[0] = Numero<uint16_t>(kit.cDados, kProdutoLiteGrade1);
                            grades[1] = Numero<uint16_t>(kit.cDados, kProdutoLiteGrade2);
                            grades[2] = Numero<uint16_t>(kit.cDados, kProdutoLiteGrade3);
                        }
                        const uint16_t itensGrade[3] = {it.regPosProduto.iPonteiroItemGrade1,
                                                        it.regPosProduto.iPonteiroItemGrade2,
                                                        it.regPosProduto.iPonteiroItemGrade3};
                        for (int k = 0; k < 3; ++k) {
                            if (grades[k] == 0 || itensGrade[k] == 0) continue;
                            std::string texto;
                            if (fontes.TextoGrade(grades[k], itensGrade[k], &texto) == S_OK) ZT_POE(313 + k, texto);
                        }
                    }
                    bool mostra = true;
                    if (!servico) {
                        if (filtraProduto && ponteiro != filtro.regPosProduto.lPonteiroProduto) mostra = false;
                        if (filtro.iPonteiroTabelaPrecosPro != 0 &&
                            it.iPonteiroTabelaPrecos != filtro.iPonteiroTabelaPrecosPro)
                            mostra = false;
                    } else {
                        if (filtraServico && ponteiro != filtro.lPosServico) mostra = false;
                        if (filtro.iPonteiroTabelaPrecosSer != 0 &&
                            it.iPonteiroTabelaPrecos != filtro.iPonteiroTabelaPrecosSer)
                            mostra = false;
                    }
                    if (mostra) {
                        if (comItens) {
                            if (primeiro)
                                MontaLinhaCaixa();
                            else
                                MontaLinhaSubordinadaCaixa();
                            linha.Limpa();
                        }
                        primeiro = false;
                        (servico ? totalDiaServico8 : totalDiaProduto8) += it.vValorFinalVenda;
                    }
                    if (emVigor) {
                        if (!servico) totalIPI += it.vValorTotalIPI;
                        auto a = std::find_if(aliquotas.begin(), aliquotas.end(), [&](const Aliquota& x) {
                            return x.tipo == (servico ? 1 : 0) && x.aliquota == it.vAliquota &&
                                   x.tipoAliquota == it.cTipoAliquota && x.situacao == it.cSitTributariaECF;
                        });
                        if (a == aliquotas.end()) {
                            aliquotas.push_back(Aliquota{static_cast<uint8_t>(servico ? 1 : 0), it.vAliquota,
                                                         it.cTipoAliquota, it.cSitTributariaECF});
                            a = aliquotas.end() - 1;
                        }
                        a->base8 += it.vValorFinalVenda;
                        a->imposto8 = Imposto8(a->base8, a->aliquota);
                    }
                }
            }
            if (e.linhaAberta) {
                rel.FinalizaLinha();
                e.linhaAberta = false;
            }
            linha.Limpa();

            if (c.cStatus != 0) {
                char b[80];
                std::snprintf(b, sizeof b, "%c*** Cupom Nº %06d foi cancelado ***", k253,
                              static_cast<int>(c.lNumeroCupom));
                rel.AdicionaLinha(b);
            }
            if (filtro.cMostrarFormasPgto == 1) {
                if (c.iPonteiroCondicoesPgto != 0) {
                    _REG_COND_PAGTOPS cond{};
                    const std::string nome = SUCCEEDED(fontes.LeCondicao(c.iPonteiroCondicoesPgto, &cond))
                                                 ? Campo(cond.cDados, kCondicaoNome, kCondicaoTamanhoNome)
                                                 : std::string("<erro>");
                    rel.AdicionaLinha("Condições de Pagamento: " + nome);
                }
                std::string pagamentos = std::string(1, k253) + " Pagamentos: ";
                bool temCheques = false;
                const size_t nParcelas = c.pRegParcelasCXps.size();
                for (size_t n = 0; n < nParcelas; ++n) {
                    const tagREG_JQ_CX_CPPS& p = c.pRegParcelasCXps[n];
                    pagamentos += " (";
                    if (nParcelas >= 2) pagamentos += std::to_string(n + 1) + "º - ";
                    _REG_DOCUMENTOPS forma{};
                    pagamentos += SUCCEEDED(fontes.LeFormaPagamento(p.iPonteiroFormaPgto, &forma))
                                      ? Campo(forma.cDados, kDocumentoNome, kDocumentoTamanhoNome)
                                      : std::string("<erro>");
                    pagamentos += " " + Milhar(p.vValorParcela) + " " + Data4(p.iDataVencimento);
                    if (p.vValorRecebido > 0 && p.vValorRecebido != p.vValorParcela)
                        pagamentos += " Troco: " + Milhar(p.vValorRecebido - p.vValorParcela) + "  ";
                    if (!p.pRegChequesParcelasCXps.empty()) {
                        temCheques = true;
                        pagamentos += " - ";
                        for (size_t q = 0; q < p.pRegChequesParcelasCXps.size(); ++q)
                            pagamentos += std::to_string(q + 1) + "º - " +
                                          Milhar(p.pRegChequesParcelasCXps[q].vValorCheque) + " ";
                    }
                    pagamentos += ") ";
                }
                rel.AdicionaLinha(pagamentos);
                if (filtro.cMostrarDetalhesCheques == 1 && temCheques) {
                    rel.AdicionaLinha("");
                    rel.AdicionaLinha("Listagem dos Cheques");
                    for (size_t n = 0; n < nParcelas; ++n) {
                        for (const tagREG_JQ_CX_CP_CHQPS& q : c.pRegParcelasCXps[n].pRegChequesParcelasCXps) {
                            rel.AdicionaLinha(std::string(1, k253) + "Parcela: " + std::to_string(n + 1) +
                                              "  Data: " + Data2(q.iDataDisponivel) + "  Valor: " +
                                              Milhar(q.vValorCheque) + "  Banco: " + Campo(q.cCodBanco, 0, 6) +
                                              "  Agência: " + Campo(q.cAgencia, 0, 8) + "  Conta: " +
                                              Campo(q.cConta, 0, 16) + "  Número: " + Campo(q.cNrCheque, 0, 8) +
                                              "  Série: " + Campo(q.cSerie, 0, 8));
                            rel.AdicionaLinha(std::string(1, k253) + "Titular: " + Campo(q.cTitular, 0, 32) +
                                              "  CPF/CNPJ: " + Campo(q.cCNPJ_CPF, 0, 20) + "  Mensagem: " +
                                              Campo(q.cMensagem, 0, 128));
                        }
                    }
                }
            }
        }

        // Day lines: the day itself names them; a day without coupons has none.
        if (cuponsDoDia > 0) {
            const std::string data = Data4(dia);
            if (filtraProduto) {
                rel.AdicionaLinha("");
                rel.AdicionaLinha(std::string(1, k253) + "Total do item (Produto) no dia " + data + ": " +
                                  FormataValor8Casas(totalDiaProduto8, 2));
                rel.AdicionaLinha("");
                totalPeriodoProduto8 += totalDiaProduto8;
            }
            if (filtraServico) {
                rel.AdicionaLinha("");
                rel.AdicionaLinha(std::string(1, k253) + "Total do item (Serviço) no dia " + data + ": " +
                                  FormataValor8Casas(totalDiaServico8, 2));
                rel.AdicionaLinha("");
                totalPeriodoServico8 += totalDiaServico8;
            }
            if (!filtraProduto && !filtraServico && totalDia != 0) {
                rel.AdicionaLinha(std::string{k253, k250} + "Total do dia " + data + ": " + Milhar(totalDia));
                rel.AdicionaLinha("");
            }
        }
        totalPeriodo += totalDia;
    }

    if (filtro.cMostrarTotalPeriodo == 1) {
        std::string t{k253, k254, k250};
        if (filtro.iPonteiroVendedor != 0) {
            ZT_VENDEDOR v{};
            hr = fontes.LeVendedor(filtro.iPonteiroVendedor, &v);
            if (FAILED(hr)) return hr;
            t += "*** Vendedor : " + Campo(v.cDados, kVendedorNome, kVendedorTamanhoNome) + " ***    ";
        }
        t += "Totais no Período (" + Data4(filtro.iDataInicial) + " - " + Data4(filtro.iDataFinal) +
             ") Geral ---> " + Milhar(totalPeriodo);
        if (totalPeriodoProduto8 > 0) t += " Item (Produto)---> " + FormataValor8Casas(totalPeriodoProduto8, 2);
        if (totalPeriodoServico8 > 0) t += " Item (Serviço)---> " + FormataValor8Casas(totalPeriodoServico8, 2);
        rel.AdicionaLinha(t);
        rel.AdicionaLinha("");
    }
    if (filtro.cMostrarTotalAliquotas == 1) {
        rel.AdicionaLinha("");
        rel.AdicionaLinha(std::string(1, k254) + "*** Totais de Impostos ***");
        for (const Aliquota& a : aliquotas) {
            rel.AdicionaLinha("Alíquota: " + Milhar(a.aliquota) + " - " + (a.tipo == 0 ? "ICMS" : "ISSQN") + " - " +
                              SituacaoTributaria(a.situacao));
            rel.AdicionaLinha("Valores:  " + Casas(Para4Casas(a.base8), 2) + " - " + Casas(Para4Casas(a.imposto8), 2));
            rel.AdicionaLinha("");
        }
        rel.AdicionaLinha("Valor Total do IPI: " + Casas(totalIPI, 2));
        rel.AdicionaLinha("");
    }

#undef ZT_POE
    hr = producao.Gera();
    if (FAILED(hr)) return hr;
    return S_OK;
}
