#pragma once
// The four server programs (Tabrin, Bolvar, Gavrin, Horlan), registered by
// their own switch and started on demand over the COM stand-in, for company
// LOJA (with a session of the embedded central database) beside company OUTRA:
// what the tests that call every server program share.
#include <cstdlib>
#include <initializer_list>
#include <iterator>
#include <map>
#include <memory>
#include <string>

#include <gtest/gtest.h>
#include <soci/soci.h>

#include "contracts/servers/IZTJQ_APL.h"
#include "contracts/servers/IZTJQ_Caixa.h"
#include "contracts/servers/IZTJQ_DAV.h"
#include "contracts/servers/IZTJQ_Mestre.h"
#include "foundation/dates/DMA.h"
#include "foundation/dates/ZTClockOverride.h"
#include "foundation/registry/ZTRegistry.h"
#include "platform/com/ComAtivacao.h"
#include "servers/master/testing/SessaoCaixaTeste.h"
#include "servers/master/testing/TabrinTeste.h"
#include "servers/master/upgrade/testing/FixturaVersoes.h"
#include "servers/movement/dav/DAVBase.h"
#include "servers/movement/presale/APLBase.h"
#include "suite/centraldb/BaseCentral.h"

// The folder's data files, name to content (the servers' logs, which say why
// they refused, left out).
inline std::map<std::string, std::string> DadosDaPasta(const std::string& pasta) {
    std::map<std::string, std::string> a = ArquivosPasta(pasta);
    for (auto it = a.begin(); it != a.end();) {
        const std::string& n = it->first;
        const bool log = n.size() > 7 && n.compare(n.size() - 7, 7, "Log.dat") == 0;
        it = log ? a.erase(it) : std::next(it);
    }
    return a;
}

// A pre-sale and a DAV of branch 1 and ECF 1 issued on `dia`.
inline tagREG_JQ_APLPS PreVendaDoDia(uint16_t dia) {
    tagREG_JQ_APLPS a{};
    a.iPonteiroFilial = 1;
    a.iPonteiroECF = 1;
    a.iDataEmissao = dia;
    return a;
}
inline tagREG_JQ_DAVPS DAVDoDia(uint16_t dia) {
    tagREG_JQ_DAVPS d{};
    d.iPonteiroFilial = 1;
    d.iPonteiroECF = 1;
    d.iDataEmissao = dia;
    return d;
}

class QuatroServidores : public ZtRootTest {
protected:
    void SetUp() override {
        m_pasta = RegistraEmpresa(m_root.path(), "LOJA");
        m_outra = RegistraEmpresa(m_root.path(), "OUTRA");
        GravaStringRegistry(HKEY_LOCAL_MACHINE, "SOFTWARE\\ZT Rezoruvi", "Relatorios",
                            ZtSourceDir() + "data/Relatorios/");
        CBaseCentral base;
        ASSERT_TRUE(base.Abre());
        base.Sessao() << "INSERT INTO empresa (codigo) VALUES ('LOJA')";
        base.Sessao() << "INSERT INTO filial (empresa, codigo, nome, uf) VALUES ('LOJA', 1, 'Matriz', 'SP')";
        base.Sessao() << "INSERT INTO filial_periodo (empresa, filial, periodo_inicial, periodo_final)"
                         " VALUES ('LOJA', 1, 9500, 9600)";
        ASSERT_NO_FATAL_FAILURE(AbreSessaoCaixa(base, "LOJA", &m_sessao));
        setenv("ZT_COM_IDLE_MS", "300", 1);
        setenv("ZT_COM_EXIT_PAUSE_MS", "0", 1);
        for (const char* programa : {"Tabrin", "Bolvar", "Gavrin", "Horlan"})
            ASSERT_EQ(std::system((ZtBinDir() + programa + " -RegServer").c_str()), 0) << programa;
    }
    void TearDown() override {
        unsetenv("ZT_COM_IDLE_MS");
        unsetenv("ZT_COM_EXIT_PAUSE_MS");
    }

    // A client of each program, started for LOJA; the master record gets its
    // start day first. Call under ASSERT_NO_FATAL_FAILURE.
    void Abre() {
        ASSERT_EQ(CoCreateInstance<IZTJQ_Mestre>(CLSID_ZTJQ_Mestre, nullptr, CLSCTX_LOCAL_SERVER, &m_mestre), S_OK);
        m_mestre->Inicializa("LOJA", 1, m_sessao, kCompilacaoMestre);
        _REG_JQ_MESTREPS m{};
        m.iDataInicialSistema = MontaDMA(1, 6, 2014);
        ASSERT_EQ(m_mestre->Grava(m), S_OK);
        ASSERT_EQ(m_mestre->Inicializa("LOJA", 1, m_sessao, kCompilacaoMestre), S_OK);
        ASSERT_EQ(CoCreateInstance<IZTJQ_Caixa>(CLSID_ZTJQ_Caixa, nullptr, CLSCTX_LOCAL_SERVER, &m_caixa), S_OK);
        ASSERT_EQ(m_caixa->Inicializa("LOJA", 1, m_sessao, 1307), S_OK);
        ASSERT_EQ(CoCreateInstance<IZTJQ_APL>(CLSID_ZTJQ_APL, nullptr, CLSCTX_LOCAL_SERVER, &m_apl), S_OK);
        ASSERT_EQ(m_apl->Inicializa("LOJA", 1, m_sessao, kCompilacaoAPL), S_OK);
        ASSERT_EQ(CoCreateInstance<IZTJQ_DAV>(CLSID_ZTJQ_DAV, nullptr, CLSCTX_LOCAL_SERVER, &m_dav), S_OK);
        ASSERT_EQ(m_dav->Inicializa("LOJA", 1, m_sessao, kCompilacaoDAV), S_OK);
    }

    // A card list of the short closing with these payment forms.
    static tagREG_TAB_JQ_ITENS_CARTAOPS Cartoes(std::initializer_list<uint16_t> formas) {
        tagREG_TAB_JQ_ITENS_CARTAOPS t;
        for (uint16_t f : formas) {
            t.registros.emplace_back();
            t.registros.back().iPtrFPgtoCartao = f;
        }
        t.iQtd = static_cast<int32_t>(t.registros.size());
        return t;
    }

    ZTClockOverrideRegistro m_relogio{31, 7, 2014, 10, 0};
    std::string m_pasta, m_outra;
    int32_t m_sessao = 0;
    std::unique_ptr<IZTJQ_Mestre> m_mestre;
    std::unique_ptr<IZTJQ_Caixa> m_caixa;
    std::unique_ptr<IZTJQ_APL> m_apl;
    std::unique_ptr<IZTJQ_DAV> m_dav;
};
