// The folder mark and the open of a record file under it, shared by the
// writers of every store.
#include "foundation/files/ZTArqEx.h"
#include "foundation/files/ZTArqMarca.h"
#include "servers/master/MestreBase.h"

HRESULT CMestreBase::MarcaEAbre(CZTArqMarca* marca, CZTArqEx* arq, const std::string& pasta,
                                const std::string& caminho, char modo, int tamanho, int cria, bool registraMarca,
                                const char* logAbertura, int (*traduz)(int)) {
    int r = marca->Marca(pasta.c_str(), 1);
    if (r != 0) {
        if (registraMarca) GravaLog("Falha ao marcar arquivo : %s, Erro: %d", caminho.c_str(), r);
        return GeraHResultErro(r);
    }
    r = arq->Abre(caminho.c_str(), modo, tamanho, cria, 1);
    if (r != 0) {
        if (traduz) r = traduz(r);
        if (logAbertura) GravaLog(logAbertura, caminho.c_str(), r);
        return GeraHResultErro(r);
    }
    return S_OK;
}
