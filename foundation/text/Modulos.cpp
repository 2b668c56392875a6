/*
 * Looks up the suite's products in a constant table, in both directions: from a row number to one
 * of its columns, and from a code, product number or title back to the row. Callers count rows
 * from 1 while the array counts from 0: Linha takes the 1 off and the three searches add it back.
 * An unknown row gives an empty text or 0, a failed search -1. The table is fixed at compile time,
 * so the calls need no set-up or order.
 */
#include "foundation/text/Modulos.h"

#include "foundation/text/Texto.h"

namespace {

// A row added to the table needs kQuantidadeModulos raised with it: too many rows do not compile,
// and too few leave null texts at the end, which std::string cannot be built from.
struct Modulo {
    const char* sigla;
    const char* titulo;
    int32_t numero;
    int32_t ano;
};

// Product data of the installation; the titles name the keys under
// "SOFTWARE\ZT Rezoruvi\", so they never change once installed.
constexpr Modulo kModulos[kQuantidadeModulos] = {
    {"HV", "Tovra Central", 1001, 1999},
    {"HA", "Tovra Comercial", 1002, 1999},
    {"HB", "Tovra Financeiro", 1003, 1999},
    {"HC", "Tovra Contábil", 1004, 2000},
    {"HD", "Tovra Fiscal", 1005, 2000},
    {"HE", "Tovra Folha", 1006, 2000},
    {"HF", "Tovra Patrimônio", 1007, 2001},
    {"HG", "Tovra Estoque", 1008, 2001},
    {"HI", "Tovra Compras", 1009, 2002},
    {"HJ", "Tovra Vendas", 1010, 2002},
    {"HK", "Tovra Produção", 1011, 2003},
    {"JQ", "Tovra ECF", 1012, 2003},
    {"HL", "Tovra Custos", 1013, 2004},
    {"HM", "Tovra Orçamento", 1014, 2004},
    {"HN", "Tovra Cobrança", 1015, 2005},
    {"HO", "Tovra Serviços", 1016, 2005},
    {"HP", "Tovra Frota", 1017, 2006},
    {"HQ", "Tovra Gerencial", 1018, 2006},
    {"HR", "Tovra Importador", 0, 2007},
    {"HS", "Tovra Exportador", 0, 2007},
    {"HT", "Tovra Agenda", 1021, 2008},
    {"HU", "Tovra Web", 1022, 2009},
    {"NF", "Tovra NF-e", 1023, 2010},
    {"HW", "Tovra Balança", 1024, 2010},
    {"HX", "Tovra Sped", 1025, 2011},
    {"HY", "Tovra Pré-venda", 1026, 2012},
    {"HZ", "Tovra DAV", 1027, 2013},
};

const Modulo* Linha(int32_t modulo) {
    if (modulo < 1 || modulo > kQuantidadeModulos) return nullptr;
    return &kModulos[modulo - 1];
}

}  // namespace

std::string PegaNomeModulo(int32_t modulo) {
    const Modulo* m = Linha(modulo);
    return m ? m->titulo : "";
}

std::string PegaSiglaModulo(int32_t modulo) {
    const Modulo* m = Linha(modulo);
    return m ? m->sigla : "";
}

// Rows 19 and 20 hold 0 themselves, so a 0 here does not prove that the row is outside the table.
int32_t PegaNumeroModulo(int32_t modulo) {
    const Modulo* m = Linha(modulo);
    return m ? m->numero : 0;
}

int32_t PegaAnoModulo(int32_t modulo) {
    const Modulo* m = Linha(modulo);
    return m ? m->ano : 0;
}

int32_t PegaModuloPorSigla(const std::string& sigla) {
    for (int32_t i = 0; i < kQuantidadeModulos; ++i)
        if (IguaisSemCaixa(sigla, kModulos[i].sigla)) return i + 1;
    return -1;
}

int32_t PegaModuloPorNumero(int32_t numero) {
    for (int32_t i = 0; i < kQuantidadeModulos; ++i)
        if (kModulos[i].numero == numero) return i + 1;
    return -1;
}

int32_t PegaModuloPorNome(const std::string& nome) {
    for (int32_t i = 0; i < kQuantidadeModulos; ++i)
        if (IguaisSemCaixa(nome, kModulos[i].titulo)) return i + 1;
    return -1;
}
