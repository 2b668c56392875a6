// A library kept outside the program's folder, found only through ZT_LIB_PATH.
extern "C" __attribute__((visibility("default"))) int SysPathLibAnswer() {
    return 4242;
}
