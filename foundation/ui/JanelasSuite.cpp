/*
 * Keeps a process-wide set of window class names and reads texts marked up with style tags. The
 * set sits behind one mutex, which each registration or query locks, so these calls may come from
 * different threads. The markup reader walks the text once, asks LeTag at each '[' whether a tag
 * starts there, and cuts a new piece at each tag. RemoveMarcacao joins the pieces again without
 * their styles.
 */
#include "foundation/ui/JanelasSuite.h"

#include <algorithm>
#include <mutex>
#include <set>

namespace {

struct Registro {
    std::mutex mutex;
    std::set<std::string> classes;
};

// Built on the first call, so a registration made while other static objects are still being
// constructed already finds the set ready.
Registro& Classes() {
    static Registro registro;
    return registro;
}

bool Registra(const char* nome) {
    auto& r = Classes();
    std::scoped_lock trava(r.mutex);
    // Inserting a name already in the set changes nothing, so repeated registration is harmless
    // and still returns true.
    r.classes.insert(nome);
    return true;
}

int Hex(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

// The tag at `pos` and its length; 0 when the bracket starts no valid tag.
size_t LeTag(const std::string& t, size_t pos, std::string& tag, uint32_t& cor) {
    static const char* const simples[] = {"[B]", "[I]", "[U]", "[/B]", "[/I]", "[/U]", "[/C]"};
    for (const char* s : simples) {
        const std::string candidato(s);
        if (t.compare(pos, candidato.size(), candidato) == 0) {
            tag = candidato;
            return candidato.size();
        }
    }
    // A colour tag is nine characters long: '[', 'C', six hex digits in either case and ']'.
    // [C00ff80] gives 0x00FF80, while [Cxyz] fails this test and stays text.
    if (t.size() >= pos + 9 && t[pos + 1] == 'C' && t[pos + 8] == ']') {
        uint32_t valor = 0;
        for (size_t i = pos + 2; i < pos + 8; ++i) {
            const int h = Hex(t[i]);
            if (h < 0) return 0;
            valor = valor * 16 + static_cast<uint32_t>(h);
        }
        tag = "[C]";
        cor = valor;
        return 9;
    }
    return 0;
}

}  // namespace

bool RegistraClasseTip() { return Registra("ZT_TOOLTIP_WND"); }
bool RegistraClasseAnimacao() { return Registra("WNDBMPANIMATE"); }

void RegistraClassesJanela() {
    RegistraClasseTip();
    RegistraClasseAnimacao();
}

bool RegistraClasseJanela(const std::string& nome) {
    auto& r = Classes();
    std::scoped_lock trava(r.mutex);
    // Test and insertion are one step under the lock: of two threads registering the same name,
    // one gets true.
    return r.classes.insert(nome).second;
}

bool ClasseJanelaRegistrada(const std::string& nome) {
    auto& r = Classes();
    std::scoped_lock trava(r.mutex);
    return r.classes.count(nome) != 0;
}

std::vector<TrechoMarcado> AnalisaTextoMarcado(const std::string& texto) {
    std::vector<TrechoMarcado> trechos;
    int negrito = 0, italico = 0, sublinhado = 0;
    std::vector<uint32_t> cores;
    TrechoMarcado atual;
    // `atual` still carries the style from the previous tag, so its text is stored before the
    // counters are copied in. Empty text is not stored, and adjacent tags such as "[B][I]" leave
    // no empty piece between them.
    auto fecha = [&] {
        if (!atual.texto.empty()) trechos.push_back(atual);
        atual.texto.clear();
        atual.negrito = negrito > 0;
        atual.italico = italico > 0;
        atual.sublinhado = sublinhado > 0;
        atual.temCor = !cores.empty();
        atual.cor = cores.empty() ? 0 : cores.back();
    };
    for (size_t i = 0; i < texto.size();) {
        std::string tag;
        uint32_t cor = 0;
        const size_t n = texto[i] == '[' ? LeTag(texto, i, tag, cor) : 0;
        if (n == 0) {
            atual.texto += texto[i++];
            continue;
        }
        if (tag == "[B]") ++negrito;
        else if (tag == "[I]") ++italico;
        else if (tag == "[U]") ++sublinhado;
        else if (tag == "[/B]") negrito = std::max(0, negrito - 1);
        else if (tag == "[/I]") italico = std::max(0, italico - 1);
        else if (tag == "[/U]") sublinhado = std::max(0, sublinhado - 1);
        else if (tag == "[C]") cores.push_back(cor);
        else if (tag == "[/C]" && !cores.empty()) cores.pop_back();
        // Even a closing tag with nothing open is consumed here and does not appear as text.
        fecha();
        i += n;
    }
    if (!atual.texto.empty()) trechos.push_back(atual);
    return trechos;
}

std::string RemoveMarcacao(const std::string& texto) {
    std::string limpo;
    for (const auto& t : AnalisaTextoMarcado(texto)) limpo += t.texto;
    return limpo;
}
