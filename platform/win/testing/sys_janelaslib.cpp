// A windows' library of one entry, reached only through FuncaoBibliotecaJanelas
// by the tests of the windows' loader (so no other test loads it).
extern "C" __attribute__((visibility("default"))) int SysJanelasLibResposta() {
    return 4343;
}
