#include "suite/pradex/ConexaoPradex.h"

#include <soci/soci.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <exception>
#include <map>
#include <string>
#include <mutex>

#include "platform/com/ComServidor.h"
#include "platform/win/CodePage.h"
#include "suite/centraldb/BaseCentral.h"
#include "suite/centraldb/UsuariosCentral.h"

namespace {

template <class T>
void Poe(uint8_t* destino, size_t offset, T valor) {
    std::memcpy(destino + offset, &valor, sizeof valor);
}

void PoeTexto(uint8_t* destino, size_t offset, const std::string& texto, size_t largura) {
    std::memcpy(destino + offset, texto.data(), std::min(texto.size(), largura));
}

std::mutex& TravaLeituras() {
    static std::mutex m;
    return m;
}
std::map<std::string, uint64_t>& Leituras() {
    static std::map<std::string, uint64_t> m;
    return m;
}

}  // namespace

void ContaLeituraPradex(const char* tipo) {
    std::lock_guard trava(TravaLeituras());
    ++Leituras()[tipo];
}
uint64_t LeiturasPradex(const std::string& tipo) {
    std::lock_guard trava(TravaLeituras());
    const auto it = Leituras().find(tipo);
    return it == Leituras().end() ? 0 : it->second;
}
uint64_t TotalLeiturasPradex() {
    std::lock_guard trava(TravaLeituras());
    uint64_t total = 0;
    for (const auto& [tipo, n] : Leituras()) total += n;
    return total;
}
void ZeraLeiturasPradex() {
    std::lock_guard trava(TravaLeituras());
    Leituras().clear();
}

CConexaoPradex::CConexaoPradex() = default;
CConexaoPradex::~CConexaoPradex() = default;

HRESULT CConexaoPradex::Inicializa(const std::string& empresa, uint16_t usuario, int32_t sessao) {
    m_consultas.clear();
    m_base.reset();
    auto base = std::make_unique<CBaseCentral>();
    // A refusal is written to the server's log (its stderr) with the client
    // computer and the reason: the client sees only the HRESULT.
    std::string erro;
    if (!base->Abre(&erro)) {
        std::fprintf(stderr, "%s\n",
                     Cp1252ToUtf8("zt-pradex: [" + ZtComClienteRemoto() + "] empresa " + empresa +
                                  ": base central indisponível: " + erro)
                         .c_str());
        return kPradexBaseIndisponivel;
    }
    if (!SessaoValida(*base, sessao, empresa, usuario)) {
        std::fprintf(stderr, "%s\n",
                     Cp1252ToUtf8("zt-pradex: [" + ZtComClienteRemoto() + "] sessão " + std::to_string(sessao) +
                                  " recusada: não existe na base central ou não é da empresa " + empresa +
                                  " e do usuário " + std::to_string(usuario))
                         .c_str());
        return kPradexSessaoRecusada;
    }
    m_empresa = empresa;
    m_base = std::move(base);
    return S_OK;
}

void CConexaoPradex::Finaliza() {
    m_consultas.clear();
    m_base.reset();
}

HRESULT CConexaoFilial::Inicializa(const std::string& empresa, uint16_t usuario, int32_t sessao, bool) {
    return CConexaoPradex::Inicializa(empresa, usuario, sessao);
}

HRESULT CConexaoFilial::LePeriodoIntegracao(uint8_t* periodo10) {
    if (!periodo10) return static_cast<HRESULT>(0x80040858u);
    std::memset(periodo10, 0, kPeriodoTamanho);
    if (!m_base) return kPradexNaoAberta;
    try {
        const std::string e = ParaBase(m_empresa);
        long long inicio = 0, fim = 0;
        soci::indicator ii = soci::i_null, fi = soci::i_null;
        m_base->Sessao() << "SELECT p.periodo_inicial, p.periodo_final FROM filial f LEFT JOIN filial_periodo p"
                            " ON p.empresa = f.empresa AND p.filial = f.codigo WHERE f.empresa = :e"
                            " ORDER BY f.codigo LIMIT 1",
            soci::use(e), soci::into(inicio, ii), soci::into(fim, fi);
        if (!m_base->Sessao().got_data()) return S_OK;
        Poe<uint16_t>(periodo10, kPeriodoInicial, static_cast<uint16_t>(ii == soci::i_ok ? inicio : 0));
        Poe<uint16_t>(periodo10, kPeriodoFinal, static_cast<uint16_t>(fi == soci::i_ok ? fim : 0));
        return S_OK;
    } catch (const std::exception&) {
        return kPradexBaseIndisponivel;
    }
}

HRESULT CConexaoFilial::LeFilial(uint16_t codigo, tagREG_FILIALPS* filial) {
    if (!filial) return static_cast<HRESULT>(0x80040858u);
    std::memset(filial, 0, sizeof *filial);
    if (!m_base) return kPradexNaoAberta;
    try {
        const std::string e = ParaBase(m_empresa);
        const long long c = codigo;
        std::string nome, uf;
        m_base->Sessao() << "SELECT nome, uf FROM filial WHERE empresa = :e AND codigo = :c", soci::use(e),
            soci::use(c), soci::into(nome), soci::into(uf);
        ContaLeituraPradex("filial");
        if (!m_base->Sessao().got_data()) return kPradexNaoEncontrado;
        Poe<uint16_t>(filial->cDados, kFilialCodigo, codigo);
        PoeTexto(filial->cDados, kFilialNome, DaBase(nome), 60);
        Poe<uint16_t>(filial->cDados, kFilialNumero, codigo);
        PoeTexto(filial->cDados, kFilialNomeRelatorio, DaBase(nome), kFilialTamanhoNomeRelatorio - 1);
        PoeTexto(filial->cDados, kFilialEstado, DaBase(uf), 2);
        return S_OK;
    } catch (const std::exception&) {
        return kPradexBaseIndisponivel;
    }
}

HRESULT CConexaoEmissora::LeTodas(std::vector<tagREG_EMISSORPS>* lista) {
    if (!lista) return static_cast<HRESULT>(0x80040858u);
    lista->clear();
    if (!m_base) return kPradexNaoAberta;
    try {
        const std::string e = ParaBase(m_empresa);
        soci::rowset<soci::row> linhas = (m_base->Sessao().prepare
                                          << "SELECT e.ponteiro, e.filial, c.numero_caixa, e.numero_serie"
                                             " FROM ecf e LEFT JOIN ecf_caixa c ON c.empresa = e.empresa"
                                             " AND c.ecf = e.ponteiro WHERE e.empresa = :e ORDER BY e.ponteiro",
                                          soci::use(e));
        for (const soci::row& r : linhas) {
            tagREG_EMISSORPS ecf{};
            Poe<int32_t>(ecf.cDados, kEmissoraPosicao, static_cast<int32_t>(r.get<long long>(0)));
            Poe<uint16_t>(ecf.cDados, kEmissoraFilial, static_cast<uint16_t>(r.get<long long>(1)));
            // An ECF without a cash number reads 0.
            const long long caixa = r.get_indicator(2) == soci::i_null ? 0 : r.get<long long>(2);
            Poe<uint16_t>(ecf.cDados, kEmissoraNumeroCaixa, static_cast<uint16_t>(caixa));
            PoeTexto(ecf.cDados, kEmissoraNumeroSerie, DaBase(r.get<std::string>(3)), kEmissoraTamanhoSerie);
            lista->push_back(ecf);
        }
        return S_OK;
    } catch (const std::exception&) {
        lista->clear();
        return kPradexBaseIndisponivel;
    }
}

HRESULT CConexaoFilial::GetTiposSistemas(TIPOS_SISTEMAS* tipos) {
    if (!tipos) return static_cast<HRESULT>(0x80040858u);
    std::memset(tipos, 0, sizeof *tipos);
    if (!m_base) return kPradexNaoAberta;
    try {
        const std::string e = ParaBase(m_empresa);
        std::string texto;
        m_base->Sessao() << "SELECT tipos_sistemas FROM empresa WHERE codigo = :e", soci::use(e), soci::into(texto);
        ContaLeituraPradex("tipos_sistemas");
        if (!m_base->Sessao().got_data()) return kPradexNaoEncontrado;
        for (size_t i = 0; i < sizeof tipos->cTipos && i < texto.size(); ++i) tipos->cTipos[i] = texto[i] == '1' ? 1 : 0;
        return S_OK;
    } catch (const std::exception&) {
        std::memset(tipos, 0, sizeof *tipos);
        return kPradexBaseIndisponivel;
    }
}

HRESULT CConexaoEmissora::Le(int32_t ponteiro, tagREG_EMISSORPS* emissora) {
    if (!emissora) return static_cast<HRESULT>(0x80040858u);
    std::memset(emissora, 0, sizeof *emissora);
    if (!m_base) return kPradexNaoAberta;
    try {
        const std::string e = ParaBase(m_empresa);
        const long long p = ponteiro;
        long long filial = 0, caixa = 0, n1 = 0, n2 = 0, n3 = 0, n4 = 0;
        std::string serie, texto;
        m_base->Sessao() << "SELECT e.filial, COALESCE(c.numero_caixa, 0), e.numero_serie,"
                            " COALESCE(n.natureza_produto, 0), COALESCE(n.natureza_especial, 0),"
                            " COALESCE(n.natureza_substituicao, 0), COALESCE(n.natureza_servico, 0),"
                            " COALESCE(n.texto_registro, '') FROM ecf e"
                            " LEFT JOIN ecf_caixa c ON c.empresa = e.empresa AND c.ecf = e.ponteiro"
                            " LEFT JOIN ecf_natureza n ON n.empresa = e.empresa AND n.ecf = e.ponteiro"
                            " WHERE e.empresa = :e AND e.ponteiro = :p",
            soci::use(e), soci::use(p), soci::into(filial), soci::into(caixa), soci::into(serie), soci::into(n1),
            soci::into(n2), soci::into(n3), soci::into(n4), soci::into(texto);
        ContaLeituraPradex("emissora");
        if (!m_base->Sessao().got_data()) return kPradexNaoEncontrado;
        uint8_t* d = emissora->cDados;
        Poe<int32_t>(d, kEmissoraPosicao, ponteiro);
        Poe<uint16_t>(d, kEmissoraFilial, static_cast<uint16_t>(filial));
        Poe<uint16_t>(d, kEmissoraNumeroCaixa, static_cast<uint16_t>(caixa));
        PoeTexto(d, kEmissoraNumeroSerie, DaBase(serie), kEmissoraTamanhoSerie);
        Poe<uint16_t>(d, kEmissoraNaturezaProduto, static_cast<uint16_t>(n1));
        Poe<uint16_t>(d, kEmissoraNaturezaEspecial, static_cast<uint16_t>(n2));
        Poe<uint16_t>(d, kEmissoraNaturezaSubstituicao, static_cast<uint16_t>(n3));
        Poe<uint16_t>(d, kEmissoraNaturezaServico, static_cast<uint16_t>(n4));
        PoeTexto(d, kEmissoraTexto, DaBase(texto), kEmissoraTamanhoTexto);
        return S_OK;
    } catch (const std::exception&) {
        std::memset(emissora, 0, sizeof *emissora);
        return kPradexBaseIndisponivel;
    }
}
