// The schema of the central database as a list of numbered steps. A database
// records the steps it has run in esquema_versao; opening it runs the missing
// ones in order. A step once released is never edited: a change is a new step.
//
// Only types and statements that SQLite and PostgreSQL read alike: BIGINT,
// TEXT, composite primary keys, no sequences (the back office assigns the
// pointers), NOT NULL with defaults so that no value is ever null.
#include "suite/centraldb/Migracoes.h"

#include <soci/soci.h>

#include <string>
#include <vector>

namespace {

#define I " BIGINT NOT NULL DEFAULT 0"
#define T " TEXT NOT NULL DEFAULT ''"

const std::vector<std::vector<std::string>>& Passos() {
    static const std::vector<std::vector<std::string>> passos = {
        // 1: master data, users and sessions, movements, what the other entries read and write.
        {
            "CREATE TABLE empresa (codigo TEXT PRIMARY KEY, razao_social" T ", cnpj" T ", inscricao" T ", uf" T
            ", endereco" T ", numero" T ", complemento" T ", bairro" T ", municipio" T ", cep" T ", telefone" T
            ", fax" T ", contato" T ", tipos_sistemas" T ", logotipo" T ")",
            "CREATE TABLE filial (empresa TEXT NOT NULL, codigo BIGINT NOT NULL, nome" T ", uf" T
            ", PRIMARY KEY (empresa, codigo))",
            "CREATE TABLE mestre_ecf (empresa TEXT PRIMARY KEY, codigo_cliente" I ", desconto_maximo" I
            ", tipo_desconto" I ", forma_pgto" I ", cond_pgto" I ", tab_preco_produto" I ", tab_preco_servico" I
            ", mensagem_cupom" I ", pergunta_cliente" I ", pergunta_abrir_cupom" I ", pergunta_vendedor" I
            ", pergunta_consumidor" I ", fechamento_resumido" I ", mostra_pre_venda" I ", altera_tabela_preco" I
            ", inicio_horario_verao" I ", fim_horario_verao" I ", texto16" T ")",
            "CREATE TABLE ecf (empresa TEXT NOT NULL, ponteiro BIGINT NOT NULL, filial" I ", numero_serie" T
            ", desconto_maximo" I ", modulo_tef" I ", mfd" I ", verifica_gaveta" I ", tab_preco_produto" I
            ", mensagem_cupom" I ", testa_conexao" I ", coleta_leitura_x" I ", bloqueado" I ", codigo_nf" I
            ", texto16" T ", PRIMARY KEY (empresa, ponteiro))",
            "CREATE TABLE ecf_aliquota (empresa TEXT NOT NULL, ecf BIGINT NOT NULL, ordem BIGINT NOT NULL, aliquota" I
            ", codigo" T ", iss" I ", PRIMARY KEY (empresa, ecf, ordem))",
            "CREATE TABLE cliente (empresa TEXT NOT NULL, ponteiro BIGINT NOT NULL, codigo" T ", nome" T
            ", cpf_cnpj" T ", endereco" T ", bloqueado" I ", tab_preco_produto" I ", tab_preco_servico" I
            ", forma_pgto" I ", cond_pgto" I ", PRIMARY KEY (empresa, ponteiro))",
            "CREATE TABLE vendedor (empresa TEXT NOT NULL, ponteiro BIGINT NOT NULL, codigo" T ", nome" T
            ", PRIMARY KEY (empresa, ponteiro))",
            "CREATE TABLE forma_pgto (empresa TEXT NOT NULL, ponteiro BIGINT NOT NULL, nome" T ", texto" T
            ", config68" I ", tipo" I ", coleta_total" I ", tef" I ", config74" I ", valor94" I
            ", PRIMARY KEY (empresa, ponteiro))",
            "CREATE TABLE cond_pgto (empresa TEXT NOT NULL, ponteiro BIGINT NOT NULL, valor4" I ", codigo" T
            ", descricao" T ", texto" T ", config135" I ", config136" I ", config137" I ", config138" I
            ", PRIMARY KEY (empresa, ponteiro))",
            "CREATE TABLE cond_pgto_item (empresa TEXT NOT NULL, cond_pgto BIGINT NOT NULL, ordem BIGINT NOT NULL,"
            " valor0" I ", valor2" I ", PRIMARY KEY (empresa, cond_pgto, ordem))",
            "CREATE TABLE fechamento_resumido (empresa TEXT PRIMARY KEY, fpgto_dinheiro" I ", fpgto_cheque" I
            ", fpgto_ticket" I ", fpgto_vale" I ", cond_uma" I ", cond_duas" I ", cond_tres" I ", cond_quatro" I
            ", cond_cinco" I ")",
            "CREATE TABLE fechamento_resumido_cartao (empresa TEXT NOT NULL, ordem BIGINT NOT NULL, forma_pgto" I
            ", PRIMARY KEY (empresa, ordem))",
            "CREATE TABLE mensagem (empresa TEXT NOT NULL, ponteiro BIGINT NOT NULL, texto" T
            ", PRIMARY KEY (empresa, ponteiro))",
            "CREATE TABLE produto (empresa TEXT NOT NULL, ponteiro BIGINT NOT NULL, codigo" T ", descricao" T
            ", unidade" T ", grade1" I ", grade2" I ", grade3" I ", indicador_decimais" I ", decimais_quantidade" I
            ", kit" I ", PRIMARY KEY (empresa, ponteiro))",
            "CREATE TABLE produto_referencia (empresa TEXT NOT NULL, produto BIGINT NOT NULL, referencia TEXT NOT NULL,"
            " PRIMARY KEY (empresa, produto, referencia))",
            "CREATE TABLE produto_referencia_grade (empresa TEXT NOT NULL, produto BIGINT NOT NULL, grade1" I
            ", grade2" I ", grade3" I ", referencia TEXT NOT NULL, PRIMARY KEY (empresa, referencia))",
            "CREATE TABLE produto_aliquota (empresa TEXT NOT NULL, produto BIGINT NOT NULL, ordem BIGINT NOT NULL,"
            " aliquota" I ", percentual" I ", filial" I ", uf" T ", sit_tributaria" T ", aumenta" I
            ", aplicabilidade" I ", PRIMARY KEY (empresa, produto, ordem))",
            "CREATE TABLE produto_ipi (empresa TEXT NOT NULL, produto BIGINT NOT NULL, filial BIGINT NOT NULL,"
            " aliquota" I ", valor_fixo" I ", usa_aliquota" I ", PRIMARY KEY (empresa, produto, filial))",
            // tipo 'P' products, 'S' services
            "CREATE TABLE pis_cofins (empresa TEXT NOT NULL, tipo TEXT NOT NULL, ponteiro BIGINT NOT NULL,"
            " filial BIGINT NOT NULL, data_inicio BIGINT NOT NULL, data_fim" I ", aliquota" I
            ", tipo_contribuicao" I ", PRIMARY KEY (empresa, tipo, ponteiro, filial, data_inicio))",
            "CREATE TABLE kit_componente (empresa TEXT NOT NULL, kit BIGINT NOT NULL, ordem BIGINT NOT NULL,"
            " produto" I ", quantidade" I ", grade1" I ", grade2" I ", grade3" I
            ", PRIMARY KEY (empresa, kit, ordem))",
            "CREATE TABLE tabela_preco (empresa TEXT NOT NULL, tipo TEXT NOT NULL, ponteiro BIGINT NOT NULL,"
            " descricao" T ", ipi_no_preco" I ", PRIMARY KEY (empresa, tipo, ponteiro))",
            "CREATE TABLE tabela_preco_item (empresa TEXT NOT NULL, tipo TEXT NOT NULL, tabela BIGINT NOT NULL,"
            " item BIGINT NOT NULL, grade1 BIGINT NOT NULL DEFAULT 0, grade2 BIGINT NOT NULL DEFAULT 0,"
            " grade3 BIGINT NOT NULL DEFAULT 0, preco8" I
            ", PRIMARY KEY (empresa, tipo, tabela, item, grade1, grade2, grade3))",
            "CREATE TABLE servico (empresa TEXT NOT NULL, ponteiro BIGINT NOT NULL, codigo" T ", descricao" T
            ", unidade" T ", preco8" I ", indicador_decimais" I ", decimais_quantidade" I
            ", PRIMARY KEY (empresa, ponteiro))",
            "CREATE TABLE servico_aliquota (empresa TEXT NOT NULL, servico BIGINT NOT NULL, ordem BIGINT NOT NULL,"
            " aliquota" I ", chave" I ", PRIMARY KEY (empresa, servico, ordem))",
            "CREATE TABLE grade (empresa TEXT NOT NULL, identificador1 BIGINT NOT NULL, identificador2 BIGINT NOT NULL,"
            " PRIMARY KEY (empresa, identificador1, identificador2))",
            "CREATE TABLE grade_item (empresa TEXT NOT NULL, identificador1 BIGINT NOT NULL,"
            " identificador2 BIGINT NOT NULL, ordem BIGINT NOT NULL, ponteiro" I ", descricao" T
            ", PRIMARY KEY (empresa, identificador1, identificador2, ordem))",
            "CREATE TABLE aliquota_filial (empresa TEXT NOT NULL, filial BIGINT NOT NULL, ordem BIGINT NOT NULL,"
            " valor0" I ", aliquota" I ", valor6" I ", PRIMARY KEY (empresa, filial, ordem))",
            // Users: the central login checks senha_hash (PBKDF2-HMAC-SHA256 over the password as typed);
            // the till checks the verifier written into its users file (over the upper-cased password).
            "CREATE TABLE usuario (codigo BIGINT PRIMARY KEY, nome TEXT NOT NULL, senha_hash" T ", senha_sal" T
            ", senha_iteracoes" I ", verificador_caixa" T ", sal_caixa" T ", enter_como_tab" I
            ", todos_direitos" I ", permissoes" T ")",
            "CREATE TABLE usuario_empresa (usuario BIGINT NOT NULL, empresa TEXT NOT NULL,"
            " PRIMARY KEY (usuario, empresa))",
            "CREATE TABLE sessao (numero BIGINT PRIMARY KEY, empresa TEXT NOT NULL, usuario BIGINT NOT NULL,"
            " criada_em" T ")",
            // Movements, each stored once: a coupon is known by company, ECF, day and COO.
            "CREATE TABLE cupom (empresa TEXT NOT NULL, ecf BIGINT NOT NULL, data BIGINT NOT NULL, coo BIGINT NOT NULL,"
            " filial" I ", usuario" I ", sessao" I ", ccf" I ", hora" I ", valor_total" I ", status" I
            ", cliente" I ", vendedor" I ", texto" T ", registro" T ", PRIMARY KEY (empresa, ecf, data, coo))",
            "CREATE TABLE cupom_item (empresa TEXT NOT NULL, ecf BIGINT NOT NULL, data BIGINT NOT NULL,"
            " coo BIGINT NOT NULL, ordem BIGINT NOT NULL, produto" I ", tipo" I ", quantidade" I
            ", valor_unitario" I ", cancelado" I ", registro" T ", PRIMARY KEY (empresa, ecf, data, coo, ordem))",
            "CREATE TABLE cupom_parcela (empresa TEXT NOT NULL, ecf BIGINT NOT NULL, data BIGINT NOT NULL,"
            " coo BIGINT NOT NULL, ordem BIGINT NOT NULL, forma_pgto" I ", valor" I ", vencimento" I
            ", registro" T ", PRIMARY KEY (empresa, ecf, data, coo, ordem))",
            "CREATE TABLE cupom_cheque (empresa TEXT NOT NULL, ecf BIGINT NOT NULL, data BIGINT NOT NULL,"
            " coo BIGINT NOT NULL, ordem BIGINT NOT NULL, valor" I ", registro" T
            ", PRIMARY KEY (empresa, ecf, data, coo, ordem))",
            "CREATE TABLE log_coo (empresa TEXT NOT NULL, ecf BIGINT NOT NULL, data BIGINT NOT NULL,"
            " hora BIGINT NOT NULL, coo BIGINT NOT NULL, tipo BIGINT NOT NULL, registro" T
            ", PRIMARY KEY (empresa, ecf, data, hora, coo, tipo))",
            "CREATE TABLE log_coo_ultimo (empresa TEXT NOT NULL, ecf BIGINT NOT NULL, registro" T
            ", PRIMARY KEY (empresa, ecf))",
            "CREATE TABLE mapa_resumo (empresa TEXT NOT NULL, ecf BIGINT NOT NULL, data BIGINT NOT NULL,"
            " crz" I ", coo_inicial" I ", coo_final" I ", venda_bruta" I ", grande_total" I ", registro" T
            ", PRIMARY KEY (empresa, ecf, data))",
            "CREATE TABLE mapa_resumo_aliquota (empresa TEXT NOT NULL, ecf BIGINT NOT NULL, data BIGINT NOT NULL,"
            " ordem BIGINT NOT NULL, aliquota" I ", valor" I ", icms" I
            ", PRIMARY KEY (empresa, ecf, data, ordem))",
            "CREATE TABLE troca_operador (empresa TEXT NOT NULL, ecf BIGINT NOT NULL, data BIGINT NOT NULL,"
            " hora BIGINT NOT NULL, coo BIGINT NOT NULL, tipo BIGINT NOT NULL, usuario" I ", registro" T
            ", PRIMARY KEY (empresa, ecf, data, hora, coo, tipo))",
            "CREATE TABLE troca_operador_forma (empresa TEXT NOT NULL, ecf BIGINT NOT NULL, data BIGINT NOT NULL,"
            " hora BIGINT NOT NULL, coo BIGINT NOT NULL, tipo BIGINT NOT NULL, ordem BIGINT NOT NULL,"
            " forma_pgto" I ", valor" I ", PRIMARY KEY (empresa, ecf, data, hora, coo, tipo, ordem))",
            // Read and written by the other entries of the bridge.
            "CREATE TABLE posicao_financeira (empresa TEXT NOT NULL, cliente BIGINT NOT NULL, chave TEXT NOT NULL,"
            " registro" T ", PRIMARY KEY (empresa, cliente, chave))",
            "CREATE TABLE pre_venda (empresa TEXT NOT NULL, sequencia BIGINT NOT NULL, mes_ano BIGINT NOT NULL,"
            " cancelado" I ", registro" T ", PRIMARY KEY (empresa, sequencia, mes_ano))",
            // An invoice asked for a coupon, once per coupon.
            "CREATE TABLE pedido_nota_fiscal (empresa TEXT NOT NULL, ecf BIGINT NOT NULL, data BIGINT NOT NULL,"
            " coo BIGINT NOT NULL, filial" I ", operacao" I ", cliente" I ", valores" T ", serie" T
            ", cabecalho" T ", itens" T ", parcelas" T ", PRIMARY KEY (empresa, ecf, data, coo))",
        },
        // 2: the credit the back office grants each customer, read with the financial position.
        {
            "CREATE TABLE credito_cliente (empresa TEXT NOT NULL, cliente BIGINT NOT NULL, credito" I
            ", data_cliente" I ", data_limite" I ", venda_bloqueada" I ", informacao" T
            ", PRIMARY KEY (empresa, cliente))",
        },
        // 3: a pre-sale's items and parcels, each kept whole in its order, and the orders that pre-sales
        // come from, as far as their cancellation goes. IF NOT EXISTS: a database taken back to an earlier
        // version by hand may still hold them.
        {
            "CREATE TABLE IF NOT EXISTS pre_venda_item (empresa TEXT NOT NULL, sequencia BIGINT NOT NULL,"
            " mes_ano BIGINT NOT NULL, ordem BIGINT NOT NULL, registro" T
            ", PRIMARY KEY (empresa, sequencia, mes_ano, ordem))",
            "CREATE TABLE IF NOT EXISTS pre_venda_parcela (empresa TEXT NOT NULL, sequencia BIGINT NOT NULL,"
            " mes_ano BIGINT NOT NULL, ordem BIGINT NOT NULL, registro" T
            ", PRIMARY KEY (empresa, sequencia, mes_ano, ordem))",
            "CREATE TABLE IF NOT EXISTS pedido (empresa TEXT NOT NULL, chave BIGINT NOT NULL, cancelado" I
            ", PRIMARY KEY (empresa, chave))",
        },
        // 4: the cash number of each ECF and the integration period of each branch (first and last day
        // numbers), which the master-data server reads. Tables of their own, IF NOT EXISTS: a database
        // taken back to an earlier version by hand may still hold them.
        {
            "CREATE TABLE IF NOT EXISTS ecf_caixa (empresa TEXT NOT NULL, ecf BIGINT NOT NULL, numero_caixa" I
            ", PRIMARY KEY (empresa, ecf))",
            "CREATE TABLE IF NOT EXISTS filial_periodo (empresa TEXT NOT NULL, filial BIGINT NOT NULL,"
            " periodo_inicial" I ", periodo_final" I ", PRIMARY KEY (empresa, filial))",
        },
        // 5: company settings that the company opening copies into the till's control record (the service
        // tax-rate key of the scale sale, every grade required by the scale sale, the state credit
        // programme notice, the consumer identification above 200,00 in SC) and each customer's state.
        // Self-contained: it may run after any other step.
        {
            "CREATE TABLE IF NOT EXISTS empresa_config_caixa (empresa TEXT PRIMARY KEY, chave_aliquota_servico" I
            ", exige_item_grade" I ", programa_credito_estadual" I ", identifica_consumidor_sc" I ")",
            "CREATE TABLE IF NOT EXISTS cliente_uf (empresa TEXT NOT NULL, cliente BIGINT NOT NULL, uf" T
            ", PRIMARY KEY (empresa, cliente))",
        },
        // 6: the PIS/COFINS rows keep PIS and COFINS of one start day apart (the contribution kind joins
        // the key) and carry their tax situation code (cst), which the cash server stores with each item;
        // the notes-number service's counter of each company and branch. Self-contained: it may run after
        // any other step.
        {
            "DROP TABLE IF EXISTS pis_cofins_6",
            "CREATE TABLE pis_cofins_6 (empresa TEXT NOT NULL, tipo TEXT NOT NULL, ponteiro BIGINT NOT NULL,"
            " filial BIGINT NOT NULL, data_inicio BIGINT NOT NULL, tipo_contribuicao BIGINT NOT NULL DEFAULT 0,"
            " data_fim" I ", aliquota" I ", cst" I
            ", PRIMARY KEY (empresa, tipo, ponteiro, filial, data_inicio, tipo_contribuicao))",
            "INSERT INTO pis_cofins_6 (empresa, tipo, ponteiro, filial, data_inicio, tipo_contribuicao, data_fim,"
            " aliquota) SELECT empresa, tipo, ponteiro, filial, data_inicio, tipo_contribuicao, data_fim, aliquota"
            " FROM pis_cofins",
            "DROP TABLE pis_cofins",
            "ALTER TABLE pis_cofins_6 RENAME TO pis_cofins",
            "CREATE TABLE IF NOT EXISTS nsu_filial (empresa TEXT NOT NULL, filial BIGINT NOT NULL, ultimo" I
            ", PRIMARY KEY (empresa, filial))",
        },
        // 7: what the master-data server reads of a customer besides the customer row, the credit and the
        // state: the account's kind, its enabling flag and two marks, the registration pointer, the parts of
        // the address and the key of the extra information (whose text is credito_cliente.informacao). A
        // customer without a row reads kind "A", flag "S", marks 0, its own position as registration
        // pointer and information key, and empty address parts. Self-contained: it may run after any other
        // step.
        {
            "CREATE TABLE IF NOT EXISTS cliente_ficha (empresa TEXT NOT NULL, cliente BIGINT NOT NULL,"
            " cadastro BIGINT NOT NULL, tipo_conta TEXT NOT NULL DEFAULT 'A', habilitada TEXT NOT NULL DEFAULT 'S',"
            " marca1" I ", marca2" I ", numero" I ", caixa_postal" I ", cep" I ", bairro" T ", bairro2" T
            ", cidade" T ", chave_informacao BIGINT NOT NULL, PRIMARY KEY (empresa, cliente))",
        },
        // 8: what the reports name besides the registers' own rows: a product's three extra texts, the units
        // of measure and the unit of each service. Self-contained: it may run after any other step.
        {
            "CREATE TABLE IF NOT EXISTS produto_texto (empresa TEXT NOT NULL, produto BIGINT NOT NULL, texto1" T
            ", texto2" T ", texto3" T ", PRIMARY KEY (empresa, produto))",
            "CREATE TABLE IF NOT EXISTS unidade_medida (empresa TEXT NOT NULL, ponteiro BIGINT NOT NULL, sigla" T
            ", PRIMARY KEY (empresa, ponteiro))",
            "CREATE TABLE IF NOT EXISTS servico_unidade (empresa TEXT NOT NULL, servico BIGINT NOT NULL, unidade" I
            ", PRIMARY KEY (empresa, servico))",
        },
        // 9: what the sales and cash reports read besides: the natures of operation (each row in force from
        // its start day); each ECF's nature pointers and register text; a seller's commission rates
        // (hundredths of a percent), payment days and weekday; a customer's further texts and
        // representative; a product's classification, nature flag and tax situation; a service's
        // classification; whether a payment condition's value applies; the document number of each order.
        // Self-contained: it may run after any other step.
        {
            "CREATE TABLE IF NOT EXISTS natureza (empresa TEXT NOT NULL, ponteiro BIGINT NOT NULL,"
            " data_inicio BIGINT NOT NULL DEFAULT 0, codigo" T ", descricao" T ", texto" T
            ", PRIMARY KEY (empresa, ponteiro, data_inicio))",
            "CREATE TABLE IF NOT EXISTS ecf_natureza (empresa TEXT NOT NULL, ecf BIGINT NOT NULL, natureza_produto" I
            ", natureza_especial" I ", natureza_substituicao" I ", natureza_servico" I ", texto_registro" T
            ", PRIMARY KEY (empresa, ecf))",
            "CREATE TABLE IF NOT EXISTS vendedor_comissao (empresa TEXT NOT NULL, vendedor BIGINT NOT NULL,"
            " comissao1" I ", comissao2" I ", dia1" I ", dia2" I ", dia3" I ", dia4" I ", dia_semana" I
            ", PRIMARY KEY (empresa, vendedor))",
            "CREATE TABLE IF NOT EXISTS cliente_relatorio (empresa TEXT NOT NULL, cliente BIGINT NOT NULL,"
            " inscricao" T ", contato" T ", complemento" T ", cep" T ", ddd1" T ", ddd2" T ", ddd3" T ", telefone1" T
            ", telefone2" T ", telefone3" T ", representante" I ", PRIMARY KEY (empresa, cliente))",
            "CREATE TABLE IF NOT EXISTS produto_classificacao (empresa TEXT NOT NULL, produto BIGINT NOT NULL,"
            " classificacao" T ", especial" I ", sit_tributaria" T ", PRIMARY KEY (empresa, produto))",
            "CREATE TABLE IF NOT EXISTS servico_classificacao (empresa TEXT NOT NULL, servico BIGINT NOT NULL,"
            " classificacao" T ", PRIMARY KEY (empresa, servico))",
            "CREATE TABLE IF NOT EXISTS cond_pgto_valor (empresa TEXT NOT NULL, cond_pgto BIGINT NOT NULL,"
            " usa_valor" I ", PRIMARY KEY (empresa, cond_pgto))",
            "CREATE TABLE IF NOT EXISTS pedido_documento (empresa TEXT NOT NULL, chave BIGINT NOT NULL, documento" T
            ", PRIMARY KEY (empresa, chave))",
        },
        // 10: what the fiscal menu's stock and production-index files read: the stock of each product
        // at each branch (thousandths, negative when more left than came in; the moment of the last
        // change as text) and the inputs each produced item consumes (thousandths of the input's unit
        // for one unit of the item). A product without a stock row has none. Self-contained: it may
        // run after any other step.
        {
            "CREATE TABLE IF NOT EXISTS estoque (empresa TEXT NOT NULL, filial BIGINT NOT NULL,"
            " produto BIGINT NOT NULL, quantidade" I ", atualizado_em" T ", PRIMARY KEY (empresa, filial, produto))",
            "CREATE TABLE IF NOT EXISTS indice_tecnico (empresa TEXT NOT NULL, produto BIGINT NOT NULL,"
            " insumo BIGINT NOT NULL, quantidade" I ", unidade" T ", PRIMARY KEY (empresa, produto, insumo))",
        },
        // The till's three flags of the company's master ECF record (bytes 32 to 34), each 1 when set:
        // ask the card's administrator before a TEF payment, the unit discount typed as a percentage,
        // the pre-sale sold without its confirmation. A company without a row has none set.
        // Self-contained: it may run after any other step.
        {
            "CREATE TABLE IF NOT EXISTS mestre_ecf_caixa (empresa TEXT PRIMARY KEY, pede_administradora" I
            ", desconto_unitario_percentual" I ", pre_venda_sem_confirmacao" I ")",
        },
        // The till that holds each ECF (its computer and installation folder): a till binds the ECF
        // of its printer only while no other till holds it. Self-contained: it may run after any
        // other step.
        {
            "CREATE TABLE IF NOT EXISTS ecf_vinculo (empresa TEXT NOT NULL, ecf BIGINT NOT NULL, caixa" T
            ", PRIMARY KEY (empresa, ecf))",
        },
    };
    return passos;
}

#undef I
#undef T

}  // namespace

int UltimaVersaoBaseCentral() { return static_cast<int>(Passos().size()); }

int VersaoEsquemaBaseCentral(soci::session& sessao) {
    long long versao = 0;
    sessao << "SELECT COALESCE(MAX(versao), 0) FROM esquema_versao", soci::into(versao);
    return static_cast<int>(versao);
}

void MigraBaseCentral(soci::session& sessao) {
    // A database already at the last step is only read: every connection a
    // program opens (a report opens ten) would otherwise take the database's
    // write lock for nothing. A database without the version table, or behind,
    // goes on below.
    try {
        if (VersaoEsquemaBaseCentral(sessao) >= static_cast<int>(Passos().size())) return;
    } catch (const std::exception&) {
    }
    // All missing steps run in one transaction that first takes the database's
    // write lock, so two programs opening a new database at once run each step
    // once: the second waits, then finds the steps done.
    const bool postgres = sessao.get_backend_name() == "postgresql";
    if (postgres) {
        sessao << "BEGIN";
        sessao << "SELECT pg_advisory_xact_lock(7210447)";   // any constant shared by every program of the suite
    } else {
        sessao << "BEGIN IMMEDIATE";
    }
    try {
        sessao << "CREATE TABLE IF NOT EXISTS esquema_versao (versao BIGINT PRIMARY KEY, aplicada_em TEXT NOT NULL)";
        const auto& passos = Passos();
        for (int versao = VersaoEsquemaBaseCentral(sessao); versao < static_cast<int>(passos.size()); ++versao) {
            const long long numero = versao + 1;
            sessao << "INSERT INTO esquema_versao (versao, aplicada_em) VALUES (:v, CURRENT_TIMESTAMP)",
                soci::use(numero);
            for (const std::string& comando : passos[versao]) sessao << comando;
        }
        sessao << "COMMIT";
    } catch (...) {
        try {
            sessao << "ROLLBACK";
        } catch (...) {
        }
        throw;
    }
}
