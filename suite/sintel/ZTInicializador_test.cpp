/*
 * Drives the initialiser base through its start and end cycle and checks what it keeps, forgets
 * and answers. A small derived object writes one trace entry per hook call into a vector that
 * belongs to the test and outlives the object, so even the call made during destruction can be
 * checked. The last test uses the base alone, where the default hooks answer 0.
 */
#include "suite/sintel/ZTInicializador.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "suite/sintel/ZTHV_Profiler.h"

namespace {

// A derived object as the suite's classes build them: the initialiser base
// and the profiler interface answered from it, with hooks that leave a trace.
class CObjetoTeste : public CZTInicializador, public IZTHV_Profiler {
public:
    explicit CObjetoTeste(std::vector<std::string>& rastro) : m_rastro(rastro) {}
    // Ends a started object while its own hook can still be reached. The base destructor's
    // Finaliza then finds the object not started and returns 0, so the hook isn't run twice.
    ~CObjetoTeste() override { Finaliza(); }

    // Both bases declare this name, so the qualified call picks the kept value instead of calling
    // this override again.
    std::string GetEmpresa() const override { return CZTInicializador::GetEmpresa(); }
    int16_t GetUsuario() const override { return CZTInicializador::GetUsuario(); }
    int32_t GetNumeroSessao() const override { return CZTInicializador::GetNumeroSessao(); }

    int32_t m_respostaInicio = 0;

protected:
    int32_t OnInicializa() override {
        m_rastro.push_back("inicia " + CZTInicializador::GetEmpresa());
        return m_respostaInicio;
    }
    int32_t OnFinaliza() override {
        // The company is still readable here, because Finaliza clears it after the hook returns.
        m_rastro.push_back("finaliza " + CZTInicializador::GetEmpresa());
        return 7;
    }

private:
    // A reference, so the vector must be declared before the object: the destructor may still
    // write to it.
    std::vector<std::string>& m_rastro;
};

TEST(CZTInicializador, InicializaGuardaEmpresaUsuarioESessao) {
    std::vector<std::string> rastro;
    CObjetoTeste objeto(rastro);
    EXPECT_FALSE(objeto.EstaInicializado());
    objeto.m_respostaInicio = -3;
    // The hook's -3 is passed through, yet the object counts as started, since the flag is set
    // before the hook runs.
    EXPECT_EQ(objeto.Inicializa("DEMO", 12, 345678), -3);

    const IZTHV_Profiler& perfil = objeto;
    EXPECT_EQ(perfil.GetEmpresa(), "DEMO");
    EXPECT_EQ(perfil.GetUsuario(), 12);
    EXPECT_EQ(perfil.GetNumeroSessao(), 345678);
    EXPECT_TRUE(objeto.EstaInicializado());
    EXPECT_EQ(rastro, std::vector<std::string>{"inicia DEMO"});
}

TEST(CZTInicializador, FinalizaChamaOGanchoUmaVezEEsquece) {
    std::vector<std::string> rastro;
    {
        CObjetoTeste objeto(rastro);
        EXPECT_EQ(objeto.Finaliza(), 0);   // never started: no hook
        objeto.Inicializa("LOJA1", 3, 9);
        EXPECT_EQ(objeto.Finaliza(), 7);
        EXPECT_FALSE(objeto.EstaInicializado());
        EXPECT_EQ(objeto.GetEmpresa(), "");
        EXPECT_EQ(objeto.GetUsuario(), 0);
        EXPECT_EQ(objeto.GetNumeroSessao(), 0);
        objeto.Inicializa("LOJA2", 4, 10);
    }   // the destructor ends the second start
    EXPECT_EQ(rastro, (std::vector<std::string>{"inicia LOJA1", "finaliza LOJA1", "inicia LOJA2",
                                                "finaliza LOJA2"}));
}

TEST(CZTInicializador, BaseSozinhaResponde0EGuardaMostrarMensagens) {
    CZTInicializador base;
    EXPECT_EQ(base.Inicializa("X", 1, 2), 0);
    EXPECT_TRUE(base.GetMostrarMensagens());
    base.OnSetMostrarMensagens(false);
    EXPECT_FALSE(base.GetMostrarMensagens());
    base.OnReloadBuffer();
    base.OnResetBuffer();
    EXPECT_EQ(base.GetEmpresa(), "X");
    EXPECT_EQ(base.Finaliza(), 0);
}

}  // namespace
