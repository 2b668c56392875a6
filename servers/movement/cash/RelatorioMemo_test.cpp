// The per-report memo: one read per distinct key, failures kept, one
// connection of each kind, the outside services created once.
#include "servers/movement/cash/RelatorioMemo.h"

#include <gtest/gtest.h>

#include "servers/movement/cash/testing/CaixaLeituraTeste.h"
#include "servers/movement/cash/testing/PreVendaFalsa.h"
#include "suite/centraldb/BaseCentral.h"
#include "suite/pradex/testing/ServicosRelatorioFalsos.h"

namespace {

class MemoRelatorio : public CaixaLeituraBase {
protected:
    void SetUp() override {
        CaixaLeituraBase::SetUp();
        CBaseCentral base;
        ASSERT_TRUE(base.Abre());
        base.Sessao() << "INSERT INTO vendedor (empresa, ponteiro, codigo, nome) VALUES ('LOJA', 2, 'V2', 'Rui')";
        base.Sessao() << "INSERT INTO cliente (empresa, ponteiro, codigo, nome) VALUES ('LOJA', 9, 'R9', 'Rep')";
        RegistraServicosRelatorioFalsos();
        RegistraPreVendaFalsa();
        ZeraLeiturasPradex();
    }
};

TEST_F(MemoRelatorio, UmaLeituraPorChaveEFalhaLembrada) {
    CRelatorioMemo memo("LOJA", 3, m_sessao);
    ASSERT_EQ(memo.Abre({ConexaoRelatorio::vendedor, ConexaoRelatorio::cliente}), S_OK);
    for (int k = 0; k < 5; ++k) {
        const ZT_VENDEDOR* v = nullptr;
        ASSERT_EQ(memo.Vendedor(2, &v), S_OK);
        EXPECT_EQ(std::string(reinterpret_cast<const char*>(v->cDados + kVendedorNome)), "Rui");
        EXPECT_EQ(memo.Vendedor(7, &v), kPradexNaoEncontrado);   // kept, not asked again
        EXPECT_EQ(v->cDados[kVendedorNome], 0);
        const ZTCFRT* r = nullptr;
        ASSERT_EQ(memo.Representante(9, &r), S_OK);   // its own connection, opened on first use
    }
    EXPECT_EQ(LeiturasPradex("vendedor"), 2u);
    EXPECT_EQ(LeiturasPradex("cliente"), 1u);
}

TEST_F(MemoRelatorio, ServicosEPreVendaUmaVezPorChave) {
    auto& servicos = EstadoServicosFalsos::Instancia();
    servicos.textosGrade[{1, 2}] = "Azul";
    servicos.documentos[44] = "PED-44";
    auto& preVenda = EstadoPreVendaFalsa::Instancia();
    preVenda.pedidos[{5, 1234}] = 44;
    CRelatorioMemo memo("LOJA", 3, m_sessao);
    for (int k = 0; k < 3; ++k) {
        const REG_TEXTO_GRADEPS* t = nullptr;
        ASSERT_EQ(memo.TextoGrade(1, 2, &t), S_OK);
        EXPECT_EQ(memo.TextoGrade(1, 3, &t), kPradexNaoEncontrado);
        const uint32_t* p = nullptr;
        ASSERT_EQ(memo.ChavePedidoPreVenda(5, 1234, &p), S_OK);
        EXPECT_EQ(*p, 44u);
        const std::string* d = nullptr;
        ASSERT_EQ(memo.NumeroDocumentoPedido(static_cast<int32_t>(*p), &d), S_OK);
        EXPECT_EQ(*d, "PED-44");
    }
    EXPECT_EQ(servicos.inicializacoesGrade, 1);
    EXPECT_EQ(servicos.leiturasGrade, 2);
    EXPECT_EQ(servicos.inicializacoesDocumento, 1);
    EXPECT_EQ(servicos.leiturasDocumento, 1);
    EXPECT_EQ(std::string(servicos.ultimaInicializacao.cEmpresa), "LOJA");
    EXPECT_EQ(servicos.ultimaInicializacao.lSessao, m_sessao);
    EXPECT_EQ(preVenda.leituras, 1);
}

// Documents asked for together are kept as read alone would keep them (found,
// not found); a read together that fails or answers other keys keeps
// nothing, and each key is then read alone with its own answer.
TEST_F(MemoRelatorio, DocumentosAntecipadosJuntos) {
    struct Caso {
        const char* nome;
        HRESULT falha;
        bool trocados;
        int juntas, sozinhas;   // the service's calls of many keys; keys then read alone
    } casos[] = {
        {"answered", S_OK, false, 1, 1},
        {"failed", static_cast<HRESULT>(0x80041111u), false, 1, 3},
        {"other keys", S_OK, true, 1, 3},
    };
    for (const Caso& caso : casos) {
        SCOPED_TRACE(caso.nome);
        auto& servicos = EstadoServicosFalsos::Instancia();
        servicos.Zera();
        servicos.documentos[44] = "PED-44";
        servicos.documentos[45] = "PED-45";
        servicos.falhaDocumento = caso.falha;
        servicos.documentosTrocados = caso.trocados;
        CRelatorioMemo memo("LOJA", 3, m_sessao);
        memo.AntecipaDocumentosPedido({44, 46, 44});
        const int lidasJuntas = servicos.leiturasDocumento;
        servicos.falhaDocumento = S_OK;
        const std::string* d = nullptr;
        ASSERT_EQ(memo.NumeroDocumentoPedido(44, &d), S_OK);
        EXPECT_EQ(*d, "PED-44");
        EXPECT_EQ(memo.NumeroDocumentoPedido(46, &d), kPradexNaoEncontrado);
        EXPECT_EQ(*d, "");
        // Not asked for together: read alone.
        ASSERT_EQ(memo.NumeroDocumentoPedido(45, &d), S_OK);
        EXPECT_EQ(*d, "PED-45");
        EXPECT_EQ(servicos.leiturasDocumentoJuntas, caso.juntas);
        EXPECT_EQ(servicos.leiturasDocumento - lidasJuntas, caso.sozinhas);
    }
}

TEST_F(MemoRelatorio, FalhasDeAberturaFicamGuardadas) {
    EstadoServicosFalsos::Instancia().falhaInicializaDocumento = static_cast<HRESULT>(0x80004005u);
    CRelatorioMemo memo("LOJA", 3, m_sessao);
    const std::string* d = nullptr;
    EXPECT_EQ(memo.NumeroDocumentoPedido(1, &d), static_cast<HRESULT>(0x80004005u));
    EXPECT_EQ(memo.NumeroDocumentoPedido(2, &d), static_cast<HRESULT>(0x80004005u));
    EXPECT_EQ(EstadoServicosFalsos::Instancia().inicializacoesDocumento, 1);
    // A session of no company: the first connection fails and closes the others.
    CRelatorioMemo recusado("LOJA", 3, m_sessao + 1000);
    EXPECT_EQ(recusado.Abre({ConexaoRelatorio::produto, ConexaoRelatorio::vendedor}), kPradexSessaoRecusada);
}

}  // namespace
