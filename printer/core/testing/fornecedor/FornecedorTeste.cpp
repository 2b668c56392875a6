// A tiny maker library for the binding tests: two functions, no state.
extern "C" __attribute__((visibility("default"))) int Teste_Soma(int a, int b) {
    return a + b;
}

extern "C" __attribute__((visibility("default"))) int Teste_Sucesso() {
    return 1;
}
