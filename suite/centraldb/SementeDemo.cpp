#include "suite/centraldb/SementeDemo.h"

#include <soci/soci.h>

#include <algorithm>
#include <charconv>
#include <fstream>
#include <string>
#include <variant>
#include <vector>

#include "foundation/dates/DMA.h"
#include "suite/centraldb/BaseCentral.h"
#include "suite/centraldb/UsuariosCentral.h"
#include "platform/win/CodePage.h"

namespace {

using Valor = std::variant<long long, std::string>;

// Rows of one table inserted in batches, one statement per batch.
class CLote {
public:
    CLote(soci::session& sessao, std::string tabela, std::vector<std::string> colunas)
        : m_sessao(sessao), m_tabela(std::move(tabela)), m_colunas(std::move(colunas)),
          m_valores(m_colunas.size()) {}

    void Linha(const std::vector<Valor>& valores) {
        for (size_t i = 0; i < valores.size(); ++i) m_valores[i].push_back(valores[i]);
        if (m_valores[0].size() >= 2000) Descarrega();
    }

    void Descarrega() {
        if (m_valores.empty() || m_valores[0].empty()) return;
        std::string sql = "INSERT INTO " + m_tabela + " (";
        std::string marcas;
        for (size_t i = 0; i < m_colunas.size(); ++i) {
            sql += (i ? ", " : "") + m_colunas[i];
            marcas += (i ? ", :" : ":") + m_colunas[i];
        }
        sql += ") VALUES (" + marcas + ")";
        std::vector<std::vector<long long>> inteiros(m_colunas.size());
        std::vector<std::vector<std::string>> textos(m_colunas.size());
        soci::details::prepare_temp_type preparo = (m_sessao.prepare << sql);
        for (size_t c = 0; c < m_colunas.size(); ++c) {
            if (std::holds_alternative<long long>(m_valores[c][0])) {
                for (const Valor& v : m_valores[c]) inteiros[c].push_back(std::get<long long>(v));
                preparo, soci::use(inteiros[c], m_colunas[c]);
            } else {
                for (const Valor& v : m_valores[c]) textos[c].push_back(ParaBase(std::get<std::string>(v)));
                preparo, soci::use(textos[c], m_colunas[c]);
            }
        }
        soci::statement st = preparo;
        st.execute(true);
        for (auto& coluna : m_valores) coluna.clear();
    }

private:
    soci::session& m_sessao;
    std::string m_tabela;
    std::vector<std::string> m_colunas;
    std::vector<std::vector<Valor>> m_valores;
};

// A small 24-bit bitmap: the company's logo.
std::string LogoDemo() {
    const int largura = 32, altura = 16, linha = largura * 3;
    const int tamanho = 54 + linha * altura;
    std::string b(tamanho, '\0');
    auto p16 = [&](int o, uint16_t v) { b[o] = char(v & 255); b[o + 1] = char(v >> 8); };
    auto p32 = [&](int o, uint32_t v) { for (int i = 0; i < 4; ++i) b[o + i] = char((v >> (8 * i)) & 255); };
    b[0] = 'B'; b[1] = 'M';
    p32(2, tamanho); p32(10, 54); p32(14, 40); p32(18, largura); p32(22, altura);
    p16(26, 1); p16(28, 24); p32(34, linha * altura);
    for (int y = 0; y < altura; ++y)
        for (int x = 0; x < largura; ++x) {
            const int o = 54 + y * linha + x * 3;
            const bool faixa = (x / 4 + y / 4) % 2 == 0;
            b[o] = char(faixa ? 0x40 : 0xC0); b[o + 1] = char(0x80); b[o + 2] = char(faixa ? 0xE0 : 0x20);
        }
    return ParaHex(b.data(), b.size());
}

const char* const kNomesProdutos[] = {"Arroz", "Feijão", "Açúcar", "Café", "Macarrão", "Óleo de soja", "Farinha",
                                      "Leite", "Sabão em pó", "Detergente", "Biscoito", "Refrigerante", "Suco",
                                      "Água mineral", "Camiseta", "Calça", "Sabonete", "Creme dental", "Papel toalha",
                                      "Pilha"};
const char* const kVariantes[] = {"tipo 1", "integral", "light", "tradicional", "econômico", "premium", "família",
                                  "mini", "especial", "orgânico"};

void Insere(soci::session& s, const std::string& sql) { s << sql; }

void CarregaCadastros(soci::session& s, const OpcoesDemo& o) {
    const std::string e = kEmpresaDemo;
    CLote empresa(s, "empresa", {"codigo", "razao_social", "cnpj", "inscricao", "uf", "endereco", "numero",
                                 "complemento", "bairro", "municipio", "cep", "telefone", "fax", "contato",
                                 "tipos_sistemas", "logotipo"});
    empresa.Linha({e, std::string("Tovra Demonstração Comércio Ltda"), std::string("11222333000181"),
                   std::string("110042490114"), std::string("SP"), std::string("Rua das Laranjeiras"),
                   std::string("100"), std::string("Loja 1"), std::string("Centro"), std::string("São Paulo"),
                   std::string("01001000"), std::string("1133334444"), std::string("1133334445"),
                   std::string("Gerência"), std::string("10000000"), LogoDemo()});
    empresa.Descarrega();
    CLote filiais(s, "filial", {"empresa", "codigo", "nome", "uf"});
    filiais.Linha({e, 1LL, std::string("Matriz"), std::string("SP")});
    filiais.Linha({e, 2LL, std::string("Filial Campinas"), std::string("SP")});
    filiais.Descarrega();

    CLote mensagens(s, "mensagem", {"empresa", "ponteiro", "texto"});
    mensagens.Linha({e, 1LL, std::string("Obrigado pela preferência! Volte sempre.")});
    mensagens.Linha({e, 2LL, std::string("Troca de mercadorias somente com este cupom, em até 30 dias.")});
    mensagens.Descarrega();

    CLote mestre(s, "mestre_ecf", {"empresa", "codigo_cliente", "desconto_maximo", "tipo_desconto", "forma_pgto",
                                   "cond_pgto", "tab_preco_produto", "tab_preco_servico", "mensagem_cupom",
                                   "pergunta_cliente", "pergunta_abrir_cupom", "pergunta_vendedor",
                                   "pergunta_consumidor", "fechamento_resumido", "mostra_pre_venda",
                                   "altera_tabela_preco", "texto16"});
    mestre.Linha({e, 1LL, 100000LL, 1LL, 1LL, 1LL, 1LL, 1LL, 1LL, 0LL, 0LL, 0LL, 0LL, 1LL, 1LL, 1LL,
                  std::string("TOVRA DEMO")});
    mestre.Descarrega();
    // The card's administrator asked before a TEF payment; the unit discount typed as a percentage.
    CLote mestreCaixa(s, "mestre_ecf_caixa", {"empresa", "pede_administradora", "desconto_unitario_percentual"});
    mestreCaixa.Linha({e, 1LL, 1LL});
    mestreCaixa.Descarrega();

    CLote ecf(s, "ecf", {"empresa", "ponteiro", "filial", "numero_serie", "desconto_maximo", "modulo_tef", "mfd",
                         "verifica_gaveta", "tab_preco_produto", "mensagem_cupom", "testa_conexao",
                         "coleta_leitura_x", "bloqueado", "codigo_nf", "texto16"});
    // TEF module setting 5 (the first and the TECBAN networks): the card
    // forms (TEF kind 1) go to the payment manager of the first folders
    // ("DirReq_V_A_R"), where ./run.sh runs the simulated one, and the
    // administrative dialog also offers TECBAN, whose bill payment the
    // simulated manager answers on its own folders. ECF n (1 the first
    // serial, then the further ones) is cash n, with the same settings and rates.
    std::vector<std::string> series{o.numeroSerieECF};
    series.insert(series.end(), o.outrasSeriesECF.begin(), o.outrasSeriesECF.end());
    for (size_t n = 1; n <= series.size(); ++n)
        ecf.Linha({e, static_cast<long long>(n), 1LL, series[n - 1], 0LL, 5LL, 1LL, 0LL, 0LL, 1LL, 0LL, 0LL, 0LL, 0LL,
                   std::string(n < 10 ? "CAIXA 0" : "CAIXA ") + std::to_string(n)});
    ecf.Descarrega();
    // The branches integrate from 1 Jan 2026 to 31 Dec 2026.
    {
        const std::string eb = ParaBase(e);
        for (size_t n = 1; n <= series.size(); ++n) {
            const long long numero = static_cast<long long>(n);
            s << "INSERT INTO ecf_caixa (empresa, ecf, numero_caixa) VALUES (:e, :n, :c)", soci::use(eb),
                soci::use(numero), soci::use(numero);
        }
        const long long inicio = MontaDMA(1, 1, 2026), fim = MontaDMA(31, 12, 2026);
        s << "INSERT INTO filial_periodo (empresa, filial, periodo_inicial, periodo_final)"
             " SELECT empresa, codigo, :i, :f FROM filial WHERE empresa = :e",
            soci::use(inicio), soci::use(fim), soci::use(eb);
    }
    CLote aliqEcf(s, "ecf_aliquota", {"empresa", "ecf", "ordem", "aliquota", "codigo", "iss"});
    const long long taxas[][2] = {{180000, 0}, {120000, 0}, {70000, 0}, {250000, 0}, {50000, 1}};
    for (size_t n = 1; n <= series.size(); ++n)
        for (int i = 0; i < 5; ++i) {
            char codigo[3] = {char('0' + (i + 1) / 10), char('0' + (i + 1) % 10), 0};
            aliqEcf.Linha({e, static_cast<long long>(n), static_cast<long long>(i + 1), taxas[i][0],
                           std::string(codigo), taxas[i][1]});
        }
    aliqEcf.Descarrega();
    CLote aliqFilial(s, "aliquota_filial", {"empresa", "filial", "ordem", "valor0", "aliquota", "valor6"});
    aliqFilial.Linha({e, 1LL, 1LL, 1LL, 1800LL, 0LL});
    aliqFilial.Linha({e, 2LL, 1LL, 1LL, 1800LL, 0LL});
    aliqFilial.Descarrega();

    CLote formas(s, "forma_pgto",
                 {"empresa", "ponteiro", "nome", "texto", "tipo", "coleta_total", "tef", "config74"});
    // The printer knows a payment form by its name: the card forms carry the
    // names the fiscal printers have programmed. A TEF form's kind picks the
    // TEF manager and the request: 1 (credit, first manager) and 2 (debit,
    // second manager) are card sales; 3 and 4 would be cheque consultations.
    // The ticket is a customer's debt: each instalment paid by it prints a
    // promissory note (the form's byte 74).
    struct SFormaDemo {
        const char* nome;
        const char* texto;
        long long tipo, tef, promissoria;
    };
    const SFormaDemo formasDemo[] = {{"Dinheiro", "DINHEIRO", 1, 0, 0},      {"Cheque", "CHEQUE", 2, 0, 0},
                                     {"Cartao Credito", "CREDITO", 1, 1, 0}, {"Cartao Debito", "DEBITO", 2, 1, 0},
                                     {"Ticket", "TICKET", 5, 0, 1},          {"Vale", "VALE", 6, 0, 0}};
    for (int i = 0; i < 6; ++i)
        formas.Linha({e, static_cast<long long>(i + 1), std::string(formasDemo[i].nome),
                      std::string(formasDemo[i].texto), formasDemo[i].tipo, 1LL, formasDemo[i].tef,
                      formasDemo[i].promissoria});
    formas.Descarrega();
    CLote condicoes(s, "cond_pgto", {"empresa", "ponteiro", "codigo", "descricao", "texto"});
    // An item holds its share of the total at 0 and its days at 2.
    CLote itensCond(s, "cond_pgto_item", {"empresa", "cond_pgto", "ordem", "valor0", "valor2"});
    for (int c = 1; c <= kCondicoesDemo; ++c) {
        const std::string descricao = c == 1 ? "À vista" : std::to_string(c) + " vezes de 30 em 30 dias";
        condicoes.Linha({e, static_cast<long long>(c), "C" + std::to_string(c), descricao, descricao});
        for (int p = 1; p <= c; ++p)
            itensCond.Linha({e, static_cast<long long>(c), static_cast<long long>(p),
                             static_cast<long long>(10000 / c),
                             static_cast<long long>(c == 1 ? 0 : kDiasEntreParcelasDemo * p)});
    }
    condicoes.Descarrega();
    itensCond.Descarrega();
    Insere(s, "INSERT INTO fechamento_resumido (empresa, fpgto_dinheiro, fpgto_cheque, fpgto_ticket, fpgto_vale,"
              " cond_uma, cond_duas, cond_tres, cond_quatro, cond_cinco) VALUES ('DEMO', 1, 2, 5, 6, 1, 2, 3, 4, 5)");
    Insere(s, "INSERT INTO fechamento_resumido_cartao (empresa, ordem, forma_pgto) VALUES ('DEMO', 1, 3)");
    Insere(s, "INSERT INTO fechamento_resumido_cartao (empresa, ordem, forma_pgto) VALUES ('DEMO', 2, 4)");

    Insere(s, "INSERT INTO empresa_config_caixa (empresa, chave_aliquota_servico, exige_item_grade,"
              " programa_credito_estadual, identifica_consumidor_sc) VALUES ('DEMO', 5, 1, 1, 1)");

    CLote clientes(s, "cliente", {"empresa", "ponteiro", "codigo", "nome", "cpf_cnpj", "endereco", "bloqueado",
                                  "forma_pgto", "cond_pgto"});
    CLote estados(s, "cliente_uf", {"empresa", "cliente", "uf"});
    const char* const nomes[] = {"Ana", "Bruno", "Carla", "Diego", "Elaine", "Fábio", "Gisele", "Hélio", "Íris",
                                 "João"};
    const char* const sobrenomes[] = {"Silva", "Souza", "Oliveira", "Conceição", "Araújo", "Pereira"};
    for (int i = 1; i <= o.clientes; ++i)
        clientes.Linha({e, static_cast<long long>(i), "CLI" + std::to_string(1000 + i),
                        std::string(nomes[i % 10]) + " " + sobrenomes[i % 6] + " " + std::to_string(i),
                        std::to_string(10000000000LL + i * 7919LL), "Rua " + std::to_string(i) + ", Centro",
                        i % 17 == 0 ? 1LL : 0LL, 1LL, 1LL});
    for (int i = 1; i <= o.clientes; ++i)
        estados.Linha({e, static_cast<long long>(i), std::string(i % 5 == 0 ? "SC" : "SP")});
    clientes.Descarrega();
    estados.Descarrega();
    // The first customers' address parts, read by the master-data server; the third is a summary
    // account (kind "S").
    CLote fichas(s, "cliente_ficha", {"empresa", "cliente", "cadastro", "tipo_conta", "numero", "cep", "bairro",
                                      "cidade", "chave_informacao"});
    for (int i = 1; i <= std::min(o.clientes, 4); ++i)
        fichas.Linha({e, static_cast<long long>(i), static_cast<long long>(i), std::string(i == 3 ? "S" : "A"),
                      100LL * i, 1310100LL + i, std::string("Centro"), std::string("São Paulo"),
                      static_cast<long long>(i)});
    fichas.Descarrega();
    CLote vendedores(s, "vendedor", {"empresa", "ponteiro", "codigo", "nome"});
    for (int i = 1; i <= 5; ++i)
        vendedores.Linha({e, static_cast<long long>(i), "V" + std::to_string(i),
                          std::string(nomes[(i * 3) % 10]) + " Vendedor"});
    vendedores.Descarrega();

    // Grades: sizes (1,1) and colours (2,1).
    CLote grades(s, "grade", {"empresa", "identificador1", "identificador2"});
    CLote itensGrade(s, "grade_item", {"empresa", "identificador1", "identificador2", "ordem", "ponteiro",
                                       "descricao"});
    grades.Linha({e, 1LL, 1LL});
    grades.Linha({e, 2LL, 1LL});
    const char* const tamanhos[] = {"P", "M", "G", "GG"};
    const char* const cores[] = {"Branco", "Preto", "Azul"};
    for (int i = 0; i < 4; ++i) itensGrade.Linha({e, 1LL, 1LL, i + 1LL, i + 1LL, std::string(tamanhos[i])});
    for (int i = 0; i < 3; ++i) itensGrade.Linha({e, 2LL, 1LL, i + 1LL, i + 1LL, std::string(cores[i])});
    grades.Descarrega();
    itensGrade.Descarrega();

    CLote tabelas(s, "tabela_preco", {"empresa", "tipo", "ponteiro", "descricao", "ipi_no_preco"});
    tabelas.Linha({e, std::string("P"), 1LL, std::string("VAREJO"), 0LL});
    tabelas.Linha({e, std::string("P"), 2LL, std::string("ATACADO"), 0LL});
    tabelas.Linha({e, std::string("S"), 1LL, std::string("SERVIÇOS"), 0LL});
    tabelas.Descarrega();

    CLote produtos(s, "produto", {"empresa", "ponteiro", "codigo", "descricao", "unidade", "grade1", "grade2",
                                  "indicador_decimais", "decimais_quantidade", "kit"});
    CLote aliqProdutos(s, "produto_aliquota", {"empresa", "produto", "ordem", "aliquota", "percentual", "filial",
                                               "uf", "sit_tributaria", "aumenta", "aplicabilidade"});
    CLote referencias(s, "produto_referencia", {"empresa", "produto", "referencia"});
    CLote precos(s, "tabela_preco_item", {"empresa", "tipo", "tabela", "item", "grade1", "grade2", "grade3",
                                          "preco8"});
    CLote pis(s, "pis_cofins", {"empresa", "tipo", "ponteiro", "filial", "data_inicio", "data_fim", "aliquota",
                                "tipo_contribuicao", "cst"});
    CLote ipi(s, "produto_ipi", {"empresa", "produto", "filial", "aliquota", "valor_fixo", "usa_aliquota"});
    CLote kits(s, "kit_componente", {"empresa", "kit", "ordem", "produto", "quantidade"});
    const long long aliquotasICMS[] = {1800, 1200, 700, 2500};
    // A scale's label names its product by a 6-character code: one weighed
    // product carries such a code. One kit is sold by weight, made of two
    // weighed products.
    constexpr int kProdutoEtiqueta = 41, kKitPesado = 61;
    for (int i = 1; i <= o.produtos; ++i) {
        const long long p = i;
        const std::string nome = std::string(kNomesProdutos[(i - 1) % 20]) + " " + kVariantes[((i - 1) / 20) % 10] +
                                 (i > 200 ? " " + std::to_string(i) : "");
        const bool vestuario = (i - 1) % 20 == 14 || (i - 1) % 20 == 15;
        const bool kit = (i % 50 == 0 && i > 2) || i == kKitPesado;
        const bool pesado = (i - 1) % 20 < 3;   // sold by weight
        const std::string codigo = i == kProdutoEtiqueta ? "100041" : std::to_string(1000 + i);
        produtos.Linha({e, p, codigo, nome, std::string(pesado ? "KG" : "UN"),
                        vestuario ? 1LL : 0LL, vestuario ? 2LL : 0LL, pesado ? 3LL : 0LL, pesado ? 3LL : 0LL,
                        kit ? 1LL : 0LL});
        for (long long f = 1; f <= 2; ++f)
            // Applicability 1: the rate of outgoing operations (the till's sales).
            aliqProdutos.Linha({e, p, f, aliquotasICMS[i % 4], 0LL, f, std::string("SP"), std::string("T"), 0LL,
                                1LL});
        referencias.Linha({e, p, std::to_string(7891000000000LL + i)});
        const long long preco = (150 + (i * 37) % 4850) * 1000000LL;   // 1,50 .. 49,99
        precos.Linha({e, std::string("P"), 1LL, p, 0LL, 0LL, 0LL, preco});
        precos.Linha({e, std::string("P"), 2LL, p, 0LL, 0LL, 0LL, preco * 9 / 10});
        pis.Linha({e, std::string("P"), p, 1LL, 59172LL, 65380LL, 165LL, 0LL, 1LL});   // PIS 1,65 %, CST 01
        if (i % 10 == 0) ipi.Linha({e, p, 1LL, 500LL, 0LL, 1LL});
        if (i == kKitPesado) {
            kits.Linha({e, p, 1LL, p - 18, 5000LL});   // half a kilo of each of two weighed products
            kits.Linha({e, p, 2LL, p - 19, 5000LL});
        } else if (kit) {
            kits.Linha({e, p, 1LL, p - 1, 10000LL});
            kits.Linha({e, p, 2LL, p - 2, 20000LL});
        }
    }
    produtos.Descarrega();
    // The stock of every product at both branches; the second product has gone below zero.
    CLote estoque(s, "estoque", {"empresa", "filial", "produto", "quantidade", "atualizado_em"});
    for (long long f = 1; f <= 2; ++f)
        for (int i = 1; i <= o.produtos; ++i)
            estoque.Linha({e, f, static_cast<long long>(i), i == 2 ? -3500LL : (10 + (i * 7) % 90) * 1000LL + i % 4 * 250,
                           std::string("2026-06-01 08:00:00")});
    estoque.Descarrega();
    // One produced item (the first product) and the two inputs it consumes.
    if (o.produtos >= 3) {
        CLote indices(s, "indice_tecnico", {"empresa", "produto", "insumo", "quantidade", "unidade"});
        indices.Linha({e, 1LL, 2LL, 1250LL, std::string("KG")});
        indices.Linha({e, 1LL, 3LL, 500LL, std::string("KG")});
        indices.Descarrega();
    }
    aliqProdutos.Descarrega();
    referencias.Descarrega();
    precos.Descarrega();
    pis.Descarrega();
    ipi.Descarrega();
    kits.Descarrega();

    const char* const nomesServicos[] = {"Instalação", "Entrega", "Montagem", "Conserto", "Embalagem para presente",
                                         "Ajuste de roupa"};
    CLote servicos(s, "servico", {"empresa", "ponteiro", "codigo", "descricao", "unidade", "preco8"});
    CLote aliqServicos(s, "servico_aliquota", {"empresa", "servico", "ordem", "aliquota", "chave"});
    for (int i = 1; i <= o.servicos; ++i) {
        const long long p = i, preco = (1000 + i * 250) * 1000000LL;
        servicos.Linha({e, p, "S" + std::to_string(100 + i),
                        std::string(nomesServicos[(i - 1) % 6]) + " " + std::to_string((i - 1) / 6 + 1),
                        std::string("UN"), preco});
        aliqServicos.Linha({e, p, 1LL, 500LL, 5LL});
        precos.Linha({e, std::string("S"), 1LL, p, 0LL, 0LL, 0LL, preco});
        pis.Linha({e, std::string("S"), p, 1LL, 59172LL, 65380LL, 165LL, 0LL, 1LL});   // PIS 1,65 %, CST 01
    }
    servicos.Descarrega();
    aliqServicos.Descarrega();
    precos.Descarrega();
    pis.Descarrega();

    // What the reports name: the extra texts of the clothes, the units of measure and the services' unit.
    CLote textos(s, "produto_texto", {"empresa", "produto", "texto1", "texto2", "texto3"});
    for (int i = 1; i <= o.produtos; ++i)
        if ((i - 1) % 20 == 14 || (i - 1) % 20 == 15)
            textos.Linha({e, static_cast<long long>(i), std::string("100% algodão"),
                          std::string("Lavar à mão"), std::string("Fabricado no Brasil")});
    textos.Descarrega();
    CLote unidades(s, "unidade_medida", {"empresa", "ponteiro", "sigla"});
    unidades.Linha({e, 1LL, std::string("UN")});
    unidades.Linha({e, 2LL, std::string("HORA")});
    unidades.Descarrega();
    CLote unidadesServico(s, "servico_unidade", {"empresa", "servico", "unidade"});
    for (int i = 1; i <= o.servicos; ++i)
        unidadesServico.Linha({e, static_cast<long long>(i), (i - 1) % 6 == 3 ? 2LL : 1LL});
    unidadesServico.Descarrega();

    // What the sales and cash reports name besides: natures of operation and the ECF's pointers to them,
    // the sellers' commissions, the customers' further texts and representatives (customer 1 represents
    // the even customers), classifications, the fixed value of the cash condition and two orders'
    // documents.
    CLote naturezas(s, "natureza", {"empresa", "ponteiro", "data_inicio", "codigo", "descricao", "texto"});
    naturezas.Linha({e, 1LL, 0LL, std::string("5.102"), std::string("Venda de mercadoria"), std::string("VENDA")});
    naturezas.Linha({e, 2LL, 0LL, std::string("5.101"), std::string("Venda de produção própria"),
                     std::string("PRODUCAO")});
    naturezas.Linha({e, 3LL, 0LL, std::string("5.405"), std::string("Venda com substituição tributária"),
                     std::string("VENDA ST")});
    naturezas.Linha({e, 4LL, 0LL, std::string("5.933"), std::string("Prestação de serviço"),
                     std::string("SERVICO")});
    naturezas.Descarrega();
    CLote naturezasEcf(s, "ecf_natureza", {"empresa", "ecf", "natureza_produto", "natureza_especial",
                                           "natureza_substituicao", "natureza_servico", "texto_registro"});
    for (size_t n = 1; n <= series.size(); ++n)
        naturezasEcf.Linha({e, static_cast<long long>(n), 1LL, 2LL, 3LL, 4LL,
                            std::string(n < 10 ? "CX0" : "CX") + std::to_string(n)});
    naturezasEcf.Descarrega();
    CLote comissoes(s, "vendedor_comissao", {"empresa", "vendedor", "comissao1", "comissao2", "dia1", "dia2",
                                             "dia3", "dia4", "dia_semana"});
    for (int i = 1; i <= 5; ++i)
        comissoes.Linha({e, static_cast<long long>(i), 100LL * i, 50LL * i, i % 2 ? 10LL : 0LL, i % 2 ? 25LL : 0LL,
                         0LL, 0LL, i % 2 ? 0LL : 6LL});
    comissoes.Descarrega();
    CLote clientesRel(s, "cliente_relatorio", {"empresa", "cliente", "inscricao", "contato", "complemento", "cep",
                                               "ddd1", "telefone1", "representante"});
    for (int i = 1; i <= o.clientes; ++i)
        clientesRel.Linha({e, static_cast<long long>(i), "IE" + std::to_string(110000 + i),
                           std::string(nomes[(i + 3) % 10]), std::string(i % 3 ? "" : "Apto 12"),
                           std::string("01310-") + std::to_string(100 + i), std::string("11"),
                           std::to_string(30000000 + i), i % 2 ? 0LL : 1LL});
    clientesRel.Descarrega();
    CLote classes(s, "produto_classificacao", {"empresa", "produto", "classificacao", "especial", "sit_tributaria"});
    for (int i = 1; i <= o.produtos; ++i)
        classes.Linha({e, static_cast<long long>(i), std::string((i - 1) % 20 >= 14 ? "VESTUARIO" : "MERCEARIA"),
                       i % 25 == 0 ? 1LL : 0LL, std::string(i % 30 == 0 ? "F" : "T")});
    classes.Descarrega();
    CLote classesServico(s, "servico_classificacao", {"empresa", "servico", "classificacao"});
    for (int i = 1; i <= o.servicos; ++i)
        classesServico.Linha({e, static_cast<long long>(i), std::string("SERVICOS")});
    classesServico.Descarrega();
    Insere(s, "INSERT INTO cond_pgto_valor (empresa, cond_pgto, usa_valor) VALUES ('DEMO', 1, 1)");
    Insere(s, "INSERT INTO pedido_documento (empresa, chave, documento) VALUES ('DEMO', 1, 'PED-000001')");
    Insere(s, "INSERT INTO pedido_documento (empresa, chave, documento) VALUES ('DEMO', 2, 'PED-000002')");
}

}  // namespace

EEmpresasBase EmpresasDaBase(CBaseCentral& base) {
    const std::string demo = kEmpresaDemo;
    long long comDemo = 0, outras = 0;
    base.Sessao() << "SELECT COUNT(*) FROM empresa WHERE codigo = :e", soci::use(demo), soci::into(comDemo);
    base.Sessao() << "SELECT COUNT(*) FROM empresa WHERE codigo <> :e", soci::use(demo), soci::into(outras);
    if (outras > 0) return EEmpresasBase::Outra;
    return comDemo > 0 ? EEmpresasBase::Demonstracao : EEmpresasBase::Nenhuma;
}

bool CarregaDemo(CBaseCentral& base, const OpcoesDemo& opcoes, std::string* erro) {
    try {
        auto& s = base.Sessao();
        long long existe = 0;
        // A one-shot statement runs when its full expression ends: what it
        // binds must outlive that, so no temporaries.
        const std::string empresa = kEmpresaDemo;
        s << "SELECT COUNT(*) FROM empresa WHERE codigo = :e", soci::use(empresa), soci::into(existe);
        if (existe) {
            if (erro) *erro = "A base central já tem a empresa de demonstração.";
            return false;
        }
        {
            soci::transaction tr(s);
            CarregaCadastros(s, opcoes);
            tr.commit();
        }
        for (const UsuarioDemo& u : opcoes.usuarios) {
            if (!GravaUsuarioCentral(base, {u.codigo, u.nome, u.todosDireitos, false, u.permissoes}) ||
                !LiberaEmpresaUsuario(base, u.codigo, kEmpresaDemo) || !DefineSenhaUsuario(base, u.codigo, u.senha)) {
                if (erro) *erro = "Não foi possível gravar o usuário " + std::to_string(u.codigo) + ".";
                return false;
            }
        }
        return true;
    } catch (const std::exception& e) {
        if (erro) *erro = std::string("Falha ao carregar a demonstração: ") + e.what();
        return false;
    }
}

bool LeUsuariosDemo(const std::string& caminho, std::vector<UsuarioDemo>* usuarios, std::string* erro) {
    std::ifstream f(caminho);
    if (!f) {
        if (erro) *erro = "Arquivo de usuários não encontrado: " + caminho;
        return false;
    }
    std::string linha;
    while (std::getline(f, linha)) {
        if (!linha.empty() && linha.back() == '\r') linha.pop_back();
        if (linha.empty() || linha[0] == '#') continue;
        std::vector<std::string> partes;
        size_t inicio = 0;
        for (size_t fim; (fim = linha.find(';', inicio)) != std::string::npos; inicio = fim + 1)
            partes.push_back(linha.substr(inicio, fim - inicio));
        partes.push_back(linha.substr(inicio));
        if (partes.size() != 5) {
            if (erro) *erro = "Linha inválida no arquivo de usuários: " + linha;
            return false;
        }
        UsuarioDemo u;
        const char* fim = partes[0].data() + partes[0].size();
        if (std::from_chars(partes[0].data(), fim, u.codigo).ptr != fim || u.codigo == 0) {
            if (erro) *erro = "Código de usuário inválido: " + partes[0];
            return false;
        }
        u.nome = Utf8ToCp1252(partes[1]);
        u.senha = Utf8ToCp1252(partes[2]);
        u.todosDireitos = partes[3] == "1";
        u.permissoes = partes[4];
        usuarios->push_back(u);
    }
    return true;
}
