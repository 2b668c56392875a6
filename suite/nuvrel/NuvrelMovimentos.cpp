#include "suite/nuvrel/NuvrelMovimentos.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <exception>
#include <map>
#include <filesystem>
#include <memory>
#include <stdexcept>
#include <tuple>
#include <unordered_map>
#include <vector>

#include "contracts/local/ArquivosDPL.h"
#include "contracts/local/CupomCanceladoAberto.h"
#include "foundation/dates/DMA.h"
#include "foundation/errors/PontoMorte.h"
#include "foundation/files/ZTArqDyn.h"
#include "foundation/files/ZTArqEx.h"
#include "foundation/registry/Aplicativo.h"
#include "foundation/registry/Caminhos.h"
#include "foundation/registry/Diretorios.h"
#include "foundation/registry/ZTRegistry.h"
#include "foundation/text/Modulos.h"
#include "foundation/text/Texto.h"
#include "platform/win/ArquivoTemporario.h"
#include "platform/win/Descritor.h"
#include "platform/win/ZtRoot.h"
#include "printer/core/Lumeta.h"
#include "suite/centraldb/BaseCentral.h"
#include "suite/nuvrel/Nuvrel.h"
#include "suite/nuvrel/NuvrelItemImpresso.h"
#include "suite/nuvrel/NuvrelMovimentosCentrais.h"
#include "foundation/errors/PontosMorteCaixa.h"

namespace {

namespace fs = std::filesystem;

// The local files a movements file reads, by number.
enum : uint16_t {
    kCupons = 1, kTextos = 2, kItens = 3, kParcelas = 4, kCheques = 5, kMapas = 6, kAliquotasMapa = 7, kLogCOO = 8,
    kFormas = 16, kProdutos = 20, kServicos = 28,
};

// COO log kinds the file reads.
constexpr uint8_t kLogReducaoZ = 8, kLogFechamentoOK = 23;

// The printer's code of the non-fiscal document a log kind names, and its
// precedence when one COO has several entries: a non-fiscal receipt ("CN":
// supply 3, withdrawal 4) over a TEF receipt (7: a linked receipt "CD", or a
// managerial report "RG" when it moved the report counter) over a managerial
// report ("RG": promissory note 20, the menu's reports 6) over an X reading
// ("LX": 2, 31) over a fiscal-memory reading ("MF": 12). The entries that
// share a COO with a document printed nothing of their own: the operator
// change logs before its X reading (at the COO of the document before), a
// note that did not print at the receipt before it. Null for the other kinds.
struct SDocumentoNaoFiscal {
    const char* codigo = nullptr;
    int precedencia = 0;
};
SDocumentoNaoFiscal DocumentoNaoFiscal(uint8_t tipo, bool relatorioNovo) {
    switch (tipo) {
    case 3: case 4: return {"CN", 5};
    case 7: return {relatorioNovo ? "RG" : "CD", 4};
    case 6: case 20: return {"RG", 3};
    case 2: case 31: return {"LX", 2};
    case 12: return {"MF", 1};
    default: return {};
    }
}

// The kinds logged at a fiscal document's COO (coupon opened, closed,
// cancelled; the Z): no non-fiscal document has that COO.
bool LogDeDocumentoFiscal(uint8_t tipo) {
    switch (tipo) {
    case 5: case 8: case 9: case 10: case 18: case 19: case 23: return true;
    default: return false;
    }
}

// ---- fields

const auto Texto = &CampoTextoFiscal;
const auto Numero = &CampoNumeroFiscal;
const auto Digitos = &CampoDigitosFiscal;

// A money value (four implied decimals) in units of 10^-casas, half away
// from zero; a negative value has no field to go into.
uint64_t Casas(int64_t valor4, int casas) {
    int64_t divisor = 1;
    for (int i = casas; i < 4; ++i) divisor *= 10;
    if (valor4 < 0) throw std::range_error("valor negativo");
    return static_cast<uint64_t>((valor4 + divisor / 2) / divisor);
}
std::string Centavos(int64_t valor4, uint16_t largura) { return Numero(Casas(valor4, 2), largura); }
std::string Milesimos(int64_t valor4, uint16_t largura) { return Numero(Casas(valor4, 3), largura); }

std::string Dia(uint32_t dma) {
    if (dma == 0 || dma > 0xFFFF) return "00000000";
    uint16_t d = 0, m = 0, a = 0;
    DesmontaDMA(static_cast<DMA>(dma), &d, &m, &a);
    return Numero(a, 4) + Numero(m, 2) + Numero(d, 2);
}

std::string Hora(int32_t hhmmss) { return Numero(hhmmss > 0 ? static_cast<uint64_t>(hhmmss) : 0, 6); }

const auto Campo = &CampoRegistroLocal;

char SimNao(bool sim) { return sim ? 'S' : 'N'; }

// The printer's totaliser of a rate: "T1700" (ICMS), "S0500" (ISS).
std::string TotalizadorAliquota(bool icms, uint32_t centesimos) {
    return (icms ? "T" : "S") + Numero(centesimos, 4);
}

// The item's totaliser from its tax situation on the printer; a service's
// substitution, exempt and non-incidence totalisers are the ISS ones ("IS1").
std::string TotalizadorItem(const REG_DPL_CX_CI& item) {
    const auto centesimos = static_cast<uint32_t>(Casas(item.vAliquota, 2));
    switch (item.cSitTributariaECF) {
    case 'T': return TotalizadorAliquota(true, centesimos);
    case 'S': return TotalizadorAliquota(false, centesimos);
    case 'F': case 'I': case 'N': return std::string(1, item.cSitTributariaECF) + (ItemDeISS(item) ? "S1" : "1");
    default: return "";
    }
}

// ---- the copy taken under the writers' lock

// Whole records of `origem` into `destino` (`tamanho` 0: every byte). A
// missing source leaves no copy.
bool CopiaInteiros(const std::string& origem, const std::string& destino, size_t tamanho) {
    CDescritor de(::open(origem.c_str(), O_RDONLY | O_CLOEXEC));
    if (!de.Aberto()) return errno == ENOENT;
    struct stat st {};
    bool ok = ::fstat(de.Fd(), &st) == 0;
    CDescritor para(ok ? ::open(destino.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC | O_NOFOLLOW, 0600) : -1);
    ok = ok && para.Aberto();
    if (ok) {
        // A record a crash left half written at the end is not part of the file.
        uint64_t falta = static_cast<uint64_t>(st.st_size);
        if (tamanho) falta -= falta % tamanho;
        std::vector<char> bloco(1 << 16);
        while (ok && falta > 0) {
            const ssize_t n = ::read(de.Fd(), bloco.data(), std::min<uint64_t>(bloco.size(), falta));
            if (n < 0 && errno == EINTR) continue;
            ok = n > 0 && EscreveTudo(para.Fd(), std::string(bloco.data(), static_cast<size_t>(n)));
            if (ok) falta -= static_cast<uint64_t>(n);
        }
    }
    para.Fecha();
    de.Fecha();
    return ok;
}

constexpr const char* kPrefixoCopia = "movimentos-";
constexpr const char* kTravaCopia = "trava";

// Copies that a killed run left behind (they hold the consumers' names and
// documents): a copy whose lock is free has no living owner.
void RemoveCopiasAbandonadas(const std::string& pasta) {
    std::error_code ec;
    for (fs::directory_iterator it(pasta, ec), fim; !ec && it != fim; it.increment(ec)) {
        if (it->path().filename().string().rfind(kPrefixoCopia, 0) != 0) continue;
        CDescritor fd(::open((it->path() / kTravaCopia).c_str(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW));
        const bool livre = !fd.Aberto() || ::flock(fd.Fd(), LOCK_EX | LOCK_NB) == 0;
        std::error_code ecRemove;
        if (livre) fs::remove_all(it->path(), ecRemove);
    }
}

// Records appended to a file of the copy (created with its zero record when
// the local file was missing), written in blocks.
template <class R>
class CAnexo {
public:
    explicit CAnexo(const std::string& caminho)
        : m_fd(::open(caminho.c_str(), O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC | O_NOFOLLOW, 0600)) {
        struct stat st {};
        if (!m_fd.Aberto() || ::fstat(m_fd.Fd(), &st) != 0) throw std::runtime_error("cópia não gravada");
        m_proximo = static_cast<int32_t>(st.st_size / static_cast<off_t>(sizeof(R)));
        if (m_proximo == 0) Acrescenta(R{});
    }
    CAnexo(const CAnexo&) = delete;
    CAnexo& operator=(const CAnexo&) = delete;

    int32_t Proximo() const { return m_proximo; }
    int32_t Acrescenta(const R& r) {
        m_bloco.append(reinterpret_cast<const char*>(&r), sizeof r);
        if (m_bloco.size() >= (1u << 16)) Descarrega();
        return m_proximo++;
    }
    void Descarrega() {
        if (!EscreveTudo(m_fd.Fd(), m_bloco)) throw std::runtime_error("cópia não gravada");
        m_bloco.clear();
    }

private:
    CDescritor m_fd;
    int32_t m_proximo = 0;
    std::string m_bloco;
};

template <class R, class F>
void ParaCadaRegistro(const std::string& caminho, F&& f);

class CCopiaMovimentos {
public:
    CCopiaMovimentos() = default;
    ~CCopiaMovimentos() {
        std::error_code ec;
        if (!m_pasta.empty()) fs::remove_all(m_pasta, ec);
        m_trava.Fecha();
    }
    CCopiaMovimentos(const CCopiaMovimentos&) = delete;
    CCopiaMovimentos& operator=(const CCopiaMovimentos&) = delete;

    // Copies the coupon files while file 1 is held as its writers hold it,
    // then the Mapa Resumo files under file 6, then the COO log under file 8,
    // into a folder of its own, locked while this run lives.
    bool Faz(const std::string& pastaBase, const std::string& empresa) {
        const std::string temporaria = ZtPath("tmp/");
        std::error_code ec;
        fs::create_directories(temporaria, ec);
        RemoveCopiasAbandonadas(temporaria);
        std::string molde = temporaria + kPrefixoCopia + "XXXXXX";
        if (!::mkdtemp(molde.data())) return false;
        m_pasta = molde + "/";
        m_trava = CDescritor(
            ::open((m_pasta + kTravaCopia).c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC | O_NOFOLLOW, 0600));
        if (!m_trava.Aberto() || ::flock(m_trava.Fd(), LOCK_EX | LOCK_NB) != 0) return false;
        m_base = pastaBase;
        m_empresa = empresa;
        return CopiaSobTrava(kCupons, sizeof(REG_DPL_CX_CC),
                             {{kCupons, sizeof(REG_DPL_CX_CC)}, {kTextos, 0}, {kItens, sizeof(REG_DPL_CX_CI)},
                              {kParcelas, sizeof(REG_DPL_CX_CP)}, {kCheques, sizeof(REG_DPL_CX_CP_CHQ)}}) &&
               CopiaSobTrava(kMapas, sizeof(REG_DPL_MAPA_RESUMO),
                             {{kMapas, sizeof(REG_DPL_MAPA_RESUMO)}, {kAliquotasMapa, sizeof(REG_DPL_MR_ALIQ)}}) &&
               CopiaSobTrava(kLogCOO, sizeof(REG_DPL_LOGCOO), {{kLogCOO, sizeof(REG_DPL_LOGCOO)}});
    }

    // Appends the ECF's movements of the period that only the central
    // database holds, their pointers set to the copy's records (a payment
    // form by its local record number). Throws when they cannot be read.
    void AcrescentaCentrais(CBaseCentral& base, const SMovimentosECF& m) {
        CChavesLocais locais;
        ParaCadaRegistro<REG_DPL_CX_CC>(Caminho(kCupons), [&](const REG_DPL_CX_CC& r) { locais.Cupom(r); });
        ParaCadaRegistro<REG_DPL_MAPA_RESUMO>(Caminho(kMapas), [&](const REG_DPL_MAPA_RESUMO& r) { locais.Mapa(r); });
        ParaCadaRegistro<REG_DPL_LOGCOO>(Caminho(kLogCOO), [&](const REG_DPL_LOGCOO& r) { locais.Log(r); });
        std::unordered_map<uint16_t, uint16_t> formas;
        const auto locaisFormas = LeRegistrosLocais<REG_DPL_FORMAPGTO>(NomeArquivoLocal(m_base, kFormas, m_empresa));
        for (size_t n = 1; n < locaisFormas.size() && n <= 0xFFFF; ++n)
            formas.emplace(static_cast<uint16_t>(locaisFormas[n].iPonteiroFormaPgto), static_cast<uint16_t>(n));

        CMovimentosCentrais central(base, m.empresa, m.ecf, m.inicio, m.fim, locais);
        {
            CAnexo<REG_DPL_CX_CC> cupons(Caminho(kCupons));
            CAnexo<REG_DPL_CX_CI> itens(Caminho(kItens));
            CAnexo<REG_DPL_CX_CP> parcelas(Caminho(kParcelas));
            CZTArqDyn textos;
            m_primeiroCentral[kCupons] = cupons.Proximo();
            central.Cupons([&](const SCupomCentral& c) {
                REG_DPL_CX_CC cc = c.cupom;
                cc.lPonteiroItens = c.itens.empty() ? 0 : itens.Proximo();
                cc.iQtdItens = static_cast<uint16_t>(c.itens.size());
                for (const auto& i : c.itens) itens.Acrescenta(i);
                cc.lPonteiroParcelas = c.parcelas.empty() ? 0 : parcelas.Proximo();
                cc.iQtdParcelas = static_cast<uint16_t>(c.parcelas.size());
                for (REG_DPL_CX_CP p : c.parcelas) {
                    // A form the replica no longer has is named by no record.
                    const uint16_t pontForma = p.iPonteiroFormaPgto;   // out of the packed record
                    const auto forma = formas.find(pontForma);
                    p.iPonteiroFormaPgto = forma == formas.end() ? 0xFFFF : forma->second;
                    parcelas.Acrescenta(p);
                }
                cc.lPosTexto = 0;
                if (!c.texto.empty()) {
                    if (!textos.EstaAberto() &&
                        AbreArqDyn(Caminho(kTextos), &textos, CZTArqDyn::modeReadWrite | CZTArqDyn::shareDenyNone,
                                   TRUE) != 0)
                        throw std::runtime_error("cópia não gravada");
                    unsigned posicao = 0;
                    if (GravaArqDyn(&textos, c.texto, &posicao) != 0) throw std::runtime_error("cópia não gravada");
                    cc.lPosTexto = static_cast<int32_t>(posicao);
                }
                cupons.Acrescenta(cc);
                return true;
            });
            cupons.Descarrega();
            itens.Descarrega();
            parcelas.Descarrega();
        }
        {
            CAnexo<REG_DPL_MAPA_RESUMO> mapas(Caminho(kMapas));
            CAnexo<REG_DPL_MR_ALIQ> aliquotas(Caminho(kAliquotasMapa));
            m_primeiroCentral[kMapas] = mapas.Proximo();
            central.Mapas([&](const SMapaCentral& z) {
                REG_DPL_MAPA_RESUMO r = z.mapa;
                r.lPonteiroAliq = z.aliquotas.empty() ? 0 : aliquotas.Proximo();
                r.iQtdAliq = static_cast<uint16_t>(z.aliquotas.size());
                for (const auto& a : z.aliquotas) aliquotas.Acrescenta(a);
                mapas.Acrescenta(r);
                return true;
            });
            mapas.Descarrega();
            aliquotas.Descarrega();
        }
        CAnexo<REG_DPL_LOGCOO> log(Caminho(kLogCOO));
        m_primeiroCentral[kLogCOO] = log.Proximo();
        central.LogCOO([&](const REG_DPL_LOGCOO& l) {
            log.Acrescenta(l);
            return true;
        });
        log.Descarrega();
    }

    std::string Caminho(uint16_t numero) const { return m_pasta + std::to_string(numero); }

    // Where a record of file `numero` stands in the file's order: by day, the
    // central database's records of a day before the local ones, each source
    // in its own order.
    std::tuple<uint32_t, bool, int32_t> Ordem(uint16_t numero, uint32_t dia, int32_t registro) const {
        const auto primeiro = m_primeiroCentral.find(numero);
        const bool local = primeiro == m_primeiroCentral.end() || registro < primeiro->second;
        return {dia, local, registro};
    }

private:
    bool CopiaSobTrava(uint16_t principal, int tamanho, std::initializer_list<std::pair<uint16_t, size_t>> arquivos) {
        const std::string caminhoPrincipal = NomeArquivoLocal(m_base, principal, m_empresa);
        CZTArqEx trava;
        std::error_code ec;
        if (fs::exists(caminhoPrincipal, ec)) {
            trava.SetUsaCatalogo(0);
            if (trava.Abre(caminhoPrincipal.c_str(), 'G', tamanho, 0, 1) != 0) return false;
        }
        for (const auto& [numero, registro] : arquivos)
            if (!CopiaInteiros(NomeArquivoLocal(m_base, numero, m_empresa), Caminho(numero), registro)) return false;
        return true;
    }

    std::string m_pasta, m_base, m_empresa;
    CDescritor m_trava;
    std::unordered_map<uint16_t, int32_t> m_primeiroCentral;   // file -> its first central record
};

// A record file of the copy, read in order through the block cache.
template <class R>
class CLeitura {
public:
    explicit CLeitura(const std::string& caminho) {
        std::error_code ec;
        if (!fs::exists(caminho, ec)) return;
        m_arquivo.SetUsaCatalogo(0);
        m_arquivo.SetLimpaCacheAposGravar(false);
        if (m_arquivo.Abre(caminho.c_str(), 'L', sizeof(R), 0, 1) != 0) throw std::runtime_error("cópia ilegível");
        m_arquivo.AlocaCache(1 << 16);
        m_quantidade = std::max(0, m_arquivo.GetQuantidadeRegistros());
    }
    int Quantidade() const { return m_quantidade; }
    // Record n (1-based); false outside the file.
    bool Le(int32_t n, R* registro) {
        if (n < 1 || n > m_quantidade) return false;
        if (m_arquivo.LeRegistro(n, registro) != 0) throw std::runtime_error("cópia ilegível");
        return true;
    }

private:
    CZTArqEx m_arquivo;
    int m_quantidade = 0;
};

template <class R, class F>
void ParaCadaRegistro(const std::string& caminho, F&& f) {
    CLeitura<R> arquivo(caminho);
    R r{};
    for (int32_t n = 1; arquivo.Le(n, &r); ++n) f(r);
}

// ---- master data the records name

struct SItemCadastro {
    std::string codigo, descricao, unidade;
    int casasQuantidade = 3;
};

struct SCadastros {
    std::unordered_map<uint32_t, SItemCadastro> produtos, servicos;
    std::vector<REG_DPL_FORMAPGTO> formas;
};

template <class R>
void LeItensCadastro(const std::string& caminho, std::unordered_map<uint32_t, SItemCadastro>& saida,
                     uint32_t R::*ponteiro) {
    CLeitura<R> arquivo(caminho);
    R r{};
    for (int n = 1; arquivo.Le(n, &r); ++n)
        saida.emplace(r.*ponteiro,
                      SItemCadastro{Campo(r.cCodigo, sizeof r.cCodigo), Campo(r.cDescricao, sizeof r.cDescricao),
                                    Campo(r.cUnidade, sizeof r.cUnidade),
                                    r.cDecimaisQuantidade > 3 ? 3 : r.cDecimaisQuantidade});
}

SCadastros LeCadastros(const std::string& base, const std::string& empresa) {
    SCadastros c;
    LeItensCadastro<REG_DPL_PRODUTOS>(NomeArquivoLocal(base, kProdutos, empresa), c.produtos,
                                      &REG_DPL_PRODUTOS::lPonteiroProduto);
    LeItensCadastro<REG_DPL_SERVICOS>(NomeArquivoLocal(base, kServicos, empresa), c.servicos,
                                      &REG_DPL_SERVICOS::lPonteiroServico);
    c.formas = LeRegistrosLocais<REG_DPL_FORMAPGTO>(NomeArquivoLocal(base, kFormas, empresa));
    return c;
}

// ---- the records

struct SContexto {
    const SMovimentosECF& m;
    CCopiaMovimentos& copia;
    SCadastros cadastros;
    std::string serie;   // the serial's field, shared by every record
};

// The firmware version as the printer prints it: a maker that answers it as
// six bare digits (Daruma's "010002") prints "01.00.02".
std::string FirmwareComoImpresso(const std::string& versao) {
    if (versao.size() != 6 || !std::all_of(versao.begin(), versao.end(), [](char c) { return c >= '0' && c <= '9'; }))
        return versao;
    return versao.substr(0, 2) + "." + versao.substr(2, 2) + "." + versao.substr(4, 2);
}

std::string RegistroR01(const SMovimentosECF& m) {
    return "R01" + Texto(m.serie, 20) + Texto(m.marca, 20) + Texto(m.modelo, 20) + Texto(m.firmware, 10) +
           Digitos(m.empresaFiscal.cnpj, 14) + Texto("TOVRA ECF", 40) + Texto(m.versao, 12) + Texto(m.md5Lista, 32) +
           Dia(m.inicio) + Dia(m.fim);
}

struct SReducao {
    uint32_t data = 0;
    int32_t hora = 0;
};

std::string RegistroR02(const SContexto& c, const REG_DPL_MAPA_RESUMO& z, const SReducao& emissao) {
    return "R02" + c.serie + Numero(z.iContReducaoZ, 6) + Numero(z.lCOOFinal > 0 ? z.lCOOFinal : 0, 6) +
           Numero(z.iContador114, 6) + Dia(z.iDataMovimento) + Dia(emissao.data) + Hora(emissao.hora) +
           Centavos(z.vValorVendaBruta, 14);
}

std::string RegistroR03(const SContexto& c, const REG_DPL_MAPA_RESUMO& z, const std::string& totalizador,
                        int64_t valor) {
    return "R03" + c.serie + Numero(z.iContReducaoZ, 6) + Texto(totalizador, 7) + Centavos(valor, 13);
}
std::string RegistroR03(const SContexto& c, const REG_DPL_MAPA_RESUMO& z, const REG_DPL_MR_ALIQ& a) {
    return RegistroR03(c, z, TotalizadorAliquota(a.cEhAliquotaDeICMS != 0, a.iAliq), a.vValorAliq);
}

// The reduction's other partial totalisers, with the printer's names, those
// not zero: of ICMS, as the Mapa Resumo keeps them, substitution, exempt,
// non-incidence, discounts, surcharges and cancellations; of ISS, which the
// Mapa keeps only inside its ISS total, substitution, exempt,
// non-incidence, discounts, surcharges and cancellations summed from the
// reduction's coupons as the printer sums them (`iss`).
std::vector<std::pair<std::string, int64_t>> TotalizadoresParciais(const REG_DPL_MAPA_RESUMO& z,
                                                                   const STotaisISS& iss) {
    std::vector<std::pair<std::string, int64_t>> r;
    // Copies of the packed record's fields (a reference to one would be misaligned).
    const std::pair<const char*, int64_t> todos[] = {
        {"F1", int64_t{z.vValorSubTribut}},  {"I1", int64_t{z.vValorIsenta}},
        {"N1", int64_t{z.vValorNaoIncidencia}}, {"FS1", iss.substituicao},
        {"IS1", iss.isentos},                {"NS1", iss.naoIncidencia},
        {"DT", int64_t{z.vValorDescontos}},
        {"AT", int64_t{z.vValorAcrescimos}}, {"CAN-T", int64_t{z.vValorCancel}},
        {"DS", iss.descontos},               {"AS", iss.acrescimos},
        {"CAN-S", iss.cancelamentos},
    };
    for (const auto& [nome, valor] : todos)
        if (Casas(valor, 2) != 0) r.emplace_back(nome, valor);
    return r;
}

// An item as the printer printed it (NuvrelItemImpresso.h). The stored
// final value is not it: a discount given at the closing is spread over the
// items' final values.
SValoresItemImpresso ValoresItem(const REG_DPL_CX_CI& i, char arredondamento) {
    return ValoresItemImpresso(i, arredondamento);
}

// R04's figures as the printer totalled the coupon: the subtotal is what the
// items still sold came to (their net values), the closing's discount or
// surcharge the difference to the coupon's total (the header keeps none: a
// closing discount is spread over the items' final values). A coupon
// cancelled whole has every item marked cancelled, those taken off during
// the sale too, so its items cannot say which were still sold; but the
// spread moved only those items' final values, so the closing's adjustment
// is what every item's final value holds beyond its net, and the subtotal
// the total less it (a coupon cancelled while open: no adjustment, its
// subtotal its total).
struct SValoresCupom {
    int64_t subtotal = 0, desconto = 0, acrescimo = 0;
};
SValoresCupom ValoresCupom(const REG_DPL_CX_CC& cc, const std::vector<REG_DPL_CX_CI>& itens, char arredondamento) {
    SValoresCupom v;
    const int64_t total = static_cast<int64_t>(Casas(cc.vValorTotal, 2)) * 100;
    if (cc.cStatus == 1) {
        int64_t ajuste = 0;
        for (const auto& i : itens) ajuste += AjusteFechamentoItem(i, arredondamento);
        v.subtotal = total - ajuste;
    } else {
        for (const auto& i : itens)
            if (i.cCancelado != 1)
                v.subtotal += static_cast<int64_t>(Casas(ValoresItem(i, arredondamento).Liquido(), 2)) * 100;
    }
    if (total < v.subtotal) v.desconto = v.subtotal - total;
    else v.acrescimo = total - v.subtotal;
    return v;
}

// The consumer's name as the coupon printed it: a customer's whole name
// when the closing's message named it (a coupon ended on the printer, even
// if cancelled after, on a brand that prints that message), else the name
// the printer printed at the opening, cut to its field. A coupon cancelled
// while open never printed that message; one stored before that was kept is
// told by its payments.
std::string NomeImpresso(const SMovimentosECF& m, const REG_DPL_CX_CC& cc, const std::string& nome) {
    const bool fechou = cc.cStatus != 1 || (!CupomCanceladoAberto(cc) && cc.iQtdParcelas > 0);
    const bool mensagemComONome = cc.lPonteiroCliente != 0 && fechou && !m.semMensagemFechamento;
    if (mensagemComONome || !m.nomeImpresso) return nome;
    return m.nomeImpresso(nome);
}

std::string RegistroR04(const SContexto& c, const REG_DPL_CX_CC& cc, const std::vector<REG_DPL_CX_CI>& itens,
                        const std::string& cliente) {
    const SValoresCupom v = ValoresCupom(cc, itens, c.m.arredondamento);
    return "R04" + c.serie + Numero(static_cast<uint32_t>(cc.lNumeroCCF), 6) +
           Numero(static_cast<uint32_t>(cc.lNumeroCupom), 6) + Dia(cc.iDataEmissao) + Centavos(v.subtotal, 14) +
           Centavos(v.desconto, 13) + "V" + Centavos(v.acrescimo, 13) + "V" + Centavos(cc.vValorTotal, 14) +
           SimNao(cc.cStatus == 1) + Texto(NomeImpresso(c.m, cc, cliente), 40) +
           Digitos(std::string(cc.cCPF_CNPJ, strnlen(cc.cCPF_CNPJ, sizeof cc.cCPF_CNPJ)), 14);
}

// The decimals the coupon printed the unit price with. The item keeps the
// price as the printer took it (a brand that prints two decimals holds a
// three-decimal price at two), and a printer prints the third decimal only
// when it is used: so the price says it, not the product's record (a
// three-decimal product at 1,990 printed "1,99").
int CasasPrecoImpresso(const REG_DPL_CX_CI& i) { return i.vValorUnitario % 100 != 0 ? 3 : 2; }

std::string RegistroR05(const SContexto& c, const REG_DPL_CX_CC& cc, int numero, const REG_DPL_CX_CI& i) {
    static const SItemCadastro kDesconhecido{};
    const auto& mapa = i.cTipo == 1 ? c.cadastros.servicos : c.cadastros.produtos;
    const auto achado = mapa.find(static_cast<uint32_t>(i.lPonteiroProduto));
    const SItemCadastro& item = achado == mapa.end() ? kDesconhecido : achado->second;
    const bool cancelado = i.cCancelado == 1 || cc.cStatus == 1;
    const SValoresItemImpresso v = ValoresItem(i, c.m.arredondamento);
    return "R05" + c.serie + Numero(static_cast<uint32_t>(cc.lNumeroCupom), 6) +
           Numero(static_cast<uint32_t>(cc.lNumeroCCF), 6) + Numero(static_cast<uint32_t>(numero), 3) +
           Texto(item.codigo, 14) + Texto(item.descricao, 50) + Milesimos(i.vQuantidade, 9) +
           Texto(c.m.unidadeImpressa.empty() ? item.unidade : c.m.unidadeImpressa, 3) +
           Milesimos(i.vValorUnitario, 11) + Centavos(v.desconto, 13) + Centavos(v.acrescimo, 13) +
           Centavos(v.Liquido(), 14) + Texto(TotalizadorItem(i), 7) + SimNao(cancelado) +
           Milesimos(cancelado ? i.vQuantidade : 0, 9) + Centavos(cancelado ? v.Liquido() : 0, 13) +
           c.m.arredondamento + Numero(static_cast<uint32_t>(item.casasQuantidade), 1) +
           Numero(static_cast<uint32_t>(CasasPrecoImpresso(i)), 1);
}

std::string RegistroR06(const SContexto& c, const REG_DPL_LOGCOO& log, const char* denominacao) {
    return "R06" + c.serie + Numero(log.lCOO, 6) + Texto(denominacao, 2) + Dia(log.iData) + Hora(log.lHora);
}

// A payment as the printer registered it (an instalment typed for a coupon
// cancelled while open that never reached the printer has none): the amount
// handed in on the form, change included (the instalment net of change is
// the sale's, not the printer's), the amount the closing paid on the printer.
std::string RegistroR07(const SContexto& c, const REG_DPL_CX_CC& cc, const REG_DPL_CX_CP& p) {
    const auto& formas = c.cadastros.formas;
    const std::string forma =
        p.iPonteiroFormaPgto < formas.size() ? Campo(formas[p.iPonteiroFormaPgto].cNome, sizeof formas[0].cNome) : "";
    const bool estornado = cc.cStatus == 1;
    const int64_t registrado = p.vValorRecebido;
    return "R07" + c.serie + Numero(static_cast<uint32_t>(cc.lNumeroCupom), 6) +
           Numero(static_cast<uint32_t>(cc.lNumeroCCF), 6) + Texto(forma, 15) + Centavos(registrado, 13) +
           SimNao(estornado) + Centavos(estornado ? registrado : 0, 13);
}

std::string RegistroR99(const SContexto& c, const SContagemMovimentos& n) {
    std::string linha = "R99" + c.serie;
    for (int k = 1; k <= 7; ++k) linha += Numero(n.registros[k], 6);
    if (n.totalCentavos < 0) throw std::range_error("total negativo");
    return linha + Numero(static_cast<uint64_t>(n.totalCentavos), 16);
}

// ---- the file, a line at a time

bool NoPeriodo(const SMovimentosECF& m, uint32_t dia) { return dia != 0 && dia >= m.inicio && dia <= m.fim; }

// The coupons the file takes: this ECF's, issued in the period, each COO
// once (a coupon written again, as a crashed sale cancelled at the next
// start, counts by its last record).
class CCuponsDoPeriodo {
public:
    CCuponsDoPeriodo(const SMovimentosECF& m, const CCopiaMovimentos& copia, CLeitura<REG_DPL_CX_CC>& cupons)
        : m_cupons(cupons) {
        std::unordered_map<int32_t, int32_t> ultimo;
        REG_DPL_CX_CC cc{};
        for (int32_t n = 1; cupons.Le(n, &cc); ++n)
            if (Aceita(m, cc)) ultimo[static_cast<int32_t>(cc.lNumeroCupom)] = n;
        for (int32_t n = 1; cupons.Le(n, &cc); ++n) {
            if (!Aceita(m, cc) || ultimo[static_cast<int32_t>(cc.lNumeroCupom)] != n) continue;
            m_registros.push_back(copia.Ordem(kCupons, cc.iDataEmissao, n));
            m_itens += cc.iQtdItens;
            m_parcelas += cc.iQtdParcelas;
        }
        std::sort(m_registros.begin(), m_registros.end());
    }
    template <class F>
    void ParaCada(F&& f) {
        REG_DPL_CX_CC cc{};
        for (const auto& ordem : m_registros)
            if (m_cupons.Le(std::get<2>(ordem), &cc) && !f(cc)) return;
    }
    size_t Quantidade() const { return m_registros.size(); }
    size_t Itens() const { return m_itens; }
    size_t Parcelas() const { return m_parcelas; }

private:
    static bool Aceita(const SMovimentosECF& m, const REG_DPL_CX_CC& cc) {
        return cc.lNumeroCupom > 0 && cc.iPonteiroECF == m.ecf && NoPeriodo(m, cc.iDataEmissao);
    }
    CLeitura<REG_DPL_CX_CC>& m_cupons;
    std::vector<std::tuple<uint32_t, bool, int32_t>> m_registros;   // 12 bytes a coupon
    size_t m_itens = 0, m_parcelas = 0;
};

std::string NomeCliente(CZTArqDyn* textos, const REG_DPL_CX_CC& cc) {
    if (!textos || cc.lPosTexto <= 0) return {};
    std::string nome;
    try {
        if (LeArqDyn(textos, static_cast<unsigned>(cc.lPosTexto), &nome) != 0) return {};
    } catch (const std::exception&) {
        return {};   // an offset beyond the copy: a text that never reached the file
    }
    return nome;
}

// A record's place in the copy: its day, central before local, its number.
using OrdemCopia = std::tuple<uint32_t, bool, int32_t>;
using Reducoes = std::vector<std::pair<OrdemCopia, REG_DPL_MAPA_RESUMO>>;

// The ECF's reductions of the period, in the copy's order.
Reducoes ReducoesDoPeriodo(SContexto& c, CLeitura<REG_DPL_MAPA_RESUMO>& mapas) {
    const SMovimentosECF& m = c.m;
    Reducoes reducoes;
    REG_DPL_MAPA_RESUMO z{};
    for (int32_t r = 1; mapas.Le(r, &z); ++r)
        if (z.iPonteiroECF == m.ecf && NoPeriodo(m, z.iDataMovimento))
            reducoes.emplace_back(c.copia.Ordem(kMapas, z.iDataMovimento, r), z);
    std::sort(reducoes.begin(), reducoes.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
    return reducoes;
}

// Each reduction's ISS partial totalisers, from its coupons and their items.
std::vector<STotaisISS> TotaisISSDasReducoes(const SMovimentosECF& m, const Reducoes& reducoes,
                                             CCuponsDoPeriodo& doPeriodo, CLeitura<REG_DPL_CX_CI>& itens) {
    std::vector<STotaisISS> totaisISS(reducoes.size());
    if (!reducoes.empty()) {
        REG_DPL_CX_CI item{};
        doPeriodo.ParaCada([&](const REG_DPL_CX_CC& cc) {
            for (size_t k = 0; k < reducoes.size(); ++k) {
                if (!CupomDaReducao(reducoes[k].second, cc)) continue;
                for (int p = 0; cc.lPonteiroItens > 0 && p < cc.iQtdItens; ++p)
                    if (itens.Le(cc.lPonteiroItens + p, &item))
                        SomaItemTotaisISS(totaisISS[k], cc, item, m.arredondamento);
                break;
            }
            return true;
        });
    }
    return totaisISS;
}

// What the ECF's COO log gives: the day and time of each Z (by its COO) and
// the non-fiscal documents of the period, in the copy's order.
struct SLogDoECF {
    std::unordered_map<uint32_t, SReducao> emissaoZ;
    std::vector<std::pair<OrdemCopia, const char*>> naoFiscais;
};

SLogDoECF LeLogDoECF(SContexto& c, CLeitura<REG_DPL_LOGCOO>& log) {
    const SMovimentosECF& m = c.m;
    SLogDoECF lido;
    std::unordered_map<uint32_t, SReducao>& emissaoZ = lido.emissaoZ;
    // The non-fiscal documents (R06): one per COO, by the precedence of its
    // entries' kinds (the central database keeps no order within a COO). A
    // TEF receipt is a report when its report counter passed every counter
    // logged at a lower COO.
    std::map<uint32_t, uint32_t> relatoriosAte;   // COO -> highest report counter logged at it
    std::unordered_map<uint32_t, bool> cooFiscal;
    REG_DPL_LOGCOO l{};
    for (int32_t r = 1; log.Le(r, &l); ++r) {
        if (l.iPonteiroECF != m.ecf) continue;
        // Read out of the packed record: the maps and std::max take them by reference.
        const uint32_t coo = l.lCOO, crg = l.lCRG;
        if ((l.cTipoOperacao == kLogReducaoZ || l.cTipoOperacao == kLogFechamentoOK) && !emissaoZ.count(coo))
            emissaoZ[coo] = {l.iData, l.lHora};
        relatoriosAte[coo] = std::max(relatoriosAte[coo], crg);
        if (LogDeDocumentoFiscal(l.cTipoOperacao)) cooFiscal[coo] = true;
    }
    uint32_t maior = 0;
    std::unordered_map<uint32_t, uint32_t> relatoriosAntes;   // COO -> highest counter at lower COOs
    for (const auto& [coo, crg] : relatoriosAte) {
        relatoriosAntes[coo] = maior;
        maior = std::max(maior, crg);
    }
    struct SNaoFiscal {
        std::tuple<uint32_t, bool, int32_t> ordem;   // the copy's order: day, central before local, record
        SDocumentoNaoFiscal documento;
    };
    std::unordered_map<uint32_t, SNaoFiscal> porCOO;
    for (int32_t r = 1; log.Le(r, &l); ++r) {
        const uint32_t coo = l.lCOO;   // out of the packed record: the maps take it by reference
        if (l.iPonteiroECF != m.ecf || !NoPeriodo(m, l.iData) || cooFiscal.count(coo)) continue;
        const auto antes = relatoriosAntes.find(coo);
        const bool relatorioNovo = antes == relatoriosAntes.end() || l.lCRG > antes->second;
        const SDocumentoNaoFiscal d = DocumentoNaoFiscal(l.cTipoOperacao, relatorioNovo);
        if (!d.codigo) continue;
        auto& atual = porCOO[coo];
        if (d.precedencia > atual.documento.precedencia) atual = {c.copia.Ordem(kLogCOO, l.iData, r), d};
    }
    std::vector<std::pair<OrdemCopia, const char*>>& naoFiscais = lido.naoFiscais;   // in order
    for (const auto& [coo, d] : porCOO) naoFiscais.emplace_back(d.ordem, d.documento.codigo);
    std::sort(naoFiscais.begin(), naoFiscais.end());
    return lido;
}

bool EscreveMovimentos(SContexto& c, CSaidaLinhas& saida, SContagemMovimentos& n) {
    const SMovimentosECF& m = c.m;
    CLeitura<REG_DPL_CX_CC> cupons(c.copia.Caminho(kCupons));
    CLeitura<REG_DPL_CX_CI> itens(c.copia.Caminho(kItens));
    CLeitura<REG_DPL_CX_CP> parcelas(c.copia.Caminho(kParcelas));
    CLeitura<REG_DPL_MAPA_RESUMO> mapas(c.copia.Caminho(kMapas));
    CLeitura<REG_DPL_MR_ALIQ> aliquotas(c.copia.Caminho(kAliquotasMapa));
    CLeitura<REG_DPL_LOGCOO> log(c.copia.Caminho(kLogCOO));
    CCuponsDoPeriodo doPeriodo(m, c.copia, cupons);

    const Reducoes reducoes = ReducoesDoPeriodo(c, mapas);
    const std::vector<STotaisISS> totaisISS = TotaisISSDasReducoes(m, reducoes, doPeriodo, itens);
    size_t totalizadores = 0;
    for (size_t k = 0; k < reducoes.size(); ++k)
        totalizadores += reducoes[k].second.iQtdAliq + TotalizadoresParciais(reducoes[k].second, totaisISS[k]).size();
    const SLogDoECF lidoDoLog = LeLogDoECF(c, log);
    const auto& emissaoZ = lidoDoLog.emissaoZ;
    const auto& naoFiscais = lidoDoLog.naoFiscais;
    REG_DPL_LOGCOO l{};
    const size_t total = 2 + reducoes.size() + totalizadores + doPeriodo.Quantidade() + doPeriodo.Itens() +
                         naoFiscais.size() + doPeriodo.Parcelas();
    saida.Previstas(total);
    bool ok = true;
    const auto escreve = [&](int tipo, const std::string& linha) {
        ok = ok && saida.Linha(linha);
        if (ok) ++n.registros[tipo];
        return ok;
    };

    escreve(1, RegistroR01(m));
    for (const auto& [ordem, reducao] : reducoes) {
        const auto e = emissaoZ.find(static_cast<uint32_t>(reducao.lCOOFinal));
        escreve(2, RegistroR02(c, reducao, e == emissaoZ.end() ? SReducao{} : e->second));
    }
    for (size_t r = 0; r < reducoes.size(); ++r) {
        const REG_DPL_MAPA_RESUMO& reducao = reducoes[r].second;
        REG_DPL_MR_ALIQ a{};
        for (int k = 0; ok && reducao.lPonteiroAliq > 0 && k < reducao.iQtdAliq; ++k)
            if (aliquotas.Le(reducao.lPonteiroAliq + k, &a)) escreve(3, RegistroR03(c, reducao, a));
        for (const auto& [nome, valor] : TotalizadoresParciais(reducao, totaisISS[r]))
            if (ok) escreve(3, RegistroR03(c, reducao, nome, valor));
    }

    CZTArqDyn textos;
    std::error_code ec;
    const bool comTextos = fs::exists(c.copia.Caminho(kTextos), ec) &&
                           AbreArqDyn(c.copia.Caminho(kTextos), &textos,
                                      CZTArqDyn::modeRead | CZTArqDyn::shareDenyNone, FALSE) == 0;
    doPeriodo.ParaCada([&](const REG_DPL_CX_CC& cc) {
        std::vector<REG_DPL_CX_CI> doCupom;
        REG_DPL_CX_CI i{};
        for (int k = 0; cc.lPonteiroItens > 0 && k < cc.iQtdItens; ++k)
            if (itens.Le(cc.lPonteiroItens + k, &i)) doCupom.push_back(i);
        if (!escreve(4, RegistroR04(c, cc, doCupom, NomeCliente(comTextos ? &textos : nullptr, cc)))) return false;
        if (cc.cStatus != 1) n.totalCentavos += static_cast<int64_t>(Casas(cc.vValorTotal, 2));
        return true;
    });
    doPeriodo.ParaCada([&](const REG_DPL_CX_CC& cc) {
        REG_DPL_CX_CI i{};
        for (int k = 0; ok && cc.lPonteiroItens > 0 && k < cc.iQtdItens; ++k)
            if (itens.Le(cc.lPonteiroItens + k, &i)) escreve(5, RegistroR05(c, cc, k + 1, i));
        return ok;
    });
    for (size_t k = 0; ok && k < naoFiscais.size(); ++k)
        if (log.Le(std::get<2>(naoFiscais[k].first), &l)) escreve(6, RegistroR06(c, l, naoFiscais[k].second));
    doPeriodo.ParaCada([&](const REG_DPL_CX_CC& cc) {
        REG_DPL_CX_CP p{};
        for (int k = 0; ok && cc.lPonteiroParcelas > 0 && k < cc.iQtdParcelas; ++k)
            if (parcelas.Le(cc.lPonteiroParcelas + k, &p) && !(CupomCanceladoAberto(cc) && ParcelaNaoRegistrada(p)))
                escreve(7, RegistroR07(c, cc, p));
        return ok;
    });
    return ok && saida.Linha(RegistroR99(c, n));
}

bool CodigoEmpresaSeguro(const std::string& empresa) {
    return !empresa.empty() && empresa.find('/') == std::string::npos && empresa.find('\\') == std::string::npos &&
           empresa.find("..") == std::string::npos;
}

// ---- the entry

bool GeraMovimentos(const SPeriodoFiscal& periodo, ArquivosGerados& gerados) {
    REG_DPL_CONTROLE controle{};
    if (!ControleFiscalDaEmpresa(&controle)) return false;
    SMovimentosECF m;
    if (!SerieImpressoraFiscal(&m.serie)) return false;
    bool trunca = false;
    if (!VerificaTruncamento(trunca)) {
        MostraAvisoFiscal(TextoImpressoraFiscal("Não foi possível ler a forma de arredondamento da impressora."),
                          true);
        return false;
    }
    m.arredondamento = trunca ? 'T' : 'A';
    m.pastaBase = PastaBaseLocal();
    m.empresa = CodigoEmpresa(controle);
    m.ecf = controle.iPonteiroECF;
    m.inicio = periodo.inicio;
    m.fim = periodo.fim;
    m.empresaFiscal = EmpresaFiscal(controle);
    std::string modelo, porta, cheque;
    PegaModeloPortaRegistry(&modelo, &porta, &cheque);
    modelo = TextoAparado(modelo);
    const auto espaco = modelo.find(' ');
    m.marca = modelo.substr(0, espaco);
    // Elgin's item sale carries no unit: the printer records each item as "UN".
    if (ParaMaiusculas(m.marca) == "ELGIN") m.unidadeImpressa = "UN";
    // A brand whose closing prints no message: the name stands as the opening printed it.
    bool mensagemImpressa = false;
    if (!MensagemFechamentoImpressa(&mensagemImpressa)) {
        MostraAvisoFiscal(TextoImpressoraFiscal("Não foi possível ler a impressora fiscal."), true);
        return false;
    }
    m.semMensagemFechamento = !mensagemImpressa;
    m.nomeImpresso = [](const std::string& nome) {
        std::string impresso;
        if (!NomeConsumidorImpresso(nome, &impresso))
            throw std::runtime_error("a impressora fiscal não informou o nome do consumidor impresso");
        return impresso;
    };
    m.modelo = espaco == std::string::npos ? "" : TextoAparado(modelo.substr(espaco + 1));
    char firmware[260] = {};
    if (VersaoFirmware(firmware)) m.firmware = FirmwareComoImpresso(TextoAparado(firmware));
    m.versao = VersaoPAF(CampoRegistroLocal(controle.cUF, sizeof controle.cUF));
    std::string instalacao = PegaDiretorioInstalacao(kModuloCaixa);
    if (!instalacao.empty() && instalacao.front() == '/') {
        instalacao.erase(instalacao.rfind('/') + 1);
        char md5[260] = {};
        if (_JQL_GerarMD5_Arquivo(ConcatenaCaminho(instalacao, "Tovra ECF.txt").c_str(), md5)) m.md5Lista = md5;
    }
    CBaseCentral central;
    if (!AbreBaseCentral(central)) return false;
    m.central = &central;
    const std::string caminho =
        ConcatenaCaminho(periodo.pasta, NomeArquivoFiscal("Movimentos", m.serie, SufixoPeriodo(periodo)));
    return GravaMovimentosECF(m, caminho, gerados);
}

}  // namespace

bool GravaMovimentosECF(const SMovimentosECF& m, const std::string& caminho, ArquivosGerados& gerados,
                        SContagemMovimentos* contagem) {
    if (m.pastaBase.empty() || !CodigoEmpresaSeguro(m.empresa) || m.ecf == 0) {
        MostraAvisoFiscal("Não foi possível localizar os movimentos do ECF.", true);
        return false;
    }
    CArquivoFiscal arquivo(caminho);
    if (!arquivo.PodeGravar()) return false;
    CCopiaMovimentos copia;
    if (!copia.Faz(m.pastaBase, m.empresa)) {
        MostraAvisoFiscal("Não foi possível ler os movimentos do ECF.", true);
        return false;
    }
    if (m.central) {
        try {
            copia.AcrescentaCentrais(*m.central, m);
        } catch (const std::exception& e) {
            MostraAvisoFiscal(std::string("Não foi possível ler os movimentos do ECF na base de dados central.\n\n") +
                                  e.what(),
                              true);
            return false;
        }
    }
    // The till may store coupons again from here on.
    PontoMorte(morte::MovimentosCopiados);
    SContagemMovimentos n;
    bool cancelado = false;
    bool ok = false;
    std::string motivo;
    try {
        SContexto c{m, copia, LeCadastros(m.pastaBase, m.empresa), Texto(m.serie, 20)};
        ok = arquivo.GravaLinhas(
            "Movimentos por ECF", [&](CSaidaLinhas& saida) { return EscreveMovimentos(c, saida, n); }, &cancelado);
    } catch (const std::exception& e) {
        ok = false;
        motivo = std::string("\n\n") + e.what();
    }
    if (!ok) {
        arquivo.Descarta();
        if (!cancelado) MostraAvisoFiscal("Não foi possível gravar o arquivo " + caminho + "." + motivo, true);
        return false;
    }
    if (!ConcluiArquivoFiscal(arquivo, gerados)) return false;
    if (contagem) *contagem = n;
    return true;
}

bool _JQL_Movimentos(int32_t, int32_t, int32_t, int32_t, int32_t) {
    // The till passes zeros: the bound ECF, over the period the dialog asks.
    SPedidoPeriodo pedido{"Movimentos por ECF", "Movimentos", true, {{"Movimentos por ECF", false}}, ""};
    return ExecutaEntradaFiscal(pedido, PeriodoFiscalInicial(pedido), GeraMovimentos);
}
