#pragma once
// The demo seed: one company with two branches, users with rights, products and
// services with their rates, price tables, grades, customers, sellers, payment
// forms and conditions, a message and the ECF record of the simulated printer.
// It lets the till run on a fresh machine; the benchmarks load it with many
// more products.
#include <cstdint>
#include <string>
#include <vector>

class CBaseCentral;

inline constexpr const char* kEmpresaDemo = "DEMO";
// The demo's payment conditions: C1 cash, then C2 to C5 in that many
// instalments, 30 days apart; a sale's last due date is at most this many
// days after it.
inline constexpr int kCondicoesDemo = 5;
inline constexpr int kDiasEntreParcelasDemo = 30;
inline constexpr int kPrazoMaximoDemo = kCondicoesDemo * kDiasEntreParcelasDemo;

struct UsuarioDemo {
    uint32_t codigo = 0;
    std::string nome;
    std::string senha;
    bool todosDireitos = false;
    std::string permissoes;   // '1' at position i grants permission i
};

struct OpcoesDemo {
    int produtos = 300;
    int servicos = 24;
    int clientes = 40;
    std::vector<UsuarioDemo> usuarios;
    // The folder of the demo's table files (data/demo); empty: the one of the
    // build's sources.
    std::string pasta;
    std::string numeroSerieECF = "BESIM000001";   // the simulated Bematech printer on COM1
    // Further ECFs of the company (pointers 2, 3 ...), one per serial.
    std::vector<std::string> outrasSeriesECF;
};

// Loads the seed into a database without the demo company; false with the
// reason when it is there already or a statement fails (nothing is kept then).
bool CarregaDemo(CBaseCentral& base, const OpcoesDemo& opcoes, std::string* erro);
// What the database holds of companies: none, the demo company, or another.
enum class EEmpresasBase { Nenhuma, Demonstracao, Outra };
EEmpresasBase EmpresasDaBase(CBaseCentral& base);

// The seed's payment forms (forma_pgto.txt of the demo's folder `pasta`) as
// a printer is programmed with them: each form's name (Windows-1252, as the
// printer prints it) and whether it is paid with a linked receipt (the TEF
// forms, the cards). False with the reason when the file cannot be read, its
// header lacks those columns, a row is wrong or no form is there.
struct FormaPagtoDemo {
    std::string nome;
    bool vinculada = false;
};
bool LeFormasPagtoDemo(const std::string& pasta, std::vector<FormaPagtoDemo>* formas, std::string* erro);

// Users read from a text file, one a line: code;name;password;all-rights
// (0/1);permissions ('0'/'1' string). Lines starting with '#' are comments.
bool LeUsuariosDemo(const std::string& caminho, std::vector<UsuarioDemo>* usuarios, std::string* erro);
