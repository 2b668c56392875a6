// What the cash server's sales and cash reports read besides the registers'
// own rows, and the two report services.
#include "suite/pradex/ConexaoRelatorios.h"

#include <gtest/gtest.h>
#include <soci/soci.h>

#include <cstring>
#include <memory>
#include <string>

#include "platform/com/ComAtivacao.h"
#include "platform/testing/ZtTestRoot.h"
#include "suite/centraldb/BaseCentral.h"
#include "suite/centraldb/testing/BaseCentralTeste.h"
#include "suite/pradex/ConexaoCadastros.h"
#include "suite/pradex/ConexaoCliente.h"
#include "suite/pradex/ConexaoFormaPagamento.h"
#include "suite/pradex/ServicosRelatorioCentral.h"
#include "suite/pradex/testing/PradexTeste.h"
#include "suite/pradex/testing/ServicosRelatorioFalsos.h"

namespace {

// Reads a fixed-width text up to its first zero byte, or the whole width when there is none, so a
// field filled to the last byte is never read past its end.
std::string Texto(const uint8_t* d, size_t offset, size_t largura) {
    const char* p = reinterpret_cast<const char*>(d + offset);
    return std::string(p, strnlen(p, largura));
}

class LeiturasRelatorio : public ::testing::TestWithParam<ZtBackendTeste> {
protected:
    // Fills company E1 with at least one row for each kind of register the tests read, and keeps
    // the session number that every Inicializa needs. It opens the database itself, so each test
    // runs ZT_PREPARA_BASE before calling it.
    void Prepara() {
        m_sessao = PreparaEmpresaComSessao("E1", {1});
        ASSERT_NE(m_sessao, 0);
        CBaseCentral base;
        ASSERT_TRUE(base.Abre());
        auto& s = base.Sessao();
        // Some rows are left out on purpose: seller 4 has no commission row and ecf 2 has no
        // natures, which lets the tests check that optional parts read as zero. Nature 11 has two
        // versions, starting on days 0 and 45000. The statements run in this order on both
        // backends, so their SQL must be valid in SQLite and in PostgreSQL.
        const std::string comandos[] = {
            "UPDATE empresa SET tipos_sistemas = '0000000000000000000000000100' WHERE codigo = 'E1'",
            "INSERT INTO vendedor (empresa, ponteiro, codigo, nome) VALUES ('E1', 3, 'V3', 'Rui')",
            "INSERT INTO vendedor_comissao (empresa, vendedor, comissao1, comissao2, dia1, dia2, dia3, dia4,"
            " dia_semana) VALUES ('E1', 3, 250, 125, 10, 31, 0, 0, 2)",
            "INSERT INTO vendedor (empresa, ponteiro, codigo, nome) VALUES ('E1', 4, 'V4', 'Sem comissao')",
            "INSERT INTO cond_pgto (empresa, ponteiro, valor4, codigo, descricao) VALUES ('E1', 2, 15, 'C2', 'Taxa')",
            "INSERT INTO cond_pgto_valor (empresa, cond_pgto, usa_valor) VALUES ('E1', 2, 1)",
            "INSERT INTO cliente (empresa, ponteiro, codigo, nome, cpf_cnpj) VALUES ('E1', 8, 'CLI8', 'Ana', '123')",
            "INSERT INTO cliente_relatorio (empresa, cliente, inscricao, contato, complemento, cep, ddd1, ddd3,"
            " telefone1, telefone3, representante) VALUES ('E1', 8, 'IE8', 'Bia', 'Apto 1', '01310-100', '11',"
            " '21', '3333-4444', '5555-6666', 9)",
            "INSERT INTO cliente (empresa, ponteiro, codigo, nome) VALUES ('E1', 9, 'REP9', 'Representante Nove')",
            "INSERT INTO produto (empresa, ponteiro, codigo, descricao, unidade) VALUES ('E1', 10, '1010', 'Cafe',"
            " 'UN')",
            "INSERT INTO produto_classificacao (empresa, produto, classificacao, especial, sit_tributaria) VALUES"
            " ('E1', 10, 'MERCEARIA', 1, 'F')",
            "INSERT INTO servico (empresa, ponteiro, codigo, descricao) VALUES ('E1', 5, 'S105', 'Entrega')",
            "INSERT INTO servico_classificacao (empresa, servico, classificacao) VALUES ('E1', 5, 'FRETES')",
            "INSERT INTO unidade_medida (empresa, ponteiro, sigla) VALUES ('E1', 2, 'HORA')",
            "INSERT INTO ecf (empresa, ponteiro, filial, numero_serie) VALUES ('E1', 1, 2, 'SERIE1')",
            "INSERT INTO ecf_natureza (empresa, ecf, natureza_produto, natureza_especial, natureza_substituicao,"
            " natureza_servico, texto_registro) VALUES ('E1', 1, 11, 12, 13, 14, 'CX01')",
            "INSERT INTO ecf (empresa, ponteiro, filial, numero_serie) VALUES ('E1', 2, 1, 'SERIE2')",
            "INSERT INTO natureza (empresa, ponteiro, data_inicio, codigo, descricao, texto) VALUES"
            " ('E1', 11, 0, '5.102', 'Venda antiga', 'V1')",
            "INSERT INTO natureza (empresa, ponteiro, data_inicio, codigo, descricao, texto) VALUES"
            " ('E1', 11, 45000, '5.102', 'Venda nova', 'V2')",
            "INSERT INTO forma_pgto (empresa, ponteiro, nome) VALUES ('E1', 4, 'Cheque')",
            "INSERT INTO grade_item (empresa, identificador1, identificador2, ordem, ponteiro, descricao)"
            " VALUES ('E1', 2, 1, 1, 7, 'Azul')",
            "INSERT INTO pedido_documento (empresa, chave, documento) VALUES ('E1', 77, 'PED-77')",
        };
        for (const std::string& c : comandos) s << c;
    }

    ZtTempRoot m_root;
    ZtBaseTeste m_base;
    int32_t m_sessao = 0;
};

TEST_P(LeiturasRelatorio, RegistrosComOsCamposDosRelatorios) {
    ZT_PREPARA_BASE(m_base, GetParam());
    Prepara();
    // Zeroed after the preparation so that the totals checked at the end cover only the reads made
    // in this test. A read added below for one of the counted kinds changes those totals.
    ZeraLeiturasPradex();

    CConexaoVendedor vendedores;
    ASSERT_EQ(vendedores.Inicializa("E1", 1, m_sessao), S_OK);
    ZT_VENDEDOR v;
    ASSERT_EQ(vendedores.Le(3, &v), S_OK);
    EXPECT_EQ(CampoPradex<uint16_t>(v.cDados, kVendedorComissao1), 250);
    EXPECT_EQ(CampoPradex<uint16_t>(v.cDados, kVendedorComissao2), 125);
    // The payment days are single bytes in a row, so dia1 is at the offset itself and dia2, here
    // 31, is at the offset plus 1.
    EXPECT_EQ(v.cDados[kVendedorDiasPagamento], 10);
    EXPECT_EQ(v.cDados[kVendedorDiasPagamento + 1], 31);
    EXPECT_EQ(v.cDados[kVendedorDiaSemana], 2);
    // The same record is used again while it still holds 250 and 125 from seller 3, so the zeros
    // below also prove that a read clears what was there before.
    ASSERT_EQ(vendedores.Le(4, &v), S_OK);   // no commission row: zeros
    EXPECT_EQ(CampoPradex<uint16_t>(v.cDados, kVendedorComissao1), 0);
    EXPECT_EQ(v.cDados[kVendedorDiaSemana], 0);

    CConexaoCondicaoPagamento condicoes;
    ASSERT_EQ(condicoes.Inicializa("E1", 1, m_sessao), S_OK);
    _REG_COND_PAGTOPS c;
    ASSERT_EQ(condicoes.Le(2, &c), S_OK);
    EXPECT_EQ(CampoPradex<int16_t>(c.cDados, kCondicaoValor), 15);
    EXPECT_EQ(c.cDados[kCondicaoUsaValor], 1);

    CConexaoCliente clientes;
    CConexaoRepresentante representantes;
    ASSERT_EQ(clientes.Inicializa("E1", 1, m_sessao), S_OK);
    ASSERT_EQ(representantes.Inicializa("E1", 1, m_sessao), S_OK);
    ZTCFRT k;
    ASSERT_EQ(clientes.Le(8, &k, 0), S_OK);
    EXPECT_EQ(Texto(k.cDados, kCfrtInscricao, 24), "IE8");
    EXPECT_EQ(Texto(k.cDados, kCfrtContato, 31), "Bia");
    EXPECT_EQ(Texto(k.cDados, kCfrtComplemento, 22), "Apto 1");
    EXPECT_EQ(Texto(k.cDados, kCfrtCep, 9), "01310-100");
    EXPECT_EQ(Texto(k.cDados, kCfrtDdd1, 7), "11");
    // The third area code lies 16 bytes after the first and the third telephone 24 bytes after the
    // first, that is two slots of 8 and of 12 bytes. The second slot has no value in the prepared
    // row.
    EXPECT_EQ(Texto(k.cDados, kCfrtDdd1 + 16, 7), "21");
    EXPECT_EQ(Texto(k.cDados, kCfrtTelefone1, 11), "3333-4444");
    EXPECT_EQ(Texto(k.cDados, kCfrtTelefone1 + 24, 11), "5555-6666");
    // The representative is stored in the client's record as a pointer. Here it is 9, which is
    // itself a row of the cliente table, so the name takes a second read. The pointer is copied
    // out first because that read overwrites k.
    const int32_t representante = CampoPradex<int32_t>(k.cDados, kCfrtRepresentante);
    EXPECT_EQ(representante, 9);
    ASSERT_EQ(representantes.Le(representante, &k, 0), S_OK);
    EXPECT_EQ(Texto(k.cDados, kCfrtNome, 49), "Representante Nove");

    CConexaoProduto produtos;
    ASSERT_EQ(produtos.Inicializa("E1", 1, m_sessao), S_OK);
    _REG_PRODUTOLITEPS p;
    ASSERT_EQ(produtos.LeLight(10, 0, &p), S_OK);
    EXPECT_EQ(Texto(p.cDados, kProdutoLiteClassificacao, 29), "MERCEARIA");
    EXPECT_EQ(p.cDados[kProdutoLiteNaturezaEspecial], 1);
    EXPECT_EQ(p.cDados[kProdutoLiteSitTributaria], 'F');
    // Unit 2 is read twice in this test, here through the product connection and later through the
    // connection for service units. The two records differ in layout, so the same HORA is looked
    // for at a different named offset in each.
    REG_HV_UNIDADE_RELATORIOPS u72;
    ASSERT_EQ(produtos.LeUnidadeRelatorio(2, &u72), S_OK);
    EXPECT_EQ(Texto(u72.cDados, kUnidadeRelatorioSigla, 11), "HORA");

    CConexaoServico servicos;
    ASSERT_EQ(servicos.Inicializa("E1", 1, m_sessao), S_OK);
    _REG_SERVICOSPS sv;
    ASSERT_EQ(servicos.Le(5, &sv, 0), S_OK);
    EXPECT_EQ(Texto(sv.cDados, kServicoClassificacao, 29), "FRETES");

    CConexaoUnidadeMedidaServico unidades;
    ASSERT_EQ(unidades.Inicializa("E1", 1, m_sessao), S_OK);
    REG_HV_UNIDADEPS u76;
    ASSERT_EQ(unidades.Le(2, &u76), S_OK);
    EXPECT_EQ(Texto(u76.cDados, kUnidadeSigla, 11), "HORA");
    EXPECT_EQ(unidades.Le(3, &u76), kPradexNaoEncontrado);

    CConexaoEmissora emissoras;
    ASSERT_EQ(emissoras.Inicializa("E1", 1, m_sessao), S_OK);
    tagREG_EMISSORPS e;
    ASSERT_EQ(emissoras.Le(1, &e), S_OK);
    EXPECT_EQ(CampoPradex<uint16_t>(e.cDados, kEmissoraFilial), 2);
    EXPECT_EQ(CampoPradex<uint16_t>(e.cDados, kEmissoraNaturezaProduto), 11);
    EXPECT_EQ(CampoPradex<uint16_t>(e.cDados, kEmissoraNaturezaEspecial), 12);
    EXPECT_EQ(CampoPradex<uint16_t>(e.cDados, kEmissoraNaturezaSubstituicao), 13);
    EXPECT_EQ(CampoPradex<uint16_t>(e.cDados, kEmissoraNaturezaServico), 14);
    EXPECT_EQ(Texto(e.cDados, kEmissoraTexto, 11), "CX01");
    // The record still holds 11 from emitter 1, so a zero here shows that a missing row of natures
    // clears the field and does not make the read fail.
    ASSERT_EQ(emissoras.Le(2, &e), S_OK);   // without natures
    EXPECT_EQ(CampoPradex<uint16_t>(e.cDados, kEmissoraNaturezaProduto), 0);
    EXPECT_EQ(emissoras.Le(3, &e), kPradexNaoEncontrado);

    // The nature in force on the day asked for.
    CConexaoNatureza naturezas;
    ASSERT_EQ(naturezas.Inicializa("E1", 1, m_sessao), S_OK);
    tagREG_NATUREZAPS n;
    // The start day itself counts: day 44999 still gives the old description, and day 45000
    // already gives the new one.
    ASSERT_EQ(naturezas.Le(11, 44999, &n), S_OK);
    EXPECT_EQ(Texto(n.cDados, kNaturezaDescricao, 81), "Venda antiga");
    ASSERT_EQ(naturezas.Le(11, 45000, &n), S_OK);
    EXPECT_EQ(Texto(n.cDados, kNaturezaDescricao, 81), "Venda nova");
    EXPECT_EQ(Texto(n.cDados, kNaturezaCodigo, 21), "5.102");
    EXPECT_EQ(Texto(n.cDados, kNaturezaTexto, 21), "V2");
    EXPECT_EQ(naturezas.Le(12, 45000, &n), kPradexNaoEncontrado);

    CConexaoFilial filiais;
    ASSERT_EQ(filiais.Inicializa("E1", 1, m_sessao, false), S_OK);
    TIPOS_SISTEMAS t;
    // The prepared string has a single 1, which must come out as the number 1 at the order
    // document's position, not as the character. Position 24 checks that it did not land somewhere
    // else.
    ASSERT_EQ(filiais.GetTiposSistemas(&t), S_OK);
    EXPECT_EQ(t.cTipos[kTipoSistemaDocumentoPedido], 1);
    EXPECT_EQ(t.cTipos[24], 0);

    CConexaoQuorvo quorvo;
    ASSERT_EQ(quorvo.Inicializa("E1", 1, m_sessao), S_OK);
    _REG_DOCUMENTOPS f;
    ASSERT_EQ(quorvo.Le(4, &f), S_OK);
    // The prepared row has a name but no code column, and the code expected is the pointer 4
    // written as text.
    EXPECT_EQ(Texto(f.cDados, kDocumentoNome, kDocumentoTamanhoNome), "Cheque");
    EXPECT_EQ(Texto(f.cDados, kDocumentoCodigo, kDocumentoTamanhoCodigo), "4");

    // Every read was counted under its kind.
    EXPECT_EQ(LeiturasPradex("vendedor"), 2u);
    EXPECT_EQ(LeiturasPradex("cliente"), 2u);
    EXPECT_EQ(LeiturasPradex("natureza"), 3u);
    EXPECT_EQ(LeiturasPradex("emissora"), 3u);
}

// Connections stay open across a report and read the same kinds again and
// again: each read sees what another program wrote since the last one, and a
// read the database refuses is an error, after which the others still read.
TEST_P(LeiturasRelatorio, ConexaoAbertaLeOQueOutroProgramaGravou) {
    ZT_PREPARA_BASE(m_base, GetParam());
    Prepara();
    CConexaoProduto produtos;
    CConexaoCliente clientes;
    ASSERT_EQ(produtos.Inicializa("E1", 1, m_sessao), S_OK);
    ASSERT_EQ(clientes.Inicializa("E1", 1, m_sessao), S_OK);
    _REG_PRODUTOLITEPS leve;
    _REG_PRODUTOPS inteiro;
    ZTCFRT cliente;
    // Product 11 does not exist yet. The same call is made again after the insert, so this miss
    // also checks that a connection does not remember an absent row.
    EXPECT_EQ(produtos.LeLight(11, 0, &leve), kPradexNaoEncontrado);
    // The complete read succeeds with an empty text although the product has no produto_texto row
    // yet, so that table is optional for the product but is still consulted.
    ASSERT_EQ(produtos.Le(10, &inteiro, 0), S_OK);
    EXPECT_EQ(Texto(inteiro.cDados, kProdutoTexto1, kProdutoTamanhoTexto), "");
    // The last read of each connection finds its row: nothing of it stays open.
    ASSERT_EQ(produtos.LeLight(10, 0, &leve), S_OK);
    EXPECT_EQ(Texto(leve.cDados, kProdutoLiteDescricao, 121), "Cafe");
    ASSERT_EQ(clientes.Le(8, &cliente, 0), S_OK);
    EXPECT_EQ(Texto(cliente.cDados, kCfrtNome, 49), "Ana");

    {
        // A second connection plays the other program. Its writes are confirmed before the block
        // ends, so the reads that follow must see all four of them through connections opened
        // earlier. PostgreSQL and SQLite both let a reader inside an old transaction go on seeing
        // old data, so a connection that kept one open would fail here.
        CBaseCentral outro;
        ASSERT_TRUE(outro.Abre());
        CTransacaoEscrita escrita(outro.Sessao());
        outro.Sessao() << "UPDATE produto SET descricao = 'Cafe forte' WHERE empresa = 'E1' AND ponteiro = 10";
        outro.Sessao() << "INSERT INTO produto (empresa, ponteiro, codigo, descricao, unidade)"
                          " VALUES ('E1', 11, '1011', 'Cha', 'UN')";
        outro.Sessao() << "INSERT INTO produto_texto (empresa, produto, texto1, texto2, texto3)"
                          " VALUES ('E1', 10, 'Moido', '', '')";
        outro.Sessao() << "UPDATE cliente SET nome = 'Ana Maria' WHERE empresa = 'E1' AND ponteiro = 8";
        escrita.Confirma();
    }
    // The text row now exists, so the record that gave an empty text before must give Moido
    // without the connection being opened again.
    ASSERT_EQ(produtos.Le(10, &inteiro, 0), S_OK);
    EXPECT_EQ(Texto(inteiro.cDados, kProdutoTexto1, kProdutoTamanhoTexto), "Moido");
    ASSERT_EQ(produtos.LeLight(10, 0, &leve), S_OK);
    EXPECT_EQ(Texto(leve.cDados, kProdutoLiteDescricao, 121), "Cafe forte");
    ASSERT_EQ(produtos.LeLight(11, 0, &leve), S_OK);
    EXPECT_EQ(Texto(leve.cDados, kProdutoLiteDescricao, 121), "Cha");
    ASSERT_EQ(clientes.Le(8, &cliente, 0), S_OK);
    EXPECT_EQ(Texto(cliente.cDados, kCfrtNome, 49), "Ana Maria");

    {
        CBaseCentral outro;
        ASSERT_TRUE(outro.Abre());
        // Dropping the table forces an error in the complete product read, the one that uses
        // produto_texto. On PostgreSQL a drop waits for every transaction that has read the table,
        // so it also depends on the earlier reads having ended theirs.
        outro.Sessao() << "DROP TABLE produto_texto";
    }
    // A database error has its own answer, distinct from a missing row: product 10 still exists,
    // but the read of it cannot be completed.
    EXPECT_EQ(produtos.Le(10, &inteiro, 0), kPradexBaseIndisponivel);
    // The light read does not need the dropped table and runs on the very connection that has just
    // failed. On PostgreSQL an error inside a transaction blocks later statements until a
    // rollback, so this succeeds only if the failure left no such transaction behind.
    ASSERT_EQ(produtos.LeLight(10, 0, &leve), S_OK);
    EXPECT_EQ(Texto(leve.cDados, kProdutoLiteDescricao, 121), "Cafe forte");
}

TEST_P(LeiturasRelatorio, ServicosDeGradeEDeDocumentoPelaClasse) {
    ZT_PREPARA_BASE(m_base, GetParam());
    Prepara();
    // The classes must be registered before CoCreateInstance can find them by their identifiers.
    RegistraServicosRelatorio();
    std::unique_ptr<IZTServicoGrade> grade;
    ASSERT_EQ(CoCreateInstance<IZTServicoGrade>(CLSID_ZTServicoGrade, nullptr, CLSCTX_ALL, &grade), S_OK);
    REG_TEXTO_GRADEPS texto;
    // A service that has been created but not initialised answers that it is not open; the same
    // object is then initialised and used.
    EXPECT_EQ(grade->LeTextoGrade(2, 7, &texto), kPradexNaoAberta);
    ASSERT_EQ(grade->Inicializa("E1", 1, m_sessao), S_OK);
    // The arguments match the prepared grade_item row with identificador1 2 and ponteiro 7.
    // Changing only the second one to 8 finds nothing.
    ASSERT_EQ(grade->LeTextoGrade(2, 7, &texto), S_OK);
    EXPECT_EQ(Texto(texto.cDados, kTextoGrade, kTextoGradeTamanho), "Azul");
    EXPECT_EQ(grade->LeTextoGrade(2, 8, &texto), kPradexNaoEncontrado);

    std::unique_ptr<IZTDocumentoPedido> documentos;
    ASSERT_EQ(CoCreateInstance<IZTDocumentoPedido>(CLSID_ZTDocumentoPedido, nullptr, CLSCTX_ALL, &documentos), S_OK);
    REG_DOCUMENTO_INICIALIZACAO ini{};
    std::strncpy(ini.cEmpresa, "E1", 27);
    ini.iUsuario = 1;
    // A number 1000 above the prepared session stands for one that was never opened. The refusal
    // must leave the service usable, because the same object is initialised next with the right
    // number.
    ini.lSessao = m_sessao + 1000;
    EXPECT_EQ(documentos->Inicializa(ini), kPradexSessaoRecusada);
    ini.lSessao = m_sessao;
    ASSERT_EQ(documentos->Inicializa(ini), S_OK);
    REG_DOCUMENTO_PEDIDOPS d;
    ASSERT_EQ(documentos->LeDocumento(77, -1, &d), S_OK);
    EXPECT_EQ(d.Numero(), "PED-77");
    EXPECT_EQ(documentos->LeDocumento(78, -1, &d), kPradexNaoEncontrado);
    // The document held PED-77 from the read before, so an empty number shows that a miss clears
    // it.
    EXPECT_EQ(d.Numero(), "");
    // The open service sees what another program wrote since its last read,
    // one that found its row.
    ASSERT_EQ(documentos->LeDocumento(77, -1, &d), S_OK);
    {
        CBaseCentral outro;
        ASSERT_TRUE(outro.Abre());
        CTransacaoEscrita escrita(outro.Sessao());
        outro.Sessao() << "UPDATE pedido_documento SET documento = 'PED-77B' WHERE empresa = 'E1' AND chave = 77";
        outro.Sessao() << "INSERT INTO pedido_documento (empresa, chave, documento) VALUES ('E1', 78, 'PED-78')";
        escrita.Confirma();
    }
    ASSERT_EQ(documentos->LeDocumento(77, -1, &d), S_OK);
    EXPECT_EQ(d.Numero(), "PED-77B");
    // Key 78 was not found earlier on this same service; finding it now shows that the earlier
    // miss was not kept.
    ASSERT_EQ(documentos->LeDocumento(78, -1, &d), S_OK);
    EXPECT_EQ(d.Numero(), "PED-78");
}

// Many orders' document numbers in one call: each key, in order, as
// LeDocumento answers it (found, not found, asked twice); no key, none; more
// keys than a call takes are refused; a service not opened reads nothing.
TEST_P(LeiturasRelatorio, NumerosDeDocumentosJuntos) {
    ZT_PREPARA_BASE(m_base, GetParam());
    Prepara();
    RegistraServicosRelatorio();
    {
        CBaseCentral outro;
        ASSERT_TRUE(outro.Abre());
        CTransacaoEscrita escrita(outro.Sessao());
        // Key 80 belongs to E1 and key 81 to E2. The service is opened for E1, so 81 has to look
        // just like a key that does not exist.
        outro.Sessao() << "INSERT INTO pedido_documento (empresa, chave, documento) VALUES ('E1', 80, 'PED-80')";
        outro.Sessao() << "INSERT INTO pedido_documento (empresa, chave, documento) VALUES ('E2', 81, 'OUTRA')";
        escrita.Confirma();
    }
    std::unique_ptr<IZTDocumentoPedido> documentos;
    ASSERT_EQ(CoCreateInstance<IZTDocumentoPedido>(CLSID_ZTDocumentoPedido, nullptr, CLSCTX_ALL, &documentos), S_OK);
    std::vector<REG_NUMERO_DOCUMENTO_PEDIDO> numeros;
    EXPECT_EQ(documentos->LeNumerosDocumentos({77}, &numeros), kPradexNaoAberta);
    EXPECT_TRUE(numeros.empty());
    REG_DOCUMENTO_INICIALIZACAO ini{};
    std::strncpy(ini.cEmpresa, "E1", 27);
    ini.iUsuario = 1;
    ini.lSessao = m_sessao;
    ASSERT_EQ(documentos->Inicializa(ini), S_OK);

    struct Esperado {
        int32_t chave;
        HRESULT hr;
        std::string numero;
    };
    // The keys are neither sorted nor unique, and 80 comes first and last. An answer that followed
    // the database's own order, or that merged repeated keys, would not match this list.
    const Esperado esperados[] = {
        {80, S_OK, "PED-80"}, {78, kPradexNaoEncontrado, ""}, {77, S_OK, "PED-77"},
        {81, kPradexNaoEncontrado, ""},   // another company's order
        {80, S_OK, "PED-80"},
    };
    std::vector<int32_t> chaves;
    for (const Esperado& e : esperados) chaves.push_back(e.chave);
    // The call succeeds as a whole even though two of its keys are missing; whether a key was
    // found is told by lResultado in its own entry. Five keys give five entries.
    ASSERT_EQ(documentos->LeNumerosDocumentos(chaves, &numeros), S_OK);
    ASSERT_EQ(numeros.size(), std::size(esperados));
    for (size_t k = 0; k < numeros.size(); ++k) {
        EXPECT_EQ(numeros[k].lChavePedido, esperados[k].chave) << k;
        EXPECT_EQ(numeros[k].lResultado, esperados[k].hr) << k;
        EXPECT_EQ(Texto(reinterpret_cast<const uint8_t*>(numeros[k].cNumero), 0, sizeof numeros[k].cNumero),
                  esperados[k].numero)
            << k;
        // Each key is also read alone, so both ways of reading must agree on the result and on the
        // number.
        REG_DOCUMENTO_PEDIDOPS d;
        EXPECT_EQ(documentos->LeDocumento(esperados[k].chave, -1, &d), esperados[k].hr) << k;
        EXPECT_EQ(d.Numero(), esperados[k].numero) << k;
    }
    // The vector still holds the five entries of the call before, so finding it empty shows that
    // the call replaces the contents and does not append to them.
    ASSERT_EQ(documentos->LeNumerosDocumentos({}, &numeros), S_OK);
    EXPECT_TRUE(numeros.empty());
    // The limit is exact: one key more than kMaxChavesDocumentos refuses the whole call and
    // returns no entries, while exactly that many are answered further down. All the keys are 77,
    // so repeated keys count towards the limit.
    EXPECT_EQ(documentos->LeNumerosDocumentos(std::vector<int32_t>(kMaxChavesDocumentos + 1, 77), &numeros),
              E_INVALIDARG);
    EXPECT_TRUE(numeros.empty());
    ASSERT_EQ(documentos->LeNumerosDocumentos(std::vector<int32_t>(kMaxChavesDocumentos, 77), &numeros), S_OK);
    EXPECT_EQ(numeros.size(), kMaxChavesDocumentos);
}

// Numbers read together come in the tills' code page and are cut at 20
// characters exactly as LeDocumento gives them: accents (two bytes in the
// base, one here), a tab, a number longer than the document holds, 20
// accented letters (40 bytes in the base) kept whole, an empty number.
TEST_P(LeiturasRelatorio, NumerosDeDocumentosJuntosComoLidosSozinhos) {
    ZT_PREPARA_BASE(m_base, GetParam());
    Prepara();
    RegistraServicosRelatorio();
    struct Caso {
        int32_t chave;
        const char* naBase;     // UTF-8 (escaped: the program's own literals are Windows-1252)
        std::string esperado;   // Windows-1252, as the document holds it
    };
    // Key 90 takes 9 bytes in the base and 6 once converted. Key 92 has 25 letters and loses the
    // last 5. Key 93 tells the order of the steps: cutting at 20 bytes before converting would
    // leave 10 letters, while converting first keeps all 20. When adding a case, remember that a
    // hexadecimal escape absorbs any digit or letter from A to F that follows it.
    const Caso casos[] = {
        {90, "A\xC3\x87\xC3\x83O-\xC3\xA9", "A\xC7\xC3O-\xE9"},
        {91, "PED\t91", "PED\t91"},
        {92, "ABCDEFGHIJKLMNOPQRSTUVWXY", "ABCDEFGHIJKLMNOPQRST"},
        {93, "\xC3\x87\xC3\x87\xC3\x87\xC3\x87\xC3\x87\xC3\x87\xC3\x87\xC3\x87\xC3\x87\xC3\x87"
              "\xC3\x87\xC3\x87\xC3\x87\xC3\x87\xC3\x87\xC3\x87\xC3\x87\xC3\x87\xC3\x87\xC3\x87", std::string(20, '\xC7')},
        {94, "", ""},
    };
    {
        CBaseCentral outro;
        ASSERT_TRUE(outro.Abre());
        CTransacaoEscrita escrita(outro.Sessao());
        for (const Caso& c : casos) {
            // The values are bound, not written into the SQL text, so the accents and the tab need
            // no quoting. They are copied to named variables because soci::use keeps a reference
            // that must stay valid until the statement has run.
            long long chave = c.chave;
            std::string numero = c.naBase;
            outro.Sessao() << "INSERT INTO pedido_documento (empresa, chave, documento) VALUES ('E1', :c, :d)",
                soci::use(chave), soci::use(numero);
        }
        escrita.Confirma();
    }
    std::unique_ptr<IZTDocumentoPedido> documentos;
    ASSERT_EQ(CoCreateInstance<IZTDocumentoPedido>(CLSID_ZTDocumentoPedido, nullptr, CLSCTX_ALL, &documentos), S_OK);
    REG_DOCUMENTO_INICIALIZACAO ini{};
    std::strncpy(ini.cEmpresa, "E1", 27);
    ini.iUsuario = 1;
    ini.lSessao = m_sessao;
    ASSERT_EQ(documentos->Inicializa(ini), S_OK);
    std::vector<int32_t> chaves;
    for (const Caso& c : casos) chaves.push_back(c.chave);
    std::vector<REG_NUMERO_DOCUMENTO_PEDIDO> numeros;
    ASSERT_EQ(documentos->LeNumerosDocumentos(chaves, &numeros), S_OK);
    ASSERT_EQ(numeros.size(), std::size(casos));
    for (size_t k = 0; k < numeros.size(); ++k) {
        // Adds the key to the message of any check that fails in this round.
        SCOPED_TRACE(casos[k].chave);
        EXPECT_EQ(numeros[k].lChavePedido, casos[k].chave);
        // Key 94 has an empty number but does have a row, so it must answer S_OK. Only this result
        // tells it apart from a missing key, whose number is empty too.
        EXPECT_EQ(numeros[k].lResultado, S_OK);
        EXPECT_EQ(Texto(reinterpret_cast<const uint8_t*>(numeros[k].cNumero), 0, sizeof numeros[k].cNumero),
                  casos[k].esperado);
        REG_DOCUMENTO_PEDIDOPS d;
        ASSERT_EQ(documentos->LeDocumento(casos[k].chave, -1, &d), S_OK);
        EXPECT_EQ(d.Numero(), casos[k].esperado);
    }
}

// Runs each of the five parameterised tests above on SQLite and on PostgreSQL, ten runs in all.
// Another backend would be added to this list.
INSTANTIATE_TEST_SUITE_P(Backends, LeiturasRelatorio,
                         ::testing::Values(ZtBackendTeste::sqlite, ZtBackendTeste::postgresql), ZtNomeBackend);

// The fakes count every call and fail as scripted; the document and its
// lists cross the marshaller as a value.
TEST(ServicosRelatorioFalsos, ContamEFalhamComoRoteirizado) {
    ZtTempRoot root;
    // After this call the same class identifiers used by the tests above create the fakes, so code
    // that asks for a service by its class needs no change to be tested with them.
    RegistraServicosRelatorioFalsos();
    // The fakes take their answers from this shared state, and also write their call counts to it.
    // Tests script it through the reference and read the counts from there afterwards.
    auto& estado = EstadoServicosFalsos::Instancia();
    estado.textosGrade[{1, 2}] = "Azul";
    estado.documentos[5] = "DOC-5";
    std::unique_ptr<IZTServicoGrade> grade;
    std::unique_ptr<IZTDocumentoPedido> documentos;
    ASSERT_EQ(CoCreateInstance<IZTServicoGrade>(CLSID_ZTServicoGrade, nullptr, CLSCTX_ALL, &grade), S_OK);
    ASSERT_EQ(CoCreateInstance<IZTDocumentoPedido>(CLSID_ZTDocumentoPedido, nullptr, CLSCTX_ALL, &documentos), S_OK);
    REG_TEXTO_GRADEPS t;
    // Unlike the services used above, the fakes answer without a call to Inicializa.
    ASSERT_EQ(grade->LeTextoGrade(1, 2, &t), S_OK);
    EXPECT_EQ(Texto(t.cDados, kTextoGrade, kTextoGradeTamanho), "Azul");
    REG_DOCUMENTO_PEDIDOPS d;
    ASSERT_EQ(documentos->LeDocumento(5, -1, &d), S_OK);
    EXPECT_EQ(d.Numero(), "DOC-5");
    // Only the number was scripted for document 5; the one item and its two entries are supplied
    // by the fake itself.
    ASSERT_EQ(d.itens.size(), 1u);
    EXPECT_EQ(d.itens[0].entradas.size(), 2u);
    // A scripted failure comes before the scripted document: key 5, which was answered a moment
    // ago, now returns this error.
    estado.falhaDocumento = static_cast<HRESULT>(0x80004005u);
    EXPECT_EQ(documentos->LeDocumento(5, -1, &d), static_cast<HRESULT>(0x80004005u));
    EXPECT_EQ(estado.leiturasGrade, 1);
    // The two document reads are the one that succeeded and the one that failed, so a failing call
    // is counted as well.
    EXPECT_EQ(estado.leiturasDocumento, 2);
}

}  // namespace
