/*
 * Reads one payment form of the company from the table forma_pgto and lays it out in a fixed byte
 * record, in one of two layouts. Both readers zero the record, borrow a connection through UsaBase
 * for the length of the call, run the same query and turn exceptions into kPradexBaseIndisponivel.
 */
#include "suite/pradex/ConexaoFormaPagamento.h"

#include <soci/soci.h>

#include <algorithm>
#include <cstring>
#include <exception>
#include <string>

#include "suite/centraldb/BaseCentral.h"

HRESULT CConexaoQuorvo::LeFormaPagamento(int32_t posicao, tagREG_FORMA_PAGAMENTOPS* forma) {
    if (!forma) return static_cast<HRESULT>(0x80040858u);
    std::memset(forma, 0, sizeof *forma);
    const CUsoBase uso = UsaBase();
    if (!uso) return uso.Falha();
    try {
        const std::string e = ParaBase(m_empresa);
        const long long p = posicao;
        std::string nome;
        soci::indicator ind = soci::i_null;
        m_base->Sessao() << "SELECT nome FROM forma_pgto WHERE empresa = :e AND ponteiro = :p", soci::use(e),
            soci::use(p), soci::into(nome, ind);
        if (!m_base->Sessao().got_data()) return kPradexNaoEncontrado;
        // A null name is not a missing form: the row exists, so the call still succeeds with its
        // position and an empty name.
        if (ind != soci::i_ok) nome.clear();
        nome = DaBase(nome);
        std::memcpy(forma->cDados + kFormaPagamentoPosicao, &posicao, sizeof posicao);
        // A name of 35 bytes is cut to 30; a shorter one is followed by the zeros set above.
        std::memcpy(forma->cDados + kFormaPagamentoNome, nome.data(), std::min(nome.size(), kFormaPagamentoTamanhoNome));
        return S_OK;
    } catch (const std::exception&) {
        return kPradexBaseIndisponivel;
    }
}

HRESULT CConexaoQuorvo::Le(int32_t ponteiro, _REG_DOCUMENTOPS* documento) {
    if (!documento) return static_cast<HRESULT>(0x80040858u);
    std::memset(documento, 0, sizeof *documento);
    const CUsoBase uso = UsaBase();
    if (!uso) return uso.Falha();
    try {
        const std::string e = ParaBase(m_empresa);
        const long long p = ponteiro;
        std::string nome;
        m_base->Sessao() << "SELECT nome FROM forma_pgto WHERE empresa = :e AND ponteiro = :p", soci::use(e),
            soci::use(p), soci::into(nome);
        // Counted before the result is looked at, so a pointer without a form counts as a read
        // too.
        ContaLeituraPradex("forma_pagamento");
        if (!m_base->Sessao().got_data()) return kPradexNaoEncontrado;
        nome = DaBase(nome);
        const std::string codigo = std::to_string(ponteiro);
        // At most 50 bytes go into the 51-byte field, so its last byte stays zero and ends the
        // text; the code below keeps one byte free likewise.
        std::memcpy(documento->cDados + kDocumentoNome, nome.data(), std::min(nome.size(), kDocumentoTamanhoNome - 1));
        std::memcpy(documento->cDados + kDocumentoCodigo, codigo.data(),
                    std::min(codigo.size(), kDocumentoTamanhoCodigo - 1));
        return S_OK;
    } catch (const std::exception&) {
        std::memset(documento, 0, sizeof *documento);
        return kPradexBaseIndisponivel;
    }
}
