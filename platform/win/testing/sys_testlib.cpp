// A small library that the loader tests open by its Windows name.
extern "C" __attribute__((visibility("default"))) int SysTestLibDouble(int value) {
    return value * 2;
}
