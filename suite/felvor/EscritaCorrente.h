#pragma once
// What a document written as its lines close does with them, as a CSV or as
// the plain text's pages.
#include <string>

#include "suite/felvor/CsvRelatorio.h"
#include "suite/felvor/MontaRelatorio.h"
#include "suite/felvor/Paginador.h"
#include "suite/felvor/SaidaRelatorio.h"

// What a document written as its lines close does with them: its start is
// written when it is made, then each line, then the last page's texts.
class CEscritaCorrente {
public:
    virtual ~CEscritaCorrente() = default;
    virtual void Linha(const CMontaRelatorio::Linha& l) = 0;
    virtual void Final(const std::string& texto) = 0;
};

namespace felvor {

// The CSV: its header, a row per line.
class CEscritaCsv final : public CEscritaCorrente {
public:
    CEscritaCsv(CSaidaRelatorio& saida, const std::string& cabecalho) : m_saida(saida) {
        m_saida.Buffer() += cabecalho;
    }
    void Linha(const CMontaRelatorio::Linha& l) override {
        PoeLinhaCsv(m_saida.Buffer(), l.tipo, l.bytes);
        m_saida.Talvez();
    }
    void Final(const std::string& texto) override { Linha({CMontaRelatorio::Linha::Tipo::texto, texto}); }

private:
    CSaidaRelatorio& m_saida;
};

// The plain text's pages on a mould.
class CEscritaTexto final : public CEscritaCorrente {
public:
    CEscritaTexto(CSaidaRelatorio& saida, const CMoldePaginas& molde) : m_destino{saida}, m_paginas(molde, m_destino) {}
    void Linha(const CMontaRelatorio::Linha& l) override { m_paginas.Poe(l); }
    void Final(const std::string& texto) override { m_paginas.Texto(texto); }

private:
    DestinoTexto m_destino;
    CPaginador<DestinoTexto> m_paginas;
};

}  // namespace felvor
