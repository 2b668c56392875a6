#pragma once
// Qt-free logic of the suite's lookup edit controls bound to the local
// master-data files. Each control is told the open company (Inicializa), the
// full names of the files it reads (its SetNomeArq... call) and its current
// record (its SetPosicao... call); it reads the files itself, by the record
// layouts of contracts/local/RegistrosDPL.h, each time it needs a record, and
// keeps no file open. After a position is set, GetCodigo() holds the record's
// code text and GetNome() its name (the text the bound label shows); a
// position whose record cannot be read is kept, with code and name empty.
// Position 0 forgets the record (code and name empty).
//
// What each control calls its position:
//   CEditClienteDpl        customer pointer (32-bit, file 14 offset 0)
//   CEditVendedorDpl       seller pointer (16-bit, file 15 offset 2)
//   CEditTabPrecoProDpl    product price-table code (file 26 offset 8)
//   CEditTabPrecoSerDpl    service price-table code (file 31 offset 8)
//   CEditProdutoDpl        product pointer (file 20 offset 20)
//   CEditServicoDpl        the service's record number in file 28 (1-based)
//   CEditGradeProItensDpl  grade-item pointer (file 34 offset 0) among the
//                          items of its grade (record number in file 33)
//   CEditAPLDpl            pre-sale key (MMYY and number, 32-bit)
//
// The Qt edits (RubeskQt.h) derive from these classes; the operator's typed
// text reaches the logic through SetTextoDigitado, and ResolveDigitado (run
// when the operator leaves the field) turns it into a position: the text,
// trimmed and in capitals, is looked up as a record's code text (product,
// customer, seller, service: the service's record number is its position);
// for a product, else as a barcode (file 22, a reference naming the grade
// items, then file 21), which puts the control in barcode mode. Nothing
// found: position 0, the typed text stays in the field. Empty text:
// position 0. A price table and a grade item are typed by their number.
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "contracts/servers/RegistrosAPL.h"

class CZTJQBaseEditLogica {
public:
    virtual ~CZTJQBaseEditLogica() = default;

    // The company operation: the open company's code, the user code (U) and
    // the session number (L) of the control record.
    void Inicializa(const std::string& empresa, uint16_t usuario, uint32_t sessao);
    const std::string& GetEmpresa() const { return m_empresa; }
    uint16_t GetUsuario() const { return m_usuario; }
    uint32_t GetSessao() const { return m_sessao; }

    // The files last given, in the order of the control's SetNomeArq... call.
    const std::vector<std::string>& GetArquivos() const { return m_arquivos; }

    // Code text and name of the current record (CP1252, trailing blanks cut).
    const std::string& GetCodigo() const { return m_codigo; }
    const std::string& GetNome() const { return m_nome; }

    // What the operator typed, as the window last reported it (CP1252).
    void SetTextoDigitado(const std::string& texto) {
        m_digitado = texto;
        m_pendente = true;
    }
    const std::string& GetTextoDigitado() const { return m_digitado; }
    // True while typed text waits for ResolveDigitado (a position set since
    // then replaces it).
    bool TemDigitadoPendente() const { return m_pendente; }
    // Resolves the typed text, if any is pending, into the control's position.
    virtual void ResolveDigitado() { m_pendente = false; }
    // True while a typed text that found nothing is being kept on screen.
    bool MantemTexto() const { return m_mantemTexto; }
    // The last typed text resolved named no record (until a record is set).
    bool DigitadoSemRegistro() const { return m_semRegistro; }
    // Trimmed (blanks and tabs) and in capitals (CP1252 letters, accented
    // ones included): the form a typed code is looked up in.
    static std::string CodigoNormalizado(const std::string& texto);

    // Reads record `numero` (1-based) of `arquivo` into `registro`, whole
    // records only. False (record zeroed) when missing or short.
    static bool LeRegistro(const std::string& arquivo, uint32_t numero, void* registro, size_t tamanho);
    // The records of `arquivo`, whole ones only; empty when unreadable.
    template <class R>
    static std::vector<R> LeRegistros(const std::string& arquivo) {
        const std::vector<char> bytes = LeArquivo(arquivo);
        std::vector<R> registros(bytes.size() / sizeof(R));
        if (!registros.empty()) std::memcpy(registros.data(), bytes.data(), registros.size() * sizeof(R));
        return registros;
    }
    // Text of a fixed field: up to the first zero, trailing blanks cut.
    static std::string TextoCampo(const char* campo, size_t tamanho);

protected:
    void DefineArquivos(std::vector<std::string> arquivos);
    // Records found (or forgotten): code and name, then Atualizado().
    void DefineRegistro(std::string codigo, std::string nome);
    // Called after the code and name change, so the window shows them.
    virtual void Atualizado() {}
    // Takes the pending typed text in its normalized form; false (nothing to
    // do) when none is pending.
    bool TomaDigitado(std::string& codigo);
    // Nothing found for the typed text: code and name emptied, text kept.
    void NaoEncontrado();
    // A typed text that found no record: an empty one forgets the record,
    // any other is kept in the field.
    void SemRegistro(const std::string& codigo) { codigo.empty() ? DefineRegistro({}, {}) : NaoEncontrado(); }
    // The first record of the control's first file whose pointer (field
    // `ponteiro`) is not 0 and whose code text is `codigo`: its place in the
    // file (1-based, the zero record counted), the record in `registro`; 0
    // when none.
    template <class R, class P>
    uint32_t RegistroPorCodigo(const std::string& codigo, P R::*ponteiro, R& registro) const {
        if (codigo.empty() || m_arquivos.empty()) return 0;
        const std::vector<R> registros = LeRegistros<R>(m_arquivos[0]);
        for (size_t i = 0; i < registros.size(); ++i)
            if (registros[i].*ponteiro != 0 && TextoCampo(registros[i].cCodigo, sizeof registros[i].cCodigo) == codigo) {
                registro = registros[i];
                return static_cast<uint32_t>(i + 1);
            }
        return 0;
    }
    // The pointer (field `ponteiro`) of that record; 0 when none.
    template <class R, class P>
    P PonteiroPorCodigo(const std::string& codigo, P R::*ponteiro) const {
        R registro{};
        return RegistroPorCodigo(codigo, ponteiro, registro) != 0 ? registro.*ponteiro : P{0};
    }

private:
    static std::vector<char> LeArquivo(const std::string& arquivo);

    std::string m_empresa;
    uint16_t m_usuario = 0;
    uint32_t m_sessao = 0;
    std::vector<std::string> m_arquivos;
    std::string m_codigo;
    std::string m_nome;
    std::string m_digitado;
    bool m_pendente = false;
    bool m_mantemTexto = false;
    bool m_semRegistro = false;
};

// 1004 and the card administrator: customers (file 14).
class CEditClienteDplLogica : public CZTJQBaseEditLogica {
public:
    void SetNomeArqClientes(const std::string& clientes);
    // True when the customer was found (position 0: true, forgotten).
    bool SetPosicaoCli(uint32_t ponteiro);
    uint32_t GetPosicaoCli() const { return m_posicao; }
    void ResolveDigitado() override;

private:
    uint32_t m_posicao = 0;
};

// 1006: sellers (file 15) of a branch.
class CEditVendedorDplLogica : public CZTJQBaseEditLogica {
public:
    void SetNomeArqVendedores(const std::string& vendedores);
    void SetFilial(uint16_t filial) { m_filial = filial; }
    uint16_t GetFilial() const { return m_filial; }
    bool SetPosicaoVend(uint16_t ponteiro);
    uint16_t GetPosicaoVend() const { return m_posicao; }
    void ResolveDigitado() override;

private:
    uint16_t m_filial = 0;
    uint16_t m_posicao = 0;
};

// Price tables (file 26 for products, 31 for services): the table code.
class CEditTabPrecoDplLogica : public CZTJQBaseEditLogica {
public:
    void SetNomeArqTabPreco(const std::string& tabelas);
    // True when the table's IPI byte (78) is 1: IPI is part of the sale price.
    bool GetConsiderarIPIPrecoVenda() const { return m_ipiNoPreco; }
    // The typed table number, when a table has it.
    void ResolveDigitado() override;

protected:
    bool DefinePosicao(uint16_t codigo);
    uint16_t m_posicao = 0;

private:
    bool m_ipiNoPreco = false;
};

class CEditTabPrecoProDplLogica : public CEditTabPrecoDplLogica {
public:
    bool SetPosicaoTabPrePro(uint16_t codigo) { return DefinePosicao(codigo); }
    uint16_t GetPosicaoTabPrePro() const { return m_posicao; }
};

class CEditTabPrecoSerDplLogica : public CEditTabPrecoDplLogica {
public:
    bool SetPosicaoTabPreSer(uint16_t codigo) { return DefinePosicao(codigo); }
    uint16_t GetPosicaoTabPreSer() const { return m_posicao; }
};

// 1020, 1022, 1023: the items (file 34) of one product grade (file 33).
class CEditGradeProItensDplLogica : public CZTJQBaseEditLogica {
public:
    void SetNomeArqGradeProItens(const std::string& itens, const std::string& grades);
    // The grade whose items the field offers (record number in file 33; 0 =
    // none). Changing the grade forgets the chosen item.
    void SetGradePro(uint16_t grade);
    uint16_t GetGradePro() const { return m_grade; }
    // The chosen item by its pointer; false when the grade has no such item.
    bool SetPosicaoGradeProItem(uint16_t ponteiro);
    uint16_t GetPosicaoGradeProItem() const { return m_posicao; }
    // The chosen item's description (the name; empty without one).
    std::string GetDescricaoGradePro() const { return GetNome(); }
    // The typed item number, when the grade has it.
    void ResolveDigitado() override;

private:
    uint16_t m_grade = 0;
    uint16_t m_posicao = 0;
};

// 1012: products (file 20) with their references, grades, rates and prices.
class CEditProdutoDplLogica : public CZTJQBaseEditLogica {
public:
    // Files 20, 21, 22, 23, 26, 27 and the control file, in this order.
    void SetNomeArqProduto(const std::string& produtos, const std::string& referencias,
                           const std::string& referenciasGrade, const std::string& aliquotas,
                           const std::string& tabelas, const std::string& itensTabela,
                           const std::string& controle);
    void SetCodigoCliente(uint32_t cliente) { m_cliente = cliente; }
    uint32_t GetCodigoCliente() const { return m_cliente; }
    void SetTabPreco(uint16_t tabela) { m_tabela = tabela; }
    uint16_t GetTabPreco() const { return m_tabela; }
    // The three grade fields (SetaGrade): the product's grade-item choices.
    void SetaGrade(CEditGradeProItensDplLogica* grade1, CEditGradeProItensDplLogica* grade2,
                   CEditGradeProItensDplLogica* grade3);
    CEditGradeProItensDplLogica* GetGrade(int n) const { return n >= 1 && n <= 3 ? m_grades[n - 1] : nullptr; }

    bool SetPosicaoPro(uint32_t ponteiro);
    uint32_t GetPosicaoPro() const { return m_posicao; }
    void ResolveDigitado() override;
    // The product pointer and the grade-item pointers chosen in the bound
    // grade fields (0 for a grade without a field or a choice).
    void GetProduto(_REG_POSICAO_PRODUTOPS& produto) const;
    // The product pointer and the codes of the grades it uses (0 = none).
    void GetGradesPro(_REG_POSICAO_PRODUTOPS& produto) const;
    // The grade-item pointers a scanned barcode selected (zeros while no
    // barcode was read).
    void GetPosicaoGrades(_REG_POSICAO_PRODUTOPS& produto) const;
    bool IsModoCodigoBarras() const { return m_modoBarras; }
    void SetTeclouF4(bool teclou) { m_teclouF4 = teclou; }
    bool GetTeclouF4() const { return m_teclouF4; }

private:
    uint32_t m_cliente = 0;
    uint16_t m_tabela = 0;
    uint32_t m_posicao = 0;
    uint16_t m_codigosGrade[3] = {0, 0, 0};
    uint16_t m_posicoesBarras[3] = {0, 0, 0};
    bool m_modoBarras = false;
    bool m_teclouF4 = false;
    CEditGradeProItensDplLogica* m_grades[3] = {nullptr, nullptr, nullptr};
};

// 1098: services (file 28).
class CEditServicoDplLogica : public CZTJQBaseEditLogica {
public:
    void SetNomeArqServico(const std::string& servicos);
    void SetTabPreco(uint16_t tabela) { m_tabela = tabela; }
    uint16_t GetTabPreco() const { return m_tabela; }
    // The service by its record number in file 28, counted after the file's
    // zero record (the first service is 1), as the store's reader counts.
    bool SetPosicaoSer(uint32_t registro);
    uint32_t GetPosicaoSer() const { return m_posicao; }
    void ResolveDigitado() override;

private:
    uint16_t m_tabela = 0;
    uint32_t m_posicao = 0;
};

// 1290: pre-sales of this ECF, named by customer (file 14) and seller (15).
class CEditAPLDplLogica : public CZTJQBaseEditLogica {
public:
    static constexpr size_t kTamanhoFiltro = 28;  // tagREG_FITLRO_JQ_APLPS

    void SetNomeArqPreVenda(const std::string& clientes, const std::string& vendedores);
    // The pre-sale filter record, kept byte for byte.
    template <class Filtro>
    void SetFiltro(const Filtro& filtro) {
        static_assert(sizeof(Filtro) == kTamanhoFiltro);
        std::memcpy(m_filtro, &filtro, kTamanhoFiltro);
    }
    template <class Filtro>
    void GetFiltro(Filtro& filtro) const {
        static_assert(sizeof(Filtro) == kTamanhoFiltro);
        std::memcpy(&filtro, m_filtro, kTamanhoFiltro);
    }
    const unsigned char* GetFiltroBytes() const { return m_filtro; }
    void SetPosicaoAPL(uint32_t chave) { m_posicao = chave; }
    uint32_t GetPosicaoAPL() const { return m_posicao; }

private:
    unsigned char m_filtro[kTamanhoFiltro] = {};
    uint32_t m_posicao = 0;
};
