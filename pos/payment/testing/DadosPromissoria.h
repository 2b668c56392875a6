#pragma once
// The store records the promissory-note tests share: three payment forms
// (a note form, cash, and a TEF form copied from the note) and the customer
// MARIA, pointer 7, of Belo Horizonte.
#include <cstring>
#include <vector>

#include "contracts/local/RegistrosDPL.h"

inline std::vector<REG_DPL_FORMAPGTO> FormasPromissoria() {
    REG_DPL_FORMAPGTO nota{}, dinheiro{}, cartao{};
    std::strcpy(nota.cNome, "CARNE");
    nota.cConfig74 = 1;
    std::strcpy(dinheiro.cNome, "DINHEIRO");
    cartao = nota;
    cartao.cTEF = 1;
    return {nota, dinheiro, cartao};
}

inline REG_DPL_CLIENTES ClientePromissoria() {
    REG_DPL_CLIENTES cliente{};
    cliente.lPonteiroCliente = 7;
    std::strcpy(cliente.cCodigo, "C7");
    std::strcpy(cliente.cNome, "MARIA");
    std::strcpy(cliente.cCPF_CNPJ, "123.456.789-01");
    std::strcpy(cliente.cEndereco, "RUA B");
    cliente.lNumeroEndereco = 40;
    std::strcpy(cliente.partesEndereco.cCidade, "BELO HORIZONTE");
    std::strcpy(cliente.cUF, "MG");
    return cliente;
}
