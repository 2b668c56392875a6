/*
 * SetUp builds the whole chain a cash call needs: company folder, central database, session, then
 * an initialised server object with a replaced product query. Tests shape a coupon with the static
 * builders, write it with Grava, and check either the raw bytes of the day files or, through
 * MesmoCupom, the coupon read back. For work across processes, IniciaPrograma starts a child and
 * EsperaPrograma collects its exit code.
 */
#pragma once
// What the cash server's reading and state-change tests share: a company with
// a session, an in-process server object whose product service answers fixed
// PIS/COFINS rates, coupon builders, and programs of the build started as
// child processes.
#include <spawn.h>
#include <sys/wait.h>

#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "foundation/dates/DMA.h"
#include "foundation/dates/ZTClockOverride.h"
#include "servers/master/testing/TabrinTeste.h"
#include "servers/movement/cash/CaixaBase.h"
#include "servers/movement/cash/ZTJQ_Caixa.h"
#include "suite/centraldb/testing/BaseCentralTeste.h"
#include "suite/pradex/testing/PradexTeste.h"

extern char** environ;

// Each value has its top bit set, so FAILED is true for it. The cast is needed because the
// unsigned literal lies outside the range of the signed HRESULT.
inline const HRESULT kHrArgumento = static_cast<HRESULT>(0x8004081Au);
inline const HRESULT kHrPonteiro = static_cast<HRESULT>(0x80040858u);
inline const HRESULT kHrNaoEncontrado = static_cast<HRESULT>(0x80040859u);
inline const HRESULT kHrNaoPermitido = static_cast<HRESULT>(0x80040820u);
inline const HRESULT kHrFimArquivo = static_cast<HRESULT>(0x80043E95u);
inline const HRESULT kHrSemArquivo = static_cast<HRESULT>(0x80043EB7u);

// Starts a program with arguments and extra environment; -1 on failure.
inline pid_t IniciaPrograma(const std::vector<std::string>& argumentos, const std::vector<std::string>& ambiente = {}) {
    std::vector<std::string> env;
    for (char** e = environ; *e; ++e) env.emplace_back(*e);
    // The list must be complete before the loops below take c_str pointers from it, since a
    // growing vector moves its strings and would leave those pointers dangling.
    env.insert(env.end(), ambiente.begin(), ambiente.end());
    std::vector<char*> argv, envp;
    for (const std::string& s : argumentos) argv.push_back(const_cast<char*>(s.c_str()));
    argv.push_back(nullptr);
    for (const std::string& s : env) envp.push_back(const_cast<char*>(s.c_str()));
    envp.push_back(nullptr);
    pid_t pid = -1;
    // argumentos needs at least one entry: the first is both the path and argv[0]. posix_spawn
    // does not search PATH, and it reports failure through its return value, so any nonzero result
    // means failure.
    if (posix_spawn(&pid, argumentos[0].c_str(), nullptr, nullptr, argv.data(), envp.data()) != 0) return -1;
    return pid;
}

// The exit code of a finished program, -1 when it did not exit.
inline int EsperaPrograma(pid_t pid) {
    int estado = 0;
    // Blocks until the child ends. A child killed by a signal fails WIFEXITED and gives -1, which
    // cannot be mistaken for an exit code, as those run from 0 to 255.
    if (waitpid(pid, &estado, 0) != pid || !WIFEXITED(estado)) return -1;
    return WEXITSTATUS(estado);
}

class CaixaLeituraBase : public ZtRootTest {
protected:
    // The order matters: the session needs the registered company and the database, and Inicializa
    // needs the session number, for the same user 3. A failed ASSERT leaves SetUp at once, and the
    // test body is then not run.
    void SetUp() override {
        m_pasta = RegistraEmpresa(m_root.path(), "LOJA");
        ASSERT_TRUE(m_central.Prepara(ZtBackendTeste::sqlite));
        m_sessao = PreparaEmpresaComSessao("LOJA", {3});
        ASSERT_NE(m_sessao, 0);
        ASSERT_EQ(m_cx.Inicializa("LOJA", 3, m_sessao, kCompilacaoCaixa), S_OK);
        // Reads the fixture's members at each query, so a test can change the rates or set
        // m_falhaProduto between two calls. m_consultas counts failed queries too.
        m_cx.Base().DefineConsultaPisCofins([this](bool, const uint8_t*, uint8_t* r) {
            ++m_consultas;
            if (FAILED(m_falhaProduto)) return m_falhaProduto;
            // memcpy is used because r is a plain byte buffer and offset 52 is not a multiple of
            // 8, so storing through an int64_t pointer could be misaligned.
            std::memcpy(r + 16, &m_taxaPis, 8);
            std::memcpy(r + 52, &m_taxaCofins, 8);
            return S_OK;
        });
    }

    static tagREG_JQ_CX_CIPS Item(uint32_t produto, uint8_t tipo = 0) {
        tagREG_JQ_CX_CIPS i;
        // Clears padding as well as fields, which matters because MesmoCupom compares raw bytes.
        std::memset(&i, 0, sizeof i);
        i.regPosProduto.lPonteiroProduto = produto;
        i.cTipo = tipo;
        i.vQuantidade = 10000;
        // Matches the total that Cupom sets: 250000000 / 10000 = 25000, so a coupon with one such
        // item is consistent.
        i.vValorUnitario = i.vValorFinalVenda = 250000000;
        return i;
    }
    static tagREG_JQ_CX_CCPS Cupom(uint32_t coo, uint16_t ecf, uint16_t dia) {
        tagREG_JQ_CX_CCPS c;
        // Only the fixed part is cleared. The full type also holds vectors, and memset over those
        // would corrupt them.
        std::memset(static_cast<tagREG_JQ_CX_CCPS_FIXO*>(&c), 0, sizeof(tagREG_JQ_CX_CCPS_FIXO));
        c.lNumeroCupom = coo;
        c.lNumeroCCF = coo;
        c.iPonteiroECF = ecf;
        c.vValorTotal = 25000;
        c.iDataMovimento = c.iDataEmissao = dia;
        return c;
    }
    static void PoeItens(tagREG_JQ_CX_CCPS& c, std::vector<tagREG_JQ_CX_CIPS> itens) {
        c.pRegItensCXps = std::move(itens);
        // Counted from the coupon's own vector, because itens has been moved from by now. The
        // count field holds 16 bits, so a list must stay below 65536 items.
        c.iQtdItens = static_cast<uint16_t>(c.pRegItensCXps.size());
    }
    // One instalment paid by `cheques` cheques tagged "<coo>:<q>".
    static void PoeCheques(tagREG_JQ_CX_CCPS& c, int cheques) {
        tagREG_JQ_CX_CPPS p;
        std::memset(static_cast<tagREG_JQ_CX_CPPS_FIXO*>(&p), 0, sizeof(tagREG_JQ_CX_CPPS_FIXO));
        // Uses the total and, for the tags, the coupon number as they stand, so both must be set
        // before this call.
        p.vValorParcela = c.vValorTotal;
        for (int q = 0; q < cheques; ++q) {
            tagREG_JQ_CX_CP_CHQPS ch;
            std::memset(&ch, 0, sizeof ch);
            // Cheques are worth 1000, 2000, 3000 and so on, and are not made to add up to the
            // instalment. Coupon 7 with two cheques gets the tags "7:0" and "7:1".
            ch.vValorCheque = 1000 * (q + 1);
            std::snprintf(ch.cMensagem, sizeof ch.cMensagem, "%u:%d", c.lNumeroCupom, q);
            p.pRegChequesParcelasCXps.push_back(ch);
        }
        p.iQtdCHQ = static_cast<uint16_t>(cheques);
        c.pRegParcelasCXps = {p};
        c.iQtdParcelas = 1;
    }
    // EXPECT lets the test go on after a failed write; the position returned is then 0 unless
    // GravaCX set it.
    int32_t Grava(const tagREG_JQ_CX_CCPS& c) {
        int32_t pos = 0;
        EXPECT_EQ(m_cx.GravaCX(0, c, m_sessao, &pos), S_OK);
        return pos;
    }
    std::string Arquivo(const std::string& nome) { return ConteudoArquivo(m_pasta + nome); }
    std::string Dia(uint16_t dia, const char* tipo) { return Arquivo(NomeArquivoDiaCaixa(dia, tipo)); }
    // The five day files of a day, one after the other with their names.
    std::string ArquivosDoDia(uint16_t dia) {
        // Taken before and after a call, two of these strings show in one comparison whether any
        // of the five files changed.
        std::string s;
        for (const char* t : {"CC", "CI", "CP", "CQ", "PC"}) s += std::string(t) + ":" + Dia(dia, t) + "|";
        return s;
    }

    // Members are destroyed in reverse order of declaration, so m_cx goes before the database and
    // the clock override it was used with.
    ZTClockOverride m_relogio{14, 12, 2026, 9, 5};
    ZtBaseTeste m_central;
    int32_t m_sessao = 0;
    std::string m_pasta;
    CZTJQ_Caixa m_cx;
    int m_consultas = 0;
    HRESULT m_falhaProduto = S_OK;
    int64_t m_taxaPis = 16500;
    int64_t m_taxaCofins = 76000;
};

// Whether two coupons read back are the same, byte for byte, arrays included.
inline bool MesmoCupom(const tagREG_JQ_CX_CCPS& a, const tagREG_JQ_CX_CCPS& b) {
    if (std::memcmp(static_cast<const tagREG_JQ_CX_CCPS_FIXO*>(&a), static_cast<const tagREG_JQ_CX_CCPS_FIXO*>(&b),
                    sizeof(tagREG_JQ_CX_CCPS_FIXO)) != 0)
        return false;
    // The sizes are compared first so that the loops can index b with a's positions. The vectors
    // cannot be compared with memcmp themselves, since they hold addresses that differ between
    // equal coupons.
    if (a.pRegItensCXps.size() != b.pRegItensCXps.size() || a.pRegParcelasCXps.size() != b.pRegParcelasCXps.size())
        return false;
    for (size_t k = 0; k < a.pRegItensCXps.size(); ++k)
        if (std::memcmp(&a.pRegItensCXps[k], &b.pRegItensCXps[k], sizeof(tagREG_JQ_CX_CIPS)) != 0) return false;
    for (size_t k = 0; k < a.pRegParcelasCXps.size(); ++k) {
        const tagREG_JQ_CX_CPPS& p = a.pRegParcelasCXps[k];
        const tagREG_JQ_CX_CPPS& q = b.pRegParcelasCXps[k];
        if (std::memcmp(static_cast<const tagREG_JQ_CX_CPPS_FIXO*>(&p), static_cast<const tagREG_JQ_CX_CPPS_FIXO*>(&q),
                        sizeof(tagREG_JQ_CX_CPPS_FIXO)) != 0 ||
            p.pRegChequesParcelasCXps.size() != q.pRegChequesParcelasCXps.size())
            return false;
        for (size_t c = 0; c < p.pRegChequesParcelasCXps.size(); ++c)
            if (std::memcmp(&p.pRegChequesParcelasCXps[c], &q.pRegChequesParcelasCXps[c],
                            sizeof(tagREG_JQ_CX_CP_CHQPS)) != 0)
                return false;
    }
    return true;
}
