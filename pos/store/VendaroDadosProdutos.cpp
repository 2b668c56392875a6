// Master-data readers of products, services and their tax records, price
// tables and grades.
#include <sys/stat.h>

#include <cstring>
#include <map>
#include <memory>

#include "foundation/files/ZTArqEx.h"
#include "foundation/registry/Caminhos.h"
#include "foundation/text/Texto.h"
#include "platform/win/MessageBox.h"
#include "pos/store/AliquotaProduto.h"
#include "pos/store/ArquivoLocal.h"
#include "pos/store/DadosCupomFiscal.h"
#include "pos/store/IndicePISCOFINS.h"
#include "pos/store/IndiceProdutos.h"
#include "pos/store/LeituraCadastro.h"
#include "pos/store/VendaroDados.h"
#include "pos/store/ZTAppInfo.h"
#include "pos/store/Legendas.h"

namespace {

// Searches fixed-length record files for a key and copies the matching record into the caller's
// buffer, by a scan or, for products and PIS/COFINS, by an index whose answer is checked against
// the record read. Parent records carry a first record number and a count, and the child lookups
// follow that run to rates, kit components, price items or grade items. Two reader classes keep
// their file and index open across lookups, so the list methods pay for one opening. The public
// lookups that fill a single record clear it before they search. In the rate lookups true may come
// with a cleared record, which means that nothing applied.
constexpr const char* kTituloTovra = "Tovra ECF";

// Waits until the operator closes the box, so a price lookup that reports an error returns to its
// caller after that moment.
void MostraErro(const char* texto, const char* titulo) {
    MessageBoxA(nullptr, texto, titulo, MB_OK | MB_ICONERROR | MB_SYSTEMMODAL);
}

// Presence test of a master-data file: a name the system finds is there
// (one look, not an opening with the sharing locks taken and dropped); one
// it does not find gets the full test, which tells a missing folder apart.
bool Presente(uint16_t numero, const std::string& empresa) {
    std::string caminho;
    // A path that cannot be built counts as an absent file.
    if (!ZtCaminhoArquivoLocal(numero, empresa, &caminho)) return false;
    struct stat estado {};
    if (::stat(caminho.c_str(), &estado) == 0) return true;
    return ArquivoExiste(caminho);
}

// The key of a product lookup: its pointer or its code text.
struct ChaveProduto {
    // Selects which of the two fields below is compared; the other is ignored, so a lookup by
    // pointer can leave codigo empty.
    bool porCodigo = false;
    uint32_t ponteiro = 0;
    std::string codigo;   // trimmed once, as the scan compares it
    bool Casa(const REG_DPL_PRODUTOS& p) const {
        return porCodigo ? ZtChaveTextoIgual(p.cCodigo, sizeof p.cCodigo, codigo) : p.lPonteiroProduto == ponteiro;
    }
};

// File 20 opened for any number of product lookups. The index beside it,
// when it describes that very file (its identity taken before the open and
// unchanged after it), names the record to read, which is checked; anything
// else scans.
class CLeitorProdutos {
public:
    // A failure here is not reported at once: m_aberto stays false and Procura then answers false
    // for whatever key it gets.
    explicit CLeitorProdutos(const std::string& empresa) {
        std::string caminho;
        if (!ZtCaminhoArquivoLocal(ARQ_DPL_PRODUTOS, empresa, &caminho)) return;
        ZtIdentidadeArquivo antes;
        const bool temIdentidade = ZtIndiceProdutosAtivo() && ZtIdentidadeCaminho(caminho, &antes);
        if (ZtAbreArquivoLocal(m_a20, caminho, 'L', sizeof(REG_DPL_PRODUTOS), false) != 0) return;
        m_n = ZtQuantidadeRegistros(m_a20);
        // An empty file is treated like one that did not open, since no lookup could succeed in
        // it.
        if (m_n < 1) return;
        m_aberto = true;
        ZtIdentidadeArquivo depois;
        // Equal identities on both sides of the open show that the path still named the same file.
        // Had it been replaced in between, the index could describe one file while m_a20 reads
        // another, so the index is left out and lookups scan.
        if (temIdentidade && ZtIdentidadeCaminho(caminho, &depois) && depois == antes)
            m_temIndice = m_indice.Prepara(caminho, antes, m_a20);
    }

    // The first product with the key, and its record number.
    bool Procura(const ChaveProduto& chave, REG_DPL_PRODUTOS* saida, int32_t* registro) {
        if (!m_aberto) return false;
        if (m_temIndice) {
            int32_t r = 0;
            const auto resposta = chave.porCodigo ? m_indice.ProcuraCodigo(ZtChaveCodigoProduto(chave.codigo), &r)
                                                  : m_indice.ProcuraPonteiro(chave.ponteiro, &r);
            REG_DPL_PRODUTOS lido{};
            // An answer from the index is a proposal: the number must lie within the count taken
            // at opening, the record must be readable and it must carry the key. If one of these
            // fails, or the index names no record, control falls to the scan below, so a miss in
            // the index still costs a pass over the file.
            if (resposta == ZtRespostaIndice::registro && r <= m_n && m_a20.LeRegistro(r, &lido) == 0 &&
                chave.Casa(lido)) {
                *saida = lido;
                // Written on a hit and left alone on a miss, so callers that hand out the number
                // set it to 0 beforehand.
                if (registro) *registro = r;
                return true;
            }
        }
        for (int r = 1; r <= m_n; ++r) {
            REG_DPL_PRODUTOS lido{};
            // An unreadable record ends the search as not found, even if a later record holds the
            // key; skipping it could return a product that is not the first with that key.
            if (m_a20.LeRegistro(r, &lido) != 0) return false;
            if (!chave.Casa(lido)) continue;
            *saida = lido;
            if (registro) *registro = r;
            return true;
        }
        return false;
    }

private:
    CZTArqEx m_a20;
    // Record count taken once at opening; it bounds both the scan and the numbers accepted from
    // the index.
    int m_n = 0;
    // m_aberto means open with at least one record; m_temIndice is set once in the constructor and
    // decides whether Procura asks m_indice first.
    bool m_aberto = false, m_temIndice = false;
    CZTIndiceProdutos m_indice;
};

// The first product of file 20 with the key, and its record number; the file
// is opened for this call.
bool ProcuraProduto(const std::string& empresa, const ChaveProduto& chave, REG_DPL_PRODUTOS* saida,
                    int32_t* registro) {
    // The reader is a temporary that ends with this statement, so the path, the open and the index
    // are paid for again on the next call. Lists of pointers belong in LeProdutos, which keeps one
    // reader.
    return CLeitorProdutos(empresa).Procura(chave, saida, registro);
}

// The rates of a product are consecutive records: lPonteiroAliquotas 40 with iQtdAliquotas 3
// stands for records 40, 41 and 42.
bool LeAliquotasDoProduto(const std::string& empresa, const REG_DPL_PRODUTOS& p,
                          std::vector<REG_DPL_PRODUTOS_ALIQUOTAS>& lista) {
    return ZtLeFilhosCadastro<REG_DPL_PRODUTOS_ALIQUOTAS>(ARQ_DPL_PRODUTOS_ALIQUOTAS, empresa, p.lPonteiroAliquotas,
                                                          p.iQtdAliquotas, lista);
}

// Looks at the first byte alone, so a fixed-width field that fills its whole width without a
// terminator can be passed.
bool Vazio(const char* texto) { return texto[0] == 0; }

}  // namespace

// ---------------------------------------------------------------- products

bool CVendaroDados::LeProduto(const std::string& empresa, int32_t ponteiro, REG_DPL_PRODUTOS* produto) {
    if (!produto) return false;
    // Cleared before the pointer is tested, so a refused pointer also leaves zeros instead of an
    // earlier product.
    LimpaRegistros(produto, 1);
    // Must come before the cast below: 0 would match a record whose pointer field is zero, and -1
    // would become the key 4294967295.
    if (ponteiro < 1) return false;
    ChaveProduto chave;
    chave.ponteiro = static_cast<uint32_t>(ponteiro);
    return ProcuraProduto(empresa, chave, produto, nullptr);
}

// Adds to the caller's map without clearing it. A pointer that is not found gets no entry, so
// callers detect a missing product by its absence from the map.
void CVendaroDados::LeProdutos(const std::string& empresa, const std::vector<int32_t>& ponteiros,
                               std::map<int32_t, REG_DPL_PRODUTOS>* produtos) {
    if (!produtos) return;
    std::unique_ptr<CLeitorProdutos> leitor;
    for (int32_t ponteiro : ponteiros) {
        // Entries already in the map serve as a cache and are not read again, which also covers a
        // pointer listed twice once it was found. One that was not found is searched again at its
        // next appearance.
        if (ponteiro < 1 || produtos->count(ponteiro)) continue;
        // Opened at the first pointer that needs reading; a list already answered by the map does
        // not touch the file.
        if (!leitor) leitor = std::make_unique<CLeitorProdutos>(empresa);
        ChaveProduto chave;
        chave.ponteiro = static_cast<uint32_t>(ponteiro);
        REG_DPL_PRODUTOS p{};
        if (leitor->Procura(chave, &p, nullptr)) (*produtos)[ponteiro] = p;
    }
}

bool CVendaroDados::LeProdutoCompleto(const std::string& empresa, int32_t ponteiro, REG_DPL_PRODUTOS* produto,
                                      std::vector<REG_DPL_PRODUTOS_ALIQUOTAS>* aliquotas) {
    // The list is emptied before the product is searched, so a failed call cannot leave the rates
    // of an earlier product.
    if (aliquotas) aliquotas->clear();
    // Also covers a null produto, which LeProduto refuses, so the dereference further down is
    // reached with a valid pointer.
    if (!LeProduto(empresa, ponteiro, produto)) return false;
    if (!aliquotas) return true;
    // When this fails the result is false although *produto is already filled.
    return LeAliquotasDoProduto(empresa, *produto, *aliquotas);
}

bool CVendaroDados::LeProdutoAliquotas(const std::string& empresa, _REG_POSICAO_PRODUTOPS posicao, int32_t* registro,
                                       REG_DPL_PRODUTOS* produto, std::vector<REG_DPL_PRODUTOS_ALIQUOTAS>* aliquotas) {
    if (!registro || !produto) return false;
    *registro = 0;
    LimpaRegistros(produto, 1);
    // No product (a pointer below 1 read as a 32-bit key): the file is not opened.
    if (static_cast<int32_t>(posicao.lPonteiroProduto) < 1) return false;
    // The list is not emptied: the rates are appended to what it holds.
    ChaveProduto chave;
    chave.ponteiro = posicao.lPonteiroProduto;
    // The record number comes from the same search, so *registro and *produto describe one record
    // of the file.
    if (!ProcuraProduto(empresa, chave, produto, registro)) return false;
    // A product without rates succeeds here with the list untouched. If the rates cannot be read
    // the result is false, with the product and its number already filled in.
    if (aliquotas && produto->iQtdAliquotas > 0) return LeAliquotasDoProduto(empresa, *produto, *aliquotas);
    return true;
}

bool CVendaroDados::LocalizaProdutoPorTexto(const std::string& empresa, const std::string& codigo, int32_t* registro,
                                            REG_DPL_PRODUTOS* produto) {
    if (!registro || !produto) return false;
    *registro = 0;
    LimpaRegistros(produto, 1);
    // An empty text is a key too: the first product without a code.
    ChaveProduto chave;
    chave.porCodigo = true;
    // Trimmed here because Casa expects a trimmed key; the same text also feeds the index key when
    // the index is asked.
    chave.codigo = ZtAparaTexto(codigo);
    return ProcuraProduto(empresa, chave, produto, registro);
}

bool CVendaroDados::LeAliquotaProduto(const std::string& empresa, int32_t ponteiro, uint16_t filial,
                                      const std::string& uf, uint8_t seletor, REG_DPL_PRODUTOS_ALIQUOTAS* aliquota) {
    if (!aliquota) return false;
    LimpaRegistros(aliquota, 1);
    REG_DPL_PRODUTOS produto{};
    // No rates list is passed, so this reads just the product record; walking its rates and
    // choosing one is left to LeAliquotaDoProduto.
    if (!LeProdutoCompleto(empresa, ponteiro, &produto)) return false;
    return LeAliquotaDoProduto(empresa, produto, filial, uf, seletor, aliquota);
}

// Chooses one rate for a branch, state and selector in a single pass over the product's run of
// records, keeping the best candidate so far in *aliquota. For filial 3 and uf SP, the records (0,
// blank), (0, SP), (3, blank) end with the second: it replaces the general one, and once a state
// is held the third is not taken. The order of the records therefore matters. True with a cleared
// record means that no rate fitted.
bool LeAliquotaDoProduto(const std::string& empresa, const REG_DPL_PRODUTOS& produto, uint16_t filial,
                         const std::string& uf, uint8_t seletor, REG_DPL_PRODUTOS_ALIQUOTAS* aliquota) {
    if (!aliquota) return false;
    LimpaRegistros(aliquota, 1);
    // Having no rates is a valid answer, given before the presence test so that such a product
    // does not depend on the rates file.
    if (produto.lPonteiroAliquotas <= 0 || produto.iQtdAliquotas == 0) return true;
    if (!Presente(ARQ_DPL_PRODUTOS_ALIQUOTAS, empresa)) return false;
    CZTArqEx a23;
    if (!ZtAbreCadastro(ARQ_DPL_PRODUTOS_ALIQUOTAS, empresa, a23, sizeof(REG_DPL_PRODUTOS_ALIQUOTAS))) return false;
    for (int i = 0; i < produto.iQtdAliquotas; ++i) {
        REG_DPL_PRODUTOS_ALIQUOTAS c{};
        // A candidate from an earlier record may already be in *aliquota at this point, so callers
        // must test the result before using it.
        if (a23.LeRegistro(produto.lPonteiroAliquotas + i, &c) != 0) return false;
        // cAplicabilidade 1 is kept for selector 0 and 2 for a non-zero selector; other values
        // serve both.
        if ((seletor != 0 && c.cAplicabilidade == 1) || (seletor == 0 && c.cAplicabilidade == 2)) continue;
        // A record with its own branch, once held, is final. The loop still reads the rest of the
        // run, so an unreadable record further on makes the call fail.
        if (aliquota->iFilial != 0) continue;
        if (c.iFilial != 0 && c.iFilial != filial) continue;
        const std::string ufCandidata = TextoDoCampo(c.cUF, sizeof c.cUF);
        // While the held record has no state, a fitting candidate replaces it; of several general
        // records without a state the last one stays. After a record with a state is taken, this
        // test blocks further changes.
        if (Vazio(aliquota->cUF) && (ufCandidata.empty() || IguaisSemCaixa(ufCandidata, uf))) *aliquota = c;
    }
    return true;
}

bool CVendaroDados::LeProdutoIPI(const std::string& empresa, int32_t ponteiro, uint16_t filial,
                                 REG_DPL_PRODUTOS_IPI* ipi) {
    if (!ipi) return false;
    LimpaRegistros(ipi, 1);
    if (empresa.empty() || ponteiro < 0) return false;
    // Pointer 0 stands for no product and succeeds with a cleared record, whereas a negative one
    // is refused above.
    if (ponteiro == 0) return true;
    // A missing IPI file is not an error here: the product simply has no IPI record. A file that
    // is present but cannot be opened does fail.
    if (!Presente(ARQ_DPL_PRODUTOS_IPI, empresa)) return true;
    CZTArqEx a24;
    if (!ZtAbreCadastro(ARQ_DPL_PRODUTOS_IPI, empresa, a24, sizeof(REG_DPL_PRODUTOS_IPI))) return false;
    const int n = ZtQuantidadeRegistros(a24);
    for (int r = 1; r <= n; ++r) {
        REG_DPL_PRODUTOS_IPI c{};
        if (a24.LeRegistro(r, &c) != 0) return false;
        if (c.lPonteiroProduto != static_cast<uint32_t>(ponteiro)) continue;
        // A zero lPonteiroProduto in the output marks that nothing is held yet. This works because
        // the pointer searched for is at least 1 here, so a record taken cannot look empty.
        if (ipi->lPonteiroProduto == 0 || (ipi->iFilial == 0 && c.iFilial == filial)) *ipi = c;
    }
    return true;
}

namespace {

// One PIS/COFINS file (products' or services') opened for any number of
// lookups: the presence test, the open and the index taken once.
class CLeitorPISCOFINS {
public:
    CLeitorPISCOFINS(const std::string& empresa, uint8_t servico) {
        const uint16_t numero = servico != 0 ? ARQ_DPL_SERVICOS_PIS_COFINS : ARQ_DPL_PRODUTOS_PIS_COFINS;
        // Absence is kept apart from a failed open: with m_ausente set, Le succeeds with cleared
        // records, while a file that is there but did not open makes it fail.
        if (!Presente(numero, empresa)) {
            m_ausente = true;
            return;
        }
        if (!ZtCaminhoArquivoLocal(numero, empresa, &m_caminho)) return;
        ZtEstadoPISCOFINS antes;
        // The state is taken on both sides of the open, and the index is requested only if the two
        // agree; otherwise m_indice stays null and Le scans.
        const bool temEstado = ZtEstadoArquivoPISCOFINS(m_caminho, &antes);
        if (ZtAbreArquivoLocal(m_arquivo, m_caminho, 'L', sizeof(REG_DPL_PIS_COFINS), false) != 0) return;
        m_aberto = true;
        m_n = ZtQuantidadeRegistros(m_arquivo);
        ZtEstadoPISCOFINS depois;
        if (temEstado && ZtEstadoArquivoPISCOFINS(m_caminho, &depois) && depois == antes)
            m_indice = ZtIndicePISCOFINSDe(m_caminho, antes, m_n, m_arquivo);
    }

    // What a lookup of `ponteiro` alone answers (the records cleared first).
    bool Le(int32_t ponteiro, uint16_t filial, uint16_t dia, REG_DPL_PIS_COFINS* primeira,
            REG_DPL_PIS_COFINS* segunda) {
        if (!primeira && !segunda) return true;
        if (primeira) LimpaRegistros(primeira, 1);
        if (segunda) LimpaRegistros(segunda, 1);
        // Tested before the absent-file case, so an invalid pointer fails whether or not the file
        // exists.
        if (ponteiro < 1) return false;
        if (m_ausente) return true;
        if (!m_aberto) return false;
        // Each record in file order: the first of each kind valid for the branch
        // and the day wins, except that a branch's record replaces a general one.
        const auto considera = [&](const REG_DPL_PIS_COFINS& c) {
            if (c.lPonteiro != static_cast<uint32_t>(ponteiro)) return;
            if (c.iFilial != 0 && c.iFilial != filial) return;
            // Zero leaves that end of the period open, and both ends are inclusive: with start 100
            // and end 120, days 100 and 120 fit and 121 does not.
            if (c.iDataInicio != 0 && c.iDataInicio > dia) return;
            if (c.iDataFim != 0 && c.iDataFim < dia) return;
            // Type 0 goes to primeira and other types to segunda. The two are chosen
            // independently, and a caller may pass null for the one it does not want.
            REG_DPL_PIS_COFINS* destino = c.cTipoContribuicao == 0 ? primeira : segunda;
            if (!destino) return;
            // For filial 3, a general record is taken first, then replaced by the first record of
            // branch 3; a second one of branch 3 changes nothing, because the held iFilial is no
            // longer 0.
            if (destino->lPonteiro == 0 || (destino->iFilial == 0 && c.iFilial > 0)) *destino = c;
        };

        // The index names the pointer's records, read here and checked; the
        // records before the first unreadable one count, as in the scan. A
        // mismatch forgets it, for this reader's later lookups too.
        if (m_indice) {
            bool conferido = true;
            // The range holds pairs of pointer and record number. Reading the record again and
            // comparing its pointer catches an index that no longer matches the file.
            const auto [inicio, fim] = m_indice->Registros(static_cast<uint32_t>(ponteiro));
            for (auto p = inicio; p != fim && conferido; ++p) {
                REG_DPL_PIS_COFINS c{};
                conferido = m_arquivo.LeRegistro(p->second, &c) == 0 && c.lPonteiro == p->first;
                if (conferido) considera(c);
            }
            // primeiroIlegivel other than 0 makes the answer false even with records filled in,
            // just as the scan returns false on reaching an unreadable record.
            if (conferido) return m_indice->primeiroIlegivel == 0;
            // Dropped both by path and in this reader: the first keeps the stale index from being
            // handed out again, the second sends later calls of Le straight to the scan.
            ZtEsqueceIndicePISCOFINS(m_caminho);
            m_indice.reset();
            // The loop above may already have stored records before the mismatch. They must go, or
            // the scan would treat them as held and refuse the right ones.
            if (primeira) LimpaRegistros(primeira, 1);
            if (segunda) LimpaRegistros(segunda, 1);
        }

        for (int r = 1; r <= m_n; ++r) {
            REG_DPL_PIS_COFINS c{};
            if (m_arquivo.LeRegistro(r, &c) != 0) return false;
            considera(c);
        }
        return true;
    }

private:
    std::string m_caminho;
    CZTArqEx m_arquivo;
    bool m_ausente = false, m_aberto = false;
    int m_n = 0;
    // Null when the file changed around the open or after a mismatch; Le then scans.
    std::shared_ptr<const ZtIndicePISCOFINS> m_indice;
};

}  // namespace

bool CVendaroDados::LePISCOFINS(const std::string& empresa, int32_t ponteiro, uint8_t servico, uint16_t filial,
                                uint16_t dia, REG_DPL_PIS_COFINS* primeira, REG_DPL_PIS_COFINS* segunda) {
    if (!primeira && !segunda) return true;
    if (primeira) LimpaRegistros(primeira, 1);
    if (segunda) LimpaRegistros(segunda, 1);
    // Repeats the tests of Le so that an invalid pointer is refused before a reader is built and
    // the disk is touched.
    if (ponteiro < 1) return false;
    return CLeitorPISCOFINS(empresa, servico).Le(ponteiro, filial, dia, primeira, segunda);
}

// Fills primeira, segunda and lido of the items in place, all for the same branch and day. One
// failing item does not stop the others.
void CVendaroDados::LePISCOFINSItens(const std::string& empresa, uint16_t filial, uint16_t dia,
                                     std::vector<SPISCOFINSItem>& itens) {
    std::unique_ptr<CLeitorPISCOFINS> leitores[2];
    for (SPISCOFINSItem& item : itens) {
        // Slot 0 is the products' file and slot 1 the services'. Every non-zero servico shares
        // slot 1, matching the test by which the reader picks its file.
        auto& leitor = leitores[item.servico != 0 ? 1 : 0];
        // Opened at the first item with a usable pointer. Until then, items with a pointer below 1
        // go to LePISCOFINS, which clears their records and answers false without opening a file.
        if (!leitor && item.ponteiro >= 1) leitor = std::make_unique<CLeitorPISCOFINS>(empresa, item.servico);
        if (leitor)
            item.lido = leitor->Le(item.ponteiro, filial, dia, &item.primeira, &item.segunda);
        else
            item.lido = LePISCOFINS(empresa, item.ponteiro, item.servico, filial, dia, &item.primeira, &item.segunda);
    }
}

bool CVendaroDados::ListaComposicaoKit(const std::string& empresa, int32_t ponteiro,
                                       std::vector<REG_DPL_COMP_KIT_PRODUTOS>* componentes) {
    if (!componentes) return false;
    componentes->clear();
    if (ponteiro < 1) return false;
    REG_DPL_PRODUTOS produto{};
    if (!LeProduto(empresa, ponteiro, &produto)) return false;
    // A count without a first component would start at the zero record.
    if (produto.iQtdKit > 0 && produto.lPonteiroKit < 1) return false;
    CZTArqEx a36;
    if (!ZtAbreCadastro(ARQ_DPL_COMP_KIT_PRODUTOS, empresa, a36, sizeof(REG_DPL_COMP_KIT_PRODUTOS))) return false;
    // The components are consecutive records starting at lPonteiroKit. The file was opened even
    // for a product with iQtdKit 0, so such a product still fails if the kit file cannot be
    // opened.
    return ZtLeRegistrosSeguidos<REG_DPL_COMP_KIT_PRODUTOS>(a36, produto.lPonteiroKit, produto.iQtdKit, *componentes);
}

// ---------------------------------------------------------------- services

bool CVendaroDados::LeServico(const std::string& empresa, int32_t ponteiro, REG_DPL_SERVICOS* servico) {
    if (!servico) return false;
    LimpaRegistros(servico, 1);
    if (ponteiro < 1) return false;
    if (!Presente(ARQ_DPL_SERVICOS, empresa)) return false;
    // The stored pointer is compared as unsigned; the cast keeps the value because pointers below
    // 1 were refused above.
    const auto casa = [ponteiro](const REG_DPL_SERVICOS& s) {
        return s.lPonteiroServico == static_cast<uint32_t>(ponteiro);
    };
    return ZtProcuraCadastro<REG_DPL_SERVICOS>(ARQ_DPL_SERVICOS, empresa, casa, servico);
}

// Takes a position in the file, not the lPonteiroServico that LeServico matches; the two numbers
// are not interchangeable.
bool CVendaroDados::LeServicoRegistro(const std::string& empresa, int32_t registro, REG_DPL_SERVICOS* servico) {
    if (!servico) return false;
    LimpaRegistros(servico, 1);
    if (registro < 1) return false;
    if (!Presente(ARQ_DPL_SERVICOS, empresa)) return false;
    CZTArqEx a28;
    if (!ZtAbreCadastro(ARQ_DPL_SERVICOS, empresa, a28, sizeof(REG_DPL_SERVICOS))) return false;
    const int n = ZtQuantidadeRegistros(a28);
    // The upper bound is the current record count, so a number remembered from a longer file is
    // refused before a read is tried.
    if (n < 1 || registro > n) return false;
    // Read into a local first, so a failed read leaves the caller's record cleared.
    REG_DPL_SERVICOS lido{};
    if (a28.LeRegistro(registro, &lido) != 0) return false;
    *servico = lido;
    return true;
}

bool CVendaroDados::LeServicoAliquotas(const std::string& empresa, const std::string& codigo, int32_t* registro,
                                       REG_DPL_SERVICOS* servico, std::vector<REG_DPL_SERVICOS_ALIQUOTAS>* aliquotas) {
    if (!registro || !servico || !aliquotas) return false;
    *registro = 0;
    LimpaRegistros(servico, 1);
    // Emptied at the start, unlike the list in LeProdutoAliquotas, so the result holds the rates
    // of this service alone.
    aliquotas->clear();
    const std::string chave = ZtAparaTexto(codigo);
    if (codigo.empty()) return false;
    if (!Presente(ARQ_DPL_SERVICOS, empresa)) return false;
    const auto casa = [&chave](const REG_DPL_SERVICOS& s) { return ZtChaveTextoIgual(s.cCodigo, sizeof s.cCodigo, chave); };
    if (!ZtProcuraCadastro<REG_DPL_SERVICOS>(ARQ_DPL_SERVICOS, empresa, casa, servico, registro)) return false;
    // A service without rates succeeds with an empty list. If reading the rates fails, the service
    // and its number remain filled in.
    if (servico->iQtdAliquotas > 0)
        return ZtLeFilhosCadastro<REG_DPL_SERVICOS_ALIQUOTAS>(ARQ_DPL_SERVICOS_ALIQUOTAS, empresa,
                                                              servico->lPonteiroAliquotas, servico->iQtdAliquotas,
                                                              *aliquotas);
    return true;
}

bool CVendaroDados::LeAliquotaServico(const std::string& empresa, int32_t ponteiro, uint16_t chave,
                                      REG_DPL_SERVICOS_ALIQUOTAS* aliquota) {
    if (!aliquota) return false;
    LimpaRegistros(aliquota, 1);
    // No service means no rate, which counts as success; a negative pointer goes on and is refused
    // by LeServico.
    if (ponteiro == 0) return true;
    REG_DPL_SERVICOS servico{};
    if (!LeServico(empresa, ponteiro, &servico)) return false;
    if (servico.lPonteiroAliquotas <= 0 || servico.iQtdAliquotas == 0) return true;
    if (!Presente(ARQ_DPL_SERVICOS_ALIQUOTAS, empresa)) return false;
    CZTArqEx a29;
    if (!ZtAbreCadastro(ARQ_DPL_SERVICOS_ALIQUOTAS, empresa, a29, sizeof(REG_DPL_SERVICOS_ALIQUOTAS))) return false;
    for (int i = 0; i < servico.iQtdAliquotas; ++i) {
        REG_DPL_SERVICOS_ALIQUOTAS c{};
        if (a29.LeRegistro(servico.lPonteiroAliquotas + i, &c) != 0) return false;
        if (chave > 0 && c.iChave > 0 && c.iChave != chave) continue;
        // With chave 7, records with iChave 0, 7, 0 end with the second: the general one is taken
        // first, the exact one replaces it, and then the held key is no longer 0. With chave 0
        // just the records with iChave 0 are taken, and the last of them stays.
        if ((chave > 0 && aliquota->iChave == 0) || (chave == 0 && c.iChave == 0)) *aliquota = c;
    }
    return true;
}

bool CVendaroDados::LeAliquotaPadraoFilial(const std::string& empresa, uint16_t filial,
                                           REG_DPL_ALIQ_PADRAO_FILIAL* padrao) {
    if (!padrao) return false;
    LimpaRegistros(padrao, 1);
    // Branch 0 marks a general record in the rate files, so it is not accepted as a branch to look
    // up.
    if (filial == 0) return false;
    if (!Presente(ARQ_DPL_ALIQ_PADRAO_FILIAL, empresa)) return false;
    const auto casa = [filial](const REG_DPL_ALIQ_PADRAO_FILIAL& r) { return r.iFilial == filial; };
    return ZtProcuraCadastro<REG_DPL_ALIQ_PADRAO_FILIAL>(ARQ_DPL_ALIQ_PADRAO_FILIAL, empresa, casa, padrao);
}

// ---------------------------------------------------------------- price tables

namespace {

// The first table of file 26 or 31 whose pointer is `ponteiro`.
bool ProcuraTabela(uint16_t numero, const std::string& empresa, uint16_t ponteiro, REG_DPL_TAB_PRECO* tabela) {
    // Neither checks nor clears the output; the callers do both before coming here.
    const auto casa = [ponteiro](const REG_DPL_TAB_PRECO& t) { return t.iPonteiroTabela == ponteiro; };
    return ZtProcuraCadastro<REG_DPL_TAB_PRECO>(numero, empresa, casa, tabela);
}

bool ProcuraTabelaPorTexto(uint16_t numero, const std::string& empresa, const std::string& descricao,
                           REG_DPL_TAB_PRECO* tabela) {
    if (!tabela) return false;
    LimpaRegistros(tabela, 1);
    // Refused because an empty text would otherwise be a key that tables without a description
    // could match.
    if (descricao.empty()) return false;
    if (!Presente(numero, empresa)) return false;
    const std::string chave = ZtAparaTexto(descricao);
    const auto casa = [&chave](const REG_DPL_TAB_PRECO& t) {
        return ZtChaveTextoIgual(t.cDescricao, sizeof t.cDescricao, chave);
    };
    return ZtProcuraCadastro<REG_DPL_TAB_PRECO>(numero, empresa, casa, tabela);
}

}  // namespace

bool CVendaroDados::LeTabelaPrecoProduto(const std::string& empresa, int32_t ponteiro, REG_DPL_TAB_PRECO* tabela) {
    if (!tabela) return false;
    LimpaRegistros(tabela, 1);
    if (ponteiro < 1) return false;
    if (!Presente(ARQ_DPL_TAB_PRECO_PRO, empresa)) return false;
    return ProcuraTabela(ARQ_DPL_TAB_PRECO_PRO, empresa, static_cast<uint16_t>(ponteiro), tabela);
}

// Differs from LeTabelaPrecoProduto in accepting pointer 0 as a key and in going to the search
// without a presence test.
bool CVendaroDados::LeTabelaPrecoProdutoRegistro(const std::string& empresa, uint16_t ponteiro,
                                                 REG_DPL_TAB_PRECO* tabela) {
    if (!tabela) return false;
    LimpaRegistros(tabela, 1);
    return ProcuraTabela(ARQ_DPL_TAB_PRECO_PRO, empresa, ponteiro, tabela);
}

bool CVendaroDados::LocalizaTabelaPrecoProdutoPorTexto(const std::string& empresa, const std::string& descricao,
                                                       REG_DPL_TAB_PRECO* tabela) {
    return ProcuraTabelaPorTexto(ARQ_DPL_TAB_PRECO_PRO, empresa, descricao, tabela);
}

bool CVendaroDados::LeTabelaPrecoServico(const std::string& empresa, uint16_t ponteiro, REG_DPL_TAB_PRECO* tabela) {
    if (!tabela) return false;
    LimpaRegistros(tabela, 1);
    if (ponteiro < 1) return false;
    if (!Presente(ARQ_DPL_TAB_PRECO_SER, empresa)) return false;
    return ProcuraTabela(ARQ_DPL_TAB_PRECO_SER, empresa, ponteiro, tabela);
}

bool CVendaroDados::LocalizaTabelaPrecoServicoPorTexto(const std::string& empresa, const std::string& descricao,
                                                       REG_DPL_TAB_PRECO* tabela) {
    return ProcuraTabelaPorTexto(ARQ_DPL_TAB_PRECO_SER, empresa, descricao, tabela);
}

bool CVendaroDados::BuscaPrecoProduto(const std::string& empresa, uint16_t tabela, _REG_POSICAO_PRODUTOPS posicao,
                                      REG_DPL_TAB_PRECO_PRO_ITENS* item) {
    if (!item) return false;
    LimpaRegistros(item, 1);
    // No product succeeds with a cleared item, so callers must look at lPonteiroProduto in the
    // item before taking a price from it.
    if (posicao.lPonteiroProduto == 0) return true;
    REG_DPL_TAB_PRECO t{};
    if (!LeTabelaPrecoProduto(empresa, tabela, &t)) {
        MostraErro("Não foi possivel localizar a tabela de preços do produto.", kTituloTovra);
        return false;
    }
    // A damaged price file sells nothing: no price read from it is trusted.
    if (const std::string dano =
            ZtDanoCadastro(ARQ_DPL_TAB_PRECO_PRO_ITENS, empresa, sizeof(REG_DPL_TAB_PRECO_PRO_ITENS));
        !dano.empty()) {
        MostraErro(dano.c_str(), kTituloTovra);
        return false;
    }
    CZTArqEx a27;
    if (!ZtAbreCadastro(ARQ_DPL_TAB_PRECO_PRO_ITENS, empresa, a27, sizeof(REG_DPL_TAB_PRECO_PRO_ITENS))) {
        MostraErro("Não foi possivel abrir localmente o Cadastro de Itens da Tabela de Preços para buscar o valor de "
                   "venda.",
                   kTituloTovra);
        return false;
    }
    // An empty items file fails without a message box, unlike the failures above.
    if (ZtQuantidadeRegistros(a27) < 1) return false;
    // The requested grade positions, compared one by one with those of the record read and of the
    // record held so far.
    const uint16_t pedidos[3] = {posicao.iPonteiroItemGrade1, posicao.iPonteiroItemGrade2,
                                 posicao.iPonteiroItemGrade3};
    for (uint32_t i = 0; i < t.lQtdItens; ++i) {
        REG_DPL_TAB_PRECO_PRO_ITENS c{};
        if (a27.LeRegistro(static_cast<int>(t.lPonteiroItens + i), &c) != 0) {
            // Discards a price picked before the unreadable record, since a later record might
            // have fitted the grade better.
            LimpaRegistros(item, 1);
            return false;
        }
        if (c.lPonteiroProduto != posicao.lPonteiroProduto) continue;
        const uint16_t candidato[3] = {c.iGrade1, c.iGrade2, c.iGrade3};
        // Zero in a position means that the price holds for any item of that grade, so a held
        // record with non-zero positions is the more specific one.
        const uint16_t mantido[3] = {item->iGrade1, item->iGrade2, item->iGrade3};
        bool serve = true;
        for (int k = 0; k < 3 && serve; ++k) {
            // The first test rejects a price made for another grade item; the second rejects one
            // less specific than the held price. For grades 5, 8, 0 the records (0,0,0), (5,0,0),
            // (0,8,0), (5,8,0) give: taken, taken, refused because position one already holds 5,
            // taken. Of two equal records the later one stays.
            if (candidato[k] > 0 && candidato[k] != pedidos[k]) serve = false;
            if (mantido[k] > 0 && candidato[k] != pedidos[k]) serve = false;
        }
        if (serve) *item = c;
    }
    // The item was cleared at the start and the product pointer is not 0, so a non-zero pointer
    // here proves that a price was taken.
    return item->lPonteiroProduto > 0;
}

bool CVendaroDados::BuscaPrecoServico(const std::string& empresa, uint16_t tabela, REG_DPL_SERVICOS servico,
                                      REG_DPL_TAB_PRECO_SER_ITENS* item) {
    if (!item) return false;
    LimpaRegistros(item, 1);
    // Same convention as in BuscaPrecoProduto: success with a cleared item when there is no
    // service.
    if (servico.lPonteiroServico == 0) return true;
    REG_DPL_TAB_PRECO t{};
    if (!LeTabelaPrecoServico(empresa, tabela, &t)) {
        MostraErro("Não foi possivel localizar a tabela de preços do serviço.", kLegendaDuplano);
        return false;
    }
    CZTArqEx a32;
    if (!ZtAbreCadastro(ARQ_DPL_TAB_PRECO_SER_ITENS, empresa, a32, sizeof(REG_DPL_TAB_PRECO_SER_ITENS))) {
        MostraErro("Não foi possivel abrir localmente o Cadastro de Itens da Tabela de Preços para buscar o valor de "
                   "venda.",
                   kLegendaDuplano);
        return false;
    }
    if (ZtQuantidadeRegistros(a32) < 1) return false;
    // Services have no grades, so the first item of the table's run with this service is the price
    // and the search stops there.
    for (uint32_t i = 0; i < t.lQtdItens; ++i) {
        REG_DPL_TAB_PRECO_SER_ITENS c{};
        if (a32.LeRegistro(static_cast<int>(t.lPonteiroItens + i), &c) != 0) return false;
        if (c.lPonteiroServico != servico.lPonteiroServico) continue;
        *item = c;
        return true;
    }
    // The table was found but has no price for this service; this is answered without a message
    // box.
    return false;
}

// ---------------------------------------------------------------- grades

bool CVendaroDados::LocalizaGrade(const std::string& empresa, uint16_t identificador2, REG_DPL_GRADES_PRO* grade) {
    if (!grade) return false;
    LimpaRegistros(grade, 1);
    if (identificador2 == 0) return false;
    // Matches iIdentificador2, whereas LeGradeSemAviso matches iIdentificador1. Passing one
    // identifier to the other method could find a different grade.
    const auto casa = [identificador2](const REG_DPL_GRADES_PRO& g) { return g.iIdentificador2 == identificador2; };
    return ZtProcuraCadastro<REG_DPL_GRADES_PRO>(ARQ_DPL_GRADES_PRO, empresa, casa, grade);
}

bool CVendaroDados::LeGradeSemAviso(const std::string& empresa, uint16_t identificador1, REG_DPL_GRADES_PRO* grade) {
    if (!grade) return false;
    LimpaRegistros(grade, 1);
    // A missing file ends the call here, before the search tries to open it.
    if (!Presente(ARQ_DPL_GRADES_PRO, empresa)) return false;
    const auto casa = [identificador1](const REG_DPL_GRADES_PRO& g) { return g.iIdentificador1 == identificador1; };
    return ZtProcuraCadastro<REG_DPL_GRADES_PRO>(ARQ_DPL_GRADES_PRO, empresa, casa, grade);
}

bool CVendaroDados::ListaItensGrade(const std::string& empresa, uint16_t identificador2,
                                    std::vector<REG_DPL_GRADES_PRO_ITENS>* itens) {
    if (!itens) return false;
    itens->clear();
    if (identificador2 == 0) return false;
    REG_DPL_GRADES_PRO grade{};
    if (!LocalizaGrade(empresa, identificador2, &grade)) return false;
    CZTArqEx a34;
    if (!ZtAbreCadastro(ARQ_DPL_GRADES_PRO_ITENS, empresa, a34, sizeof(REG_DPL_GRADES_PRO_ITENS))) return false;
    if (ZtQuantidadeRegistros(a34) < 1) return false;
    // Reads iQtdItens consecutive records from lPonteiroItens, both taken from the grade found
    // above.
    return ZtLeRegistrosSeguidos<REG_DPL_GRADES_PRO_ITENS>(a34, grade.lPonteiroItens, grade.iQtdItens, *itens);
}

bool CVendaroDados::LeItemGrade(const std::string& empresa, uint16_t identificador1, uint16_t item,
                                REG_DPL_GRADES_PRO_ITENS* saida) {
    if (!saida) return false;
    LimpaRegistros(saida, 1);
    REG_DPL_GRADES_PRO grade{};
    // The grade is found by its first identifier, not by the second one that ListaItensGrade
    // takes.
    if (!LeGradeSemAviso(empresa, identificador1, &grade)) return false;
    if (!Presente(ARQ_DPL_GRADES_PRO_ITENS, empresa)) return false;
    CZTArqEx a34;
    if (!ZtAbreCadastro(ARQ_DPL_GRADES_PRO_ITENS, empresa, a34, sizeof(REG_DPL_GRADES_PRO_ITENS))) return false;
    // With lPonteiroItens 12 and iQtdItens 4, records 12 to 15 are examined; an unreadable one
    // ends the search as a failure.
    for (int n = 0; n < grade.iQtdItens; ++n) {
        REG_DPL_GRADES_PRO_ITENS c{};
        if (a34.LeRegistro(grade.lPonteiroItens + n, &c) != 0) return false;
        // The item is recognised by its own iPonteiroItem, not by its position within the grade.
        if (c.iPonteiroItem != item) continue;
        *saida = c;
        return true;
    }
    return false;
}
