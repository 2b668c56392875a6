/*
 * Loads a complete demonstration company into the central database, and reads the demo's payment
 * forms and users from text files. CarregaDemo refuses a base that already holds the company, runs
 * CarregaCadastros in one write transaction and stores the users afterwards. The rows come either
 * from semicolon-separated files, checked by CarregaArquivo against the columns listed in
 * TabelasDemo, or from loops that derive them from a running number, so the same options give the
 * same data. Both kinds pass through CLote, which sends them in batches and needs a closing
 * Descarrega. Text from the files is turned into code page 1252 when it is read, and CLote applies
 * ParaBase when it binds.
 */
#include "suite/centraldb/SementeDemo.h"

#include <soci/soci.h>

#include <algorithm>
#include <charconv>
#include <filesystem>
#include <fstream>
#include <stdexcept>
#include <string>
#include <variant>
#include <vector>

#include "foundation/dates/DMA.h"
#include "suite/centraldb/BaseCentral.h"
#include "suite/centraldb/UsuariosCentral.h"
#include "platform/win/CodePage.h"

// The demo's files when the options name no folder: those of the build's sources.
#ifndef ZT_DEMO_PADRAO
#define ZT_DEMO_PADRAO "data/demo"
#endif

namespace {

using Valor = std::variant<long long, std::string>;

// Rows of one table inserted in batches, one statement per batch.
class CLote {
public:
    // The session is kept by reference and must outlive the batch. m_valores is sized from the
    // member m_colunas, since the parameter has been moved from by then; this relies on m_colunas
    // being declared before m_valores.
    CLote(soci::session& sessao, std::string tabela, std::vector<std::string> colunas)
        : m_sessao(sessao), m_tabela(std::move(tabela)), m_colunas(std::move(colunas)),
          m_valores(m_colunas.size()) {}

    // Takes one value per column, in the order of the constructor's column list. The row is spread
    // over the column vectors, because the insert binds whole columns.
    void Linha(const std::vector<Valor>& valores) {
        for (size_t i = 0; i < valores.size(); ++i) m_valores[i].push_back(valores[i]);
        // Limits what is held in memory: 5000 rows go out as two statements of 2000 during the
        // loop, and the last 1000 wait for the caller's Descarrega.
        if (m_valores[0].size() >= 2000) Descarrega();
    }

    // Sends the rows held so far as one bulk insert. There is no destructor doing this, so a
    // caller that leaves out the final call loses the rows gathered since the last full batch.
    void Descarrega() {
        // An empty batch is ordinary, for instance the IPI rows with fewer than ten products, and
        // there would be no first row to take the column types from.
        if (m_valores.empty() || m_valores[0].empty()) return;
        std::string sql = "INSERT INTO " + m_tabela + " (";
        std::string marcas;
        for (size_t i = 0; i < m_colunas.size(); ++i) {
            sql += (i ? ", " : "") + m_colunas[i];
            // The column name doubles as the placeholder name: columns empresa, cliente and uf
            // give "(empresa, cliente, uf) VALUES (:empresa, :cliente, :uf)". The names go into
            // the statement as they are, so they must come from the program and not from data.
            marcas += (i ? ", :" : ":") + m_colunas[i];
        }
        sql += ") VALUES (" + marcas + ")";
        // Both outer vectors get their full size here because soci::use keeps references to the
        // inner ones until the statement runs; growing the outer vectors later would move what is
        // already bound.
        std::vector<std::vector<long long>> inteiros(m_colunas.size());
        std::vector<std::vector<std::string>> textos(m_colunas.size());
        // Holding the preparation in a variable lets the loop add one bind per column, as the
        // number of columns is known only at run time.
        soci::details::prepare_temp_type preparo = (m_sessao.prepare << sql);
        for (size_t c = 0; c < m_colunas.size(); ++c) {
            // The first row decides the type of the whole column. A later row holding the other
            // type makes std::get throw, so a column has to be given as integers throughout or as
            // text throughout.
            if (std::holds_alternative<long long>(m_valores[c][0])) {
                for (const Valor& v : m_valores[c]) inteiros[c].push_back(std::get<long long>(v));
                preparo, soci::use(inteiros[c], m_colunas[c]);
            } else {
                for (const Valor& v : m_valores[c]) textos[c].push_back(ParaBase(std::get<std::string>(v)));
                preparo, soci::use(textos[c], m_colunas[c]);
            }
        }
        soci::statement st = preparo;
        // One execution covers all the rows, as the bound values are vectors of equal length.
        st.execute(true);
        // Empties the columns but keeps their number, so the same batch can take further rows.
        for (auto& coluna : m_valores) coluna.clear();
    }

private:
    soci::session& m_sessao;
    std::string m_tabela;
    std::vector<std::string> m_colunas;
    // Indexed by column first and row second.
    std::vector<std::vector<Valor>> m_valores;
};

// A small 24-bit bitmap: the company's logo.
std::string LogoDemo() {
    // A row is 32 * 3 = 96 bytes, already a multiple of 4, so it needs none of the padding a
    // bitmap row otherwise requires. Another width may need it, both in this length and in the
    // pixel offsets.
    const int largura = 32, altura = 16, linha = largura * 3;
    const int tamanho = 54 + linha * altura;
    std::string b(tamanho, '\0');
    // Both helpers write the lowest byte first, as the format wants: the file size 54 + 96 * 16 =
    // 1590 is stored as 36 06 00 00 in hexadecimal.
    auto p16 = [&](int o, uint16_t v) { b[o] = char(v & 255); b[o + 1] = char(v >> 8); };
    auto p32 = [&](int o, uint32_t v) { for (int i = 0; i < 4; ++i) b[o + i] = char((v >> (8 * i)) & 255); };
    b[0] = 'B'; b[1] = 'M';
    // The pixels start at byte 54, right after the 14-byte file header and the 40-byte information
    // header; the 54 in the size and in the pixel offsets has to match it.
    p32(2, tamanho); p32(10, 54); p32(14, 40); p32(18, largura); p32(22, altura);
    p16(26, 1); p16(28, 24); p32(34, linha * altura);
    for (int y = 0; y < altura; ++y)
        for (int x = 0; x < largura; ++x) {
            const int o = 54 + y * linha + x * 3;
            // Makes a chequered pattern of 4 by 4 pixel squares: pixel (5, 0) gives 1 + 0, odd,
            // and takes the second colour, while (5, 4) gives 1 + 1, even, and takes the first.
            // The three bytes of a pixel are blue, green and red.
            const bool faixa = (x / 4 + y / 4) % 2 == 0;
            b[o] = char(faixa ? 0x40 : 0xC0); b[o + 1] = char(0x80); b[o + 2] = char(faixa ? 0xE0 : 0x20);
        }
    // A row value is an integer or a text that goes through ParaBase, so the binary image travels
    // as the text ParaHex makes of it.
    return ParaHex(b.data(), b.size());
}

// One line of a demo file: its text and its fields.
struct SLinhaDemo {
    // The line as read, kept so that an error message can quote it.
    std::string texto;
    // Holds at least one entry, still in UTF-8 and with any spaces around it kept.
    std::vector<std::string> campos;
};

// The lines of a demo file (UTF-8, ';' between fields), comments ('#') and
// blank lines left out; false when the file cannot be read.
bool LinhasDemo(const std::string& caminho, std::vector<SLinhaDemo>* linhas) {
    std::ifstream f(caminho);
    if (!f) return false;
    std::string linha;
    while (std::getline(f, linha)) {
        // Leaves out the carriage return of files saved with Windows line ends, which would
        // otherwise stick to the last field and spoil a column name or a number.
        if (!linha.empty() && linha.back() == '\r') linha.pop_back();
        // The '#' counts only in the first position; further along, or after a space, it is part
        // of the data.
        if (linha.empty() || linha[0] == '#') continue;
        SLinhaDemo l{linha, {}};
        size_t inicio = 0;
        // Empty fields are kept, so the number of fields is the number of semicolons plus one:
        // "1;;x" gives "1", "" and "x", and "1;x;" ends with an empty third field.
        for (size_t fim; (fim = linha.find(';', inicio)) != std::string::npos; inicio = fim + 1)
            l.campos.push_back(linha.substr(inicio, fim - inicio));
        l.campos.push_back(linha.substr(inicio));
        linhas->push_back(std::move(l));
    }
    return true;
}

// The tables the demo's files fill and the columns a file may name. A file
// data/demo/<table>.txt holds a header line naming its columns, then one row a
// line; the company's column is the seed's. The statement is built from these
// names only: a header naming any other column is refused, and the rows' text
// reaches the database as bound values.
struct SColunaDemo {
    const char* nome;
    // True when the field must parse as a whole number and is bound as an integer; false when it
    // is bound as text.
    bool inteira;
};
constexpr SColunaDemo Num(const char* nome) { return {nome, true}; }
constexpr SColunaDemo Txt(const char* nome) { return {nome, false}; }
struct STabelaDemo {
    const char* tabela;
    // The column that receives the demo company's code: "codigo" in the company's own table and
    // "empresa" in the others. It is not listed among the columns, so a file that names it is
    // refused.
    const char* colunaEmpresa;
    std::vector<SColunaDemo> colunas;
};
// The list is built on the first call and then stays unchanged, which lets CarregaArquivo hold
// pointers to its entries. A new demo file needs an entry here as well as a call that loads it.
const std::vector<STabelaDemo>& TabelasDemo() {
    static const std::vector<STabelaDemo> tabelas = {
        {"empresa", "codigo",
         {Txt("razao_social"), Txt("cnpj"), Txt("inscricao"), Txt("uf"), Txt("endereco"), Txt("numero"),
          Txt("complemento"), Txt("bairro"), Txt("municipio"), Txt("cep"), Txt("telefone"), Txt("fax"),
          Txt("contato"), Txt("tipos_sistemas")}},
        {"filial", "empresa", {Num("codigo"), Txt("nome"), Txt("uf")}},
        {"mensagem", "empresa", {Num("ponteiro"), Txt("texto")}},
        {"mestre_ecf", "empresa",
         {Num("codigo_cliente"), Num("desconto_maximo"), Num("tipo_desconto"), Num("forma_pgto"), Num("cond_pgto"),
          Num("tab_preco_produto"), Num("tab_preco_servico"), Num("mensagem_cupom"), Num("pergunta_cliente"),
          Num("pergunta_abrir_cupom"), Num("pergunta_vendedor"), Num("pergunta_consumidor"),
          Num("fechamento_resumido"), Num("mostra_pre_venda"), Num("altera_tabela_preco"), Txt("texto16")}},
        {"mestre_ecf_caixa", "empresa",
         {Num("pede_administradora"), Num("desconto_unitario_percentual"), Num("pre_venda_sem_confirmacao")}},
        {"aliquota_filial", "empresa", {Num("filial"), Num("ordem"), Num("valor0"), Num("aliquota"), Num("valor6")}},
        {"forma_pgto", "empresa",
         {Num("ponteiro"), Txt("nome"), Txt("texto"), Num("tipo"), Num("coleta_total"), Num("tef"),
          Num("config74")}},
        {"cond_pgto", "empresa", {Num("ponteiro"), Txt("codigo"), Txt("descricao"), Txt("texto")}},
        {"cond_pgto_item", "empresa", {Num("cond_pgto"), Num("ordem"), Num("valor0"), Num("valor2")}},
        {"fechamento_resumido", "empresa",
         {Num("fpgto_dinheiro"), Num("fpgto_cheque"), Num("fpgto_ticket"), Num("fpgto_vale"), Num("cond_uma"),
          Num("cond_duas"), Num("cond_tres"), Num("cond_quatro"), Num("cond_cinco")}},
        {"fechamento_resumido_cartao", "empresa", {Num("ordem"), Num("forma_pgto")}},
        {"empresa_config_caixa", "empresa",
         {Num("chave_aliquota_servico"), Num("exige_item_grade"), Num("programa_credito_estadual"),
          Num("identifica_consumidor_sc")}},
        {"vendedor", "empresa", {Num("ponteiro"), Txt("codigo"), Txt("nome")}},
        {"vendedor_comissao", "empresa",
         {Num("vendedor"), Num("comissao1"), Num("comissao2"), Num("dia1"), Num("dia2"), Num("dia3"), Num("dia4"),
          Num("dia_semana")}},
        {"grade", "empresa", {Num("identificador1"), Num("identificador2")}},
        {"grade_item", "empresa",
         {Num("identificador1"), Num("identificador2"), Num("ordem"), Num("ponteiro"), Txt("descricao")}},
        {"tabela_preco", "empresa", {Txt("tipo"), Num("ponteiro"), Txt("descricao"), Num("ipi_no_preco")}},
        {"unidade_medida", "empresa", {Num("ponteiro"), Txt("sigla")}},
        {"natureza", "empresa",
         {Num("ponteiro"), Num("data_inicio"), Txt("codigo"), Txt("descricao"), Txt("texto")}},
        {"cond_pgto_valor", "empresa", {Num("cond_pgto"), Num("usa_valor")}},
        {"pedido_documento", "empresa", {Num("chave"), Txt("documento")}},
        {"indice_tecnico", "empresa", {Num("produto"), Num("insumo"), Num("quantidade"), Txt("unidade")}},
    };
    return tabelas;
}

// Loads the rows of data/demo/<tabela>.txt (from the options' folder) into
// `tabela`, each with the demo company and, for the company's own row, its
// logo; throws with the reason when the file is missing or wrong.
void CarregaArquivo(soci::session& s, const std::string& pasta, const std::string& tabela,
                    const std::string& logotipo = {}) {
    // The header line is resolved first into column descriptions, and the data lines are then read
    // by position against them.
    const auto& tabelas = TabelasDemo();
    const auto t = std::find_if(tabelas.begin(), tabelas.end(), [&](const STabelaDemo& d) { return d.tabela == tabela; });
    if (t == tabelas.end()) throw std::runtime_error("Tabela sem arquivo de demonstração: " + tabela);
    const std::string caminho = (std::filesystem::path(pasta) / (tabela + ".txt")).string();
    std::vector<SLinhaDemo> linhas;
    // A file must have at least its header. One with the header alone passes and inserts nothing,
    // because the batch stays empty.
    if (!LinhasDemo(caminho, &linhas) || linhas.empty())
        throw std::runtime_error("Arquivo de demonstração não encontrado ou vazio: " + caminho);
    std::vector<const SColunaDemo*> colunas;
    // The order of these names has to match the order in which the values of a row are put
    // together below: company, the file's columns as its header gives them, then the logo.
    std::vector<std::string> nomes{t->colunaEmpresa};
    for (const std::string& nome : linhas[0].campos) {
        const auto c = std::find_if(t->colunas.begin(), t->colunas.end(),
                                    [&](const SColunaDemo& d) { return d.nome == nome; });
        // Columns may come in any order and some may be left out: for unidade_medida,
        // "sigla;ponteiro" is as good as "ponteiro;sigla". A repeated name would put the same
        // column twice into the insert.
        if (c == t->colunas.end() ||
            std::find(colunas.begin(), colunas.end(), &*c) != colunas.end())
            throw std::runtime_error("Coluna desconhecida ou repetida em " + caminho + ": " + Utf8ToCp1252(nome));
        colunas.push_back(&*c);
        nomes.push_back(c->nome);
    }
    if (!logotipo.empty()) nomes.push_back("logotipo");
    CLote lote(s, t->tabela, nomes);
    for (size_t i = 1; i < linhas.size(); ++i) {
        const SLinhaDemo& l = linhas[i];
        // Without this check a short line would be read past its last field, and a long one would
        // lose its tail unnoticed.
        if (l.campos.size() != colunas.size())
            throw std::runtime_error("Linha inválida em " + caminho + ": " + Utf8ToCp1252(l.texto));
        std::vector<Valor> valores{std::string(kEmpresaDemo)};
        for (size_t c = 0; c < colunas.size(); ++c) {
            const std::string& campo = l.campos[c];
            if (!colunas[c]->inteira) {
                // The file's UTF-8 becomes code page 1252 here, the form in which CLote expects
                // text before it applies ParaBase.
                valores.emplace_back(std::in_place_type<std::string>, Utf8ToCp1252(campo));
                continue;
            }
            long long numero = 0;
            const char* fim = campo.data() + campo.size();
            // The number must fill the whole field: "-5" passes, while "12a", "+5", " 5" and an
            // empty field are refused, since parsing stops before the end or has nothing to read.
            if (campo.empty() || std::from_chars(campo.data(), fim, numero).ptr != fim)
                throw std::runtime_error("Valor inválido em " + caminho + ": " + Utf8ToCp1252(l.texto));
            valores.emplace_back(std::in_place_type<long long>, numero);
        }
        // Placed last because its column name was appended last; the same value goes into each row
        // of the file.
        if (!logotipo.empty()) valores.emplace_back(std::in_place_type<std::string>, logotipo);
        lote.Linha(valores);
    }
    lote.Descarrega();
}

// The position in this list carries meaning: the products at 0 to 2 are sold by weight and those
// at 14 and 15 count as clothes, by tests on (i - 1) % 20 elsewhere. Reordering the list or
// changing its length of 20 needs those tests changed too.
const char* const kNomesProdutos[] = {"Arroz", "Feijão", "Açúcar", "Café", "Macarrão", "Óleo de soja", "Farinha",
                                      "Leite", "Sabão em pó", "Detergente", "Biscoito", "Refrigerante", "Suco",
                                      "Água mineral", "Camiseta", "Calça", "Sabonete", "Creme dental", "Papel toalha",
                                      "Pilha"};
// The variant moves on after each run of 20 products, so product 1 is "Arroz tipo 1" and product
// 21 "Arroz integral". After 20 * 10 = 200 products the pairs repeat, and from then on the product
// number is added to the name.
const char* const kVariantes[] = {"tipo 1", "integral", "light", "tradicional", "econômico", "premium", "família",
                                  "mini", "especial", "orgânico"};

// Picked by i % 10, so the list must keep at least ten entries; customer 10 gets the first one.
const char* const kNomesClientes[] = {"Ana",    "Bruno",  "Carla", "Diego", "Elaine",
                                      "Fábio", "Gisele", "Hélio", "Íris",  "João"};

// The ECFs of the demo company, one per serial (cash n is ECF n), their rates
// and the branches' integration period. Answers the serials in ECF order.
std::vector<std::string> CarregaECFs(soci::session& s, const OpcoesDemo& o) {
    const std::string e = kEmpresaDemo;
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
    // ECFs count from 1 while the serials are indexed from 0. The zero in the label is for numbers
    // below 10: "CAIXA 09", then "CAIXA 10".
    for (size_t n = 1; n <= series.size(); ++n)
        ecf.Linha({e, static_cast<long long>(n), 1LL, series[n - 1], 0LL, 5LL, 1LL, 0LL, 0LL, 1LL, 0LL, 0LL, 0LL, 0LL,
                   std::string(n < 10 ? "CAIXA 0" : "CAIXA ") + std::to_string(n)});
    ecf.Descarrega();
    // The branches integrate from 1 Jan 2026 to 31 Dec 2026.
    {
        // These statements do not pass through CLote, so ParaBase is applied by hand. The result
        // sits in a named variable because soci binds by reference and must find it when the
        // statement runs.
        const std::string eb = ParaBase(e);
        for (size_t n = 1; n <= series.size(); ++n) {
            const long long numero = static_cast<long long>(n);
            s << "INSERT INTO ecf_caixa (empresa, ecf, numero_caixa) VALUES (:e, :n, :c)", soci::use(eb),
                soci::use(numero), soci::use(numero);
        }
        const long long inicio = MontaDMA(1, 1, 2026), fim = MontaDMA(31, 12, 2026);
        // Gives one period row per branch found in `filial`. That table must be loaded before this
        // point; with no branch there, the statement inserts nothing and raises no error.
        s << "INSERT INTO filial_periodo (empresa, filial, periodo_inicial, periodo_final)"
             " SELECT empresa, codigo, :i, :f FROM filial WHERE empresa = :e",
            soci::use(inicio), soci::use(fim), soci::use(eb);
    }
    CLote aliqEcf(s, "ecf_aliquota", {"empresa", "ecf", "ordem", "aliquota", "codigo", "iss"});
    // Pairs of rate and ISS mark, in the order the ECF numbers them; the fifth is the one marked
    // as ISS. The loop below has the count of 5 written out, so a further pair needs both changed.
    const long long taxas[][2] = {{180000, 0}, {120000, 0}, {70000, 0}, {250000, 0}, {50000, 1}};
    for (size_t n = 1; n <= series.size(); ++n)
        for (int i = 0; i < 5; ++i) {
            // Builds a two-digit code, "01" for the first rate and "05" for the fifth; the third
            // character ends the string.
            char codigo[3] = {char('0' + (i + 1) / 10), char('0' + (i + 1) % 10), 0};
            aliqEcf.Linha({e, static_cast<long long>(n), static_cast<long long>(i + 1), taxas[i][0],
                           std::string(codigo), taxas[i][1]});
        }
    aliqEcf.Descarrega();
    // The report data later needs the same numbering of the ECFs, so the list is handed back
    // rather than put together twice.
    return series;
}

// The customers, their states and the first ones' address parts.
void CarregaClientes(soci::session& s, const OpcoesDemo& o) {
    const std::string e = kEmpresaDemo;
    CLote clientes(s, "cliente", {"empresa", "ponteiro", "codigo", "nome", "cpf_cnpj", "endereco", "bloqueado",
                                  "forma_pgto", "cond_pgto"});
    CLote estados(s, "cliente_uf", {"empresa", "cliente", "uf"});
    const char* const sobrenomes[] = {"Silva", "Souza", "Oliveira", "Conceição", "Araújo", "Pereira"};
    // Values follow from the number i: customer 17 has code CLI1017 and document 10000000000 + 17
    // * 7919 = 10000134623. Every 17th customer is blocked, which gives the tills some to refuse,
    // but only when at least 17 are asked for.
    for (int i = 1; i <= o.clientes; ++i)
        clientes.Linha({e, static_cast<long long>(i), "CLI" + std::to_string(1000 + i),
                        std::string(kNomesClientes[i % 10]) + " " + sobrenomes[i % 6] + " " + std::to_string(i),
                        std::to_string(10000000000LL + i * 7919LL), "Rua " + std::to_string(i) + ", Centro",
                        i % 17 == 0 ? 1LL : 0LL, 1LL, 1LL});
    // Customers 5, 10, 15 and so on are placed in SC and the others in SP, so both states occur
    // once there are five customers.
    for (int i = 1; i <= o.clientes; ++i)
        estados.Linha({e, static_cast<long long>(i), std::string(i % 5 == 0 ? "SC" : "SP")});
    clientes.Descarrega();
    estados.Descarrega();
    // The first customers' address parts, read by the master-data server; the third is a summary
    // account (kind "S").
    CLote fichas(s, "cliente_ficha", {"empresa", "cliente", "cadastro", "tipo_conta", "numero", "cep", "bairro",
                                      "cidade", "chave_informacao"});
    // The lower of the two limits keeps a demo of fewer than four customers from getting address
    // parts for customers that do not exist.
    for (int i = 1; i <= std::min(o.clientes, 4); ++i)
        fichas.Linha({e, static_cast<long long>(i), static_cast<long long>(i), std::string(i == 3 ? "S" : "A"),
                      100LL * i, 1310100LL + i, std::string("Centro"), std::string("São Paulo"),
                      static_cast<long long>(i)});
    fichas.Descarrega();
}

// The products with their rates, references, prices, PIS, IPI, kits and stock.
void CarregaProdutos(soci::session& s, const OpcoesDemo& o, const std::string& pasta) {
    const std::string e = kEmpresaDemo;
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
    // Picked by i % 4, so product 1 takes the second rate, 1200, and product 4 the first, 1800.
    const long long aliquotasICMS[] = {1800, 1200, 700, 2500};
    // A scale's label names its product by a 6-character code: one weighed
    // product carries such a code. One kit is sold by weight, made of two
    // weighed products.
    constexpr int kProdutoEtiqueta = 41, kKitPesado = 61;
    // One pass fills several batches, and a product's rows in the different tables share its
    // number p. The batches reach the database at different moments, as each one sends itself when
    // it has 2000 rows.
    for (int i = 1; i <= o.produtos; ++i) {
        const long long p = i;
        // The base name changes with each product and the variant with each twenty; beyond 200 the
        // number keeps names apart, as in "Arroz tipo 1 201" for product 201.
        const std::string nome = std::string(kNomesProdutos[(i - 1) % 20]) + " " + kVariantes[((i - 1) / 20) % 10] +
                                 (i > 200 ? " " + std::to_string(i) : "");
        // Products 15, 16, 35, 36 and so on are clothes, and these are given grades 1 and 2; the
        // others have no grade.
        const bool vestuario = (i - 1) % 20 == 14 || (i - 1) % 20 == 15;
        // Gives 50, 100, 150 and so on, plus 61. The lowest is 50, so the components taken from
        // smaller numbers are present whenever the kit is.
        const bool kit = (i % 50 == 0 && i > 2) || i == kKitPesado;
        // Products 1 to 3, 21 to 23, 41 to 43 and so on. They get the unit KG and three decimals;
        // both 41, the product with the label code, and 61, the kit sold by weight, fall among
        // them.
        const bool pesado = (i - 1) % 20 < 3;   // sold by weight
        const std::string codigo = i == kProdutoEtiqueta ? "100041" : std::to_string(1000 + i);
        produtos.Linha({e, p, codigo, nome, std::string(pesado ? "KG" : "UN"),
                        vestuario ? 1LL : 0LL, vestuario ? 2LL : 0LL, pesado ? 3LL : 0LL, pesado ? 3LL : 0LL,
                        kit ? 1LL : 0LL});
        // The number f serves as both the order of the rate and its branch, giving one rate row
        // for branch 1 and one for branch 2.
        for (long long f = 1; f <= 2; ++f)
            // Applicability 1: the rate of outgoing operations (the till's sales).
            aliqProdutos.Linha({e, p, f, aliquotasICMS[i % 4], 0LL, f, std::string("SP"), std::string("T"), 0LL,
                                1LL});
        referencias.Linha({e, p, std::to_string(7891000000000LL + i)});
        // Works in cents and multiplies up to 8 decimals: product 1 gives 150 + 37 = 187, stored
        // as 187000000 for 1,87. The remainder reaches 4849 at most, hence the upper end of 4999
        // cents.
        const long long preco = (150 + (i * 37) % 4850) * 1000000LL;   // 1,50 .. 49,99
        precos.Linha({e, std::string("P"), 1LL, p, 0LL, 0LL, 0LL, preco});
        // The second table is ten per cent cheaper. The division is exact because prices are
        // multiples of 1000000: 187000000 becomes 168300000.
        precos.Linha({e, std::string("P"), 2LL, p, 0LL, 0LL, 0LL, preco * 9 / 10});
        pis.Linha({e, std::string("P"), p, 1LL, 59172LL, 65380LL, 165LL, 0LL, 1LL});   // PIS 1,65 %, CST 01
        // Only products 10, 20, 30 and so on have an IPI row, and only for branch 1.
        if (i % 10 == 0) ipi.Linha({e, p, 1LL, 500LL, 0LL, 1LL});
        // Tested before the general case because `kit` is true for this product as well. Its
        // components are 61 - 18 = 43 and 61 - 19 = 42, both sold by weight; moving the kit to
        // another number means checking that these still are.
        if (i == kKitPesado) {
            kits.Linha({e, p, 1LL, p - 18, 5000LL});   // half a kilo of each of two weighed products
            kits.Linha({e, p, 2LL, p - 19, 5000LL});
        } else if (kit) {
            // Quantities have 4 decimals: kit 50 holds one of product 49 and two of product 48.
            kits.Linha({e, p, 1LL, p - 1, 10000LL});
            kits.Linha({e, p, 2LL, p - 2, 20000LL});
        }
    }
    produtos.Descarrega();
    // The stock of every product at both branches; the second product has gone below zero.
    CLote estoque(s, "estoque", {"empresa", "filial", "produto", "quantidade", "atualizado_em"});
    // Both branches get the same figures. Product 1 has (10 + 7) * 1000 + 1 * 250 = 17250, and
    // product 4 has 38 * 1000 + 0 = 38000.
    for (long long f = 1; f <= 2; ++f)
        for (int i = 1; i <= o.produtos; ++i)
            estoque.Linha({e, f, static_cast<long long>(i), i == 2 ? -3500LL : (10 + (i * 7) % 90) * 1000LL + i % 4 * 250,
                           std::string("2026-06-01 08:00:00")});
    estoque.Descarrega();
    // One produced item (the first product) and the two inputs it consumes.
    if (o.produtos >= 3) CarregaArquivo(s, pasta, "indice_tecnico");
    // Sends what remains of the batches filled in the product loop. With 100 products there are
    // 200 price rows, below the limit of 2000, so without these calls none of them would be
    // written.
    aliqProdutos.Descarrega();
    referencias.Descarrega();
    precos.Descarrega();
    pis.Descarrega();
    ipi.Descarrega();
    kits.Descarrega();
}

// The services with their rates, prices and PIS.
// The clothes fittings ("Ajuste de roupa", S106, S112...) are sold by a
// fractional quantity (hours, three decimals); the other services by units.
bool FracionadoServico(int i) { return (i - 1) % 6 == 5; }

// Services share the price and PIS tables with the products and are told apart there by type "S"
// against "P", so service 1 and product 1 can carry the same item number.
void CarregaServicos(soci::session& s, const OpcoesDemo& o) {
    const std::string e = kEmpresaDemo;
    CLote precos(s, "tabela_preco_item", {"empresa", "tipo", "tabela", "item", "grade1", "grade2", "grade3",
                                          "preco8"});
    CLote pis(s, "pis_cofins", {"empresa", "tipo", "ponteiro", "filial", "data_inicio", "data_fim", "aliquota",
                                "tipo_contribuicao", "cst"});
    const char* const nomesServicos[] = {"Instalação", "Entrega", "Montagem", "Conserto", "Embalagem para presente",
                                         "Ajuste de roupa"};
    CLote servicos(s, "servico", {"empresa", "ponteiro", "codigo", "descricao", "unidade", "preco8",
                                  "decimais_quantidade"});
    CLote aliqServicos(s, "servico_aliquota", {"empresa", "servico", "ordem", "aliquota", "chave"});
    for (int i = 1; i <= o.servicos; ++i) {
        // Service 1 costs (1000 + 250) cents, stored with 8 decimals as 1250000000 for 12,50, and
        // each further service costs 2,50 more. The same value goes into the service's own row and
        // into price table 1, so the two agree.
        const long long p = i, preco = (1000 + i * 250) * 1000000LL;
        // The number after the name counts the rounds through the six names: S101 is "Instalação
        // 1", S106 "Ajuste de roupa 1" and S107 "Instalação 2".
        servicos.Linha({e, p, "S" + std::to_string(100 + i),
                        std::string(nomesServicos[(i - 1) % 6]) + " " + std::to_string((i - 1) / 6 + 1),
                        std::string("UN"), preco, FracionadoServico(i) ? 3LL : 0LL});
        aliqServicos.Linha({e, p, 1LL, 500LL, 5LL});
        precos.Linha({e, std::string("S"), 1LL, p, 0LL, 0LL, 0LL, preco});
        pis.Linha({e, std::string("S"), p, 1LL, 59172LL, 65380LL, 165LL, 0LL, 1LL});   // PIS 1,65 %, CST 01
    }
    servicos.Descarrega();
    aliqServicos.Descarrega();
    precos.Descarrega();
    pis.Descarrega();
}

// What only the reports read.
void CarregaDadosRelatorios(soci::session& s, const OpcoesDemo& o, const std::string& pasta,
                            const std::vector<std::string>& series) {
    const std::string e = kEmpresaDemo;
    // What the reports name: the extra texts of the clothes, the units of measure and the services' unit.
    CLote textos(s, "produto_texto", {"empresa", "produto", "texto1", "texto2", "texto3"});
    // The same test for clothes as in CarregaProdutos; the two have to be changed together, or the
    // texts land on products without grades.
    for (int i = 1; i <= o.produtos; ++i)
        if ((i - 1) % 20 == 14 || (i - 1) % 20 == 15)
            textos.Linha({e, static_cast<long long>(i), std::string("100% algodão"),
                          std::string("Lavar à mão"), std::string("Fabricado no Brasil")});
    textos.Descarrega();
    CarregaArquivo(s, pasta, "unidade_medida");
    CLote unidadesServico(s, "servico_unidade", {"empresa", "servico", "unidade"});
    // Services 4, 10, 16 and so on, the "Conserto" ones, get unit 2 and the rest unit 1.
    for (int i = 1; i <= o.servicos; ++i)
        unidadesServico.Linha({e, static_cast<long long>(i), (i - 1) % 6 == 3 ? 2LL : 1LL});
    unidadesServico.Descarrega();

    // What the sales and cash reports name besides: natures of operation and the ECF's pointers to them,
    // the sellers' commissions, the customers' further texts and representatives (customer 1 represents
    // the even customers), classifications, the fixed value of the cash condition and two orders'
    // documents.
    CarregaArquivo(s, pasta, "natureza");
    CLote naturezasEcf(s, "ecf_natureza", {"empresa", "ecf", "natureza_produto", "natureza_especial",
                                           "natureza_substituicao", "natureza_servico", "texto_registro"});
    // Natures 1 to 4 are pointers to rows of natureza.txt, so renumbering that file means changing
    // them here. The ECFs are counted from 1 over the same list that CarregaECFs returned, which
    // keeps them matched.
    for (size_t n = 1; n <= series.size(); ++n)
        naturezasEcf.Linha({e, static_cast<long long>(n), 1LL, 2LL, 3LL, 4LL,
                            std::string(n < 10 ? "CX0" : "CX") + std::to_string(n)});
    naturezasEcf.Descarrega();
    CarregaArquivo(s, pasta, "vendedor_comissao");
    CLote clientesRel(s, "cliente_relatorio", {"empresa", "cliente", "inscricao", "contato", "complemento", "cep",
                                               "ddd1", "telefone1", "representante"});
    // The contact's name is taken three places further along the list than the customer's own, so
    // the two differ. Only every third customer has an address complement; the others get an empty
    // text.
    for (int i = 1; i <= o.clientes; ++i)
        clientesRel.Linha({e, static_cast<long long>(i), "IE" + std::to_string(110000 + i),
                           std::string(kNomesClientes[(i + 3) % 10]), std::string(i % 3 ? "" : "Apto 12"),
                           std::string("01310-") + std::to_string(100 + i), std::string("11"),
                           std::to_string(30000000 + i), i % 2 ? 0LL : 1LL});
    clientesRel.Descarrega();
    CLote classes(s, "produto_classificacao", {"empresa", "produto", "classificacao", "especial", "sit_tributaria"});
    // Every 25th product is marked special and every 30th gets tax situation "F", so product 150
    // is the first to have both.
    for (int i = 1; i <= o.produtos; ++i)
        classes.Linha({e, static_cast<long long>(i), std::string((i - 1) % 20 >= 14 ? "VESTUARIO" : "MERCEARIA"),
                       i % 25 == 0 ? 1LL : 0LL, std::string(i % 30 == 0 ? "F" : "T")});
    classes.Descarrega();
    CLote classesServico(s, "servico_classificacao", {"empresa", "servico", "classificacao"});
    for (int i = 1; i <= o.servicos; ++i)
        classesServico.Linha({e, static_cast<long long>(i), std::string("SERVICOS")});
    classesServico.Descarrega();
    CarregaArquivo(s, pasta, "cond_pgto_valor");
    CarregaArquivo(s, pasta, "pedido_documento");
}

// Runs the loaders in an order that matters in places: `filial` comes before CarregaECFs, which
// selects the branches from it, and the serials that CarregaECFs returns are needed by
// CarregaDadosRelatorios at the end. An error in a loader leaves here as an exception and stops
// the rest.
void CarregaCadastros(soci::session& s, const OpcoesDemo& o) {
    const std::string pasta = o.pasta.empty() ? std::string(ZT_DEMO_PADRAO) : o.pasta;
    // The company's row is the one load that passes a logo, which adds the "logotipo" column to
    // the insert.
    CarregaArquivo(s, pasta, "empresa", LogoDemo());
    CarregaArquivo(s, pasta, "filial");
    CarregaArquivo(s, pasta, "mensagem");
    CarregaArquivo(s, pasta, "mestre_ecf");
    CarregaArquivo(s, pasta, "mestre_ecf_caixa");
    const std::vector<std::string> series = CarregaECFs(s, o);
    CarregaArquivo(s, pasta, "aliquota_filial");
    CarregaArquivo(s, pasta, "forma_pgto");
    CarregaArquivo(s, pasta, "cond_pgto");
    CarregaArquivo(s, pasta, "cond_pgto_item");
    CarregaArquivo(s, pasta, "fechamento_resumido");
    CarregaArquivo(s, pasta, "fechamento_resumido_cartao");
    CarregaArquivo(s, pasta, "empresa_config_caixa");

    CarregaClientes(s, o);
    CarregaArquivo(s, pasta, "vendedor");
    CarregaArquivo(s, pasta, "grade");
    CarregaArquivo(s, pasta, "grade_item");
    CarregaArquivo(s, pasta, "tabela_preco");

    CarregaProdutos(s, o, pasta);
    CarregaServicos(s, o);
    CarregaDadosRelatorios(s, o, pasta, series);
}

}  // namespace

// Two counts settle the answer, and another company outweighs the demo: a base holding both counts
// as Outra, and one with no company as Nenhuma.
EEmpresasBase EmpresasDaBase(CBaseCentral& base) {
    const std::string demo = kEmpresaDemo;
    long long comDemo = 0, outras = 0;
    base.Sessao() << "SELECT COUNT(*) FROM empresa WHERE codigo = :e", soci::use(demo), soci::into(comDemo);
    base.Sessao() << "SELECT COUNT(*) FROM empresa WHERE codigo <> :e", soci::use(demo), soci::into(outras);
    if (outras > 0) return EEmpresasBase::Outra;
    return comDemo > 0 ? EEmpresasBase::Demonstracao : EEmpresasBase::Nenhuma;
}

// Turns whatever std::exception the loaders or the database throw into false with a text, so
// callers need to look only at the result. The text is optional.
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
            // Confirma is reached only if CarregaCadastros returned without throwing. The block
            // ends the transaction before the users are written, so those writes are not part of
            // it.
            CTransacaoEscrita tr(s);
            CarregaCadastros(s, opcoes);
            tr.Confirma();
        }
        // The three steps run in order and stop at the first that fails: the user is stored, given
        // access to the demo company, and then given the password. Users handled before the
        // failing one stay stored.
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

// Reads the same forma_pgto.txt that CarregaDemo loads, but without a database, and picks out the
// name and the TEF mark. Rows are gathered in a local list, so `*formas` is untouched when the
// result is false.
bool LeFormasPagtoDemo(const std::string& pasta, std::vector<FormaPagtoDemo>* formas, std::string* erro) {
    const std::string caminho = (std::filesystem::path(pasta) / "forma_pgto.txt").string();
    std::vector<SLinhaDemo> linhas;
    // Sets the reason, if one is wanted, and answers false, so a failing check can return it
    // directly.
    const auto falha = [erro](const std::string& motivo) {
        if (erro) *erro = motivo;
        return false;
    };
    if (!LinhasDemo(caminho, &linhas) || linhas.empty())
        return falha("Arquivo de demonstração não encontrado ou vazio: " + caminho);
    const std::vector<std::string>& cabecalho = linhas[0].campos;
    // A name missing from the header gives the header's size, which is no valid index; the check
    // that follows relies on this.
    const auto coluna = [&cabecalho](const char* nome) {
        return static_cast<size_t>(std::find(cabecalho.begin(), cabecalho.end(), nome) - cabecalho.begin());
    };
    const size_t nome = coluna("nome"), tef = coluna("tef");
    if (nome >= cabecalho.size() || tef >= cabecalho.size())
        return falha("Colunas nome e tef ausentes em " + caminho);
    std::vector<FormaPagtoDemo> lidas;
    for (size_t i = 1; i < linhas.size(); ++i) {
        const SLinhaDemo& l = linhas[i];
        long long flagTef = 0;
        // Null when the line has not as many fields as the header. The condition below tests it
        // first, so the fields are indexed only on lines of the right length.
        const std::string* campoTef = l.campos.size() == cabecalho.size() ? &l.campos[tef] : nullptr;
        if (!campoTef || l.campos[nome].empty() || campoTef->empty() ||
            std::from_chars(campoTef->data(), campoTef->data() + campoTef->size(), flagTef).ptr !=
                campoTef->data() + campoTef->size())
            return falha("Linha inválida em " + caminho + ": " + Utf8ToCp1252(l.texto));
        // Any TEF value above zero counts as a card form here; the kind itself is not kept.
        lidas.push_back({Utf8ToCp1252(l.campos[nome]), flagTef > 0});
    }
    if (lidas.empty()) return falha("Nenhuma forma de pagamento em " + caminho);
    *formas = std::move(lidas);
    return true;
}

// Unlike the table files, this one has no header: every line is a user with five fields, namely
// code, name, password, the mark for full rights and the permissions. A file without users is
// accepted. Users are appended to the caller's list, and those read before a wrong line stay in
// it.
bool LeUsuariosDemo(const std::string& caminho, std::vector<UsuarioDemo>* usuarios, std::string* erro) {
    std::vector<SLinhaDemo> linhas;
    if (!LinhasDemo(caminho, &linhas)) {
        if (erro) *erro = "Arquivo de usuários não encontrado: " + caminho;
        return false;
    }
    for (const SLinhaDemo& l : linhas) {
        const std::vector<std::string>& partes = l.campos;
        // The fifth field may be empty but its semicolon must be there. A semicolon inside a name
        // or password would make a sixth field, so neither can contain one.
        if (partes.size() != 5) {
            if (erro) *erro = "Linha inválida no arquivo de usuários: " + l.texto;
            return false;
        }
        UsuarioDemo u;
        const char* fim = partes[0].data() + partes[0].size();
        // The code must be a number that fills the whole field, and 0 is refused as a user code.
        if (std::from_chars(partes[0].data(), fim, u.codigo).ptr != fim || u.codigo == 0) {
            if (erro) *erro = "Código de usuário inválido: " + partes[0];
            return false;
        }
        u.nome = Utf8ToCp1252(partes[1]);
        u.senha = Utf8ToCp1252(partes[2]);
        // Only the exact text "1" grants full rights; anything else, such as "01" or an empty
        // field, means no.
        u.todosDireitos = partes[3] == "1";
        u.permissoes = partes[4];
        usuarios->push_back(u);
    }
    return true;
}
