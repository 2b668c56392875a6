#pragma once
// The suite's lookup edit controls on Qt 6 Widgets: thin QLineEdits over the
// Qt-free logic of Rubesk.h, whose calls they inherit (Inicializa, the
// SetNomeArq... setters, the SetPosicao.../GetPosicao... pairs, GetCodigo,
// GetNome, GetArquivos and each control's own calls).
//
// Window side:
//   SetStatic(label) / GetStatic()  the label that shows the record's name
//                                   (null: none); the label is written
//                                   whenever the position changes, and
//                                   emptied with the field's text.
//   SetUtilizarF6(bool)             from CBaseEditExHV (Corvel): a control
//                                   without F6 lets the key reach the window.
//   The control's text becomes the record's code when a position is set; what
//   the operator types, or the window puts with setText, is handed to
//   SetTextoDigitado (a code shown by the control is not). When the operator
//   leaves the field (focus out, other than to a popup or another window) or
//   presses Enter, the control resolves that text (ResolveDigitado) before
//   the window's own event filters see the focus-out: the control keeps its
//   own filter first by installing it again each time it takes the focus.
//   ResolvePendente() resolves the typed text at once, for a key that sells
//   the field's record while the focus stays in it; TextoSemRegistro() tells
//   a kept text that named no record.
//   CEditProdutoDpl::SetaGrade(grade1, grade2, grade3, name label, grade
//   labels 1-3): the grade edits whose choices GetProduto reports, the
//   product-name label, and the grade captions, enabled while the product
//   uses that grade.
#include <QLabel>
#include <QPointer>

#include "platform/win/CodePage.h"
#include "suite/corvel/qt/CorvelEdit.h"
#include "suite/rubesk/Rubesk.h"

class CZTJQBaseEdit : public CBaseEditExHV {
public:
    explicit CZTJQBaseEdit(QWidget* pai = nullptr);
    void SetStatic(QLabel* rotulo) { m_static = rotulo; }
    QLabel* GetStatic() const { return m_static; }

    bool eventFilter(QObject* alvo, QEvent* evento) override;
    // What the operator typed and did not leave yet is resolved now, for a
    // key that acts on the field's record without leaving it: true when
    // typed text was pending.
    bool ResolvePendente() {
        if (!Pendente()) return false;
        Resolve();
        return true;
    }
    // The text typed in the field named no record (it is kept on screen).
    virtual bool TextoSemRegistro() const = 0;

protected:
    // Shows a record's code in the edit (unless the typed text is kept) and
    // its name in the label.
    void Mostra(const std::string& codigo, const std::string& nome, bool mantemTexto = false);
    virtual void Digitado(const std::string& texto) = 0;
    virtual void Resolve() = 0;
    virtual bool Pendente() const = 0;
    void focusInEvent(QFocusEvent* evento) override;

private:
    QPointer<QLabel> m_static;
    bool m_mostrando = false;
};

template <class Logica>
class TZTEditDpl : public CZTJQBaseEdit, public Logica {
public:
    explicit TZTEditDpl(QWidget* pai = nullptr) : CZTJQBaseEdit(pai) {}

protected:
    void Atualizado() override { Mostra(Logica::GetCodigo(), Logica::GetNome(), Logica::MantemTexto()); }
    void Digitado(const std::string& texto) override { Logica::SetTextoDigitado(texto); }
    void Resolve() override { Logica::ResolveDigitado(); }
    bool Pendente() const override { return Logica::TemDigitadoPendente(); }

public:
    bool TextoSemRegistro() const override { return Logica::DigitadoSemRegistro(); }
};

class CEditClienteDpl : public TZTEditDpl<CEditClienteDplLogica> {
public:
    using TZTEditDpl::TZTEditDpl;
};
class CEditVendedorDpl : public TZTEditDpl<CEditVendedorDplLogica> {
public:
    using TZTEditDpl::TZTEditDpl;
};
class CEditTabPrecoProDpl : public TZTEditDpl<CEditTabPrecoProDplLogica> {
public:
    using TZTEditDpl::TZTEditDpl;
};
class CEditTabPrecoSerDpl : public TZTEditDpl<CEditTabPrecoSerDplLogica> {
public:
    using TZTEditDpl::TZTEditDpl;
};
class CEditGradeProItensDpl : public TZTEditDpl<CEditGradeProItensDplLogica> {
public:
    using TZTEditDpl::TZTEditDpl;
};
class CEditServicoDpl : public TZTEditDpl<CEditServicoDplLogica> {
public:
    using TZTEditDpl::TZTEditDpl;
};
class CEditAPLDpl : public TZTEditDpl<CEditAPLDplLogica> {
public:
    using TZTEditDpl::TZTEditDpl;
};

class CEditProdutoDpl : public TZTEditDpl<CEditProdutoDplLogica> {
public:
    using TZTEditDpl::TZTEditDpl;
    using CEditProdutoDplLogica::SetaGrade;
    void SetaGrade(CEditGradeProItensDpl* grade1, CEditGradeProItensDpl* grade2, CEditGradeProItensDpl* grade3,
                   QLabel* nome, QLabel* rotulo1, QLabel* rotulo2, QLabel* rotulo3);
    CEditGradeProItensDpl* GetEditGrade(int n) const;
    QLabel* GetRotuloGrade(int n) const;

protected:
    void Atualizado() override;

private:
    QPointer<CEditGradeProItensDpl> m_edits[3];
    QPointer<QLabel> m_rotulos[3];
};
