#pragma once
// The base of the till's data objects: clearing and copying run through
// virtual hooks of the actual class, whose overrides call the base's last.
class TZTBaseParaDados {
public:
    TZTBaseParaDados() = default;
    virtual ~TZTBaseParaDados() = default;

    void Limpar() { OnLimpar(); }
    // Copying an object onto itself would clear it first: it does nothing.
    void Copiar(const TZTBaseParaDados& origem) {
        if (&origem != this) OnCopiar(origem);
    }

    // The run-time class the data objects report (they declare none of their own).
    virtual const char* GetRuntimeClass() const { return "TZTBaseParaDados"; }

protected:
    TZTBaseParaDados(const TZTBaseParaDados&) = default;
    TZTBaseParaDados& operator=(const TZTBaseParaDados&) = default;

    virtual void OnLimpar() {}
    virtual void OnCopiar(const TZTBaseParaDados& origem) {}
    virtual bool OnIgual(const TZTBaseParaDados& outro) const { return this == &outro; }
};
