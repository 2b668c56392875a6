/*
 * Checks how Windows library names become shared-object names, how loading, entry lookup and
 * freeing behave when they succeed and fail, and that a windows' library is left alone in a
 * program without Qt's widgets. ZT_LIB_PATH belongs to the whole process, so the tests that depend
 * on it change it through a guard object that restores it at the end of its scope. The failure
 * tests clear the last error before each call, so the code they then read comes from that call.
 */
#include "platform/win/Library.h"

#include <gtest/gtest.h>

#include <dlfcn.h>

#include <cstdint>
#include <cstdlib>
#include <optional>
#include <string>

#include "platform/testing/ZtTestRoot.h"
#include "platform/win/System.h"

namespace {

// Sets or clears ZT_LIB_PATH for one test and puts the old value back.
class ScopedLibPath {
public:
    // The old value is copied into a string at once, because the pointer from getenv may no longer
    // hold once setenv or unsetenv has run.
    explicit ScopedLibPath(const std::optional<std::string>& value) {
        if (const char* old = std::getenv("ZT_LIB_PATH")) m_old = old;
        if (value)
            setenv("ZT_LIB_PATH", value->c_str(), 1);
        else
            unsetenv("ZT_LIB_PATH");
    }
    ~ScopedLibPath() {
        if (m_old)
            setenv("ZT_LIB_PATH", m_old->c_str(), 1);
        else
            unsetenv("ZT_LIB_PATH");
    }

private:
    // Empty means the variable was not set at all, which the destructor restores with unsetenv; a
    // variable set to an empty text is kept as such.
    std::optional<std::string> m_old;
};

}  // namespace

TEST(LibraryFileName, MapsWindowsNamesToSharedObjects) {
    struct Caso {
        const char* windows;
        const char* expected;
    };
    const Caso casos[] = {
        {"rostal.dll", "librostal.so"},
        {"BemaFI32.dll", "libbemafi32.so"},
        {"CONVECF.DLL", "libconvecf.so"},
        {"DarumaFrameWork.dll", "libdarumaframework.so"},
        {"rostal", "librostal.so"},                       // Windows adds ".dll" itself
        {"libbemafi32.so", "libbemafi32.so"},             // already a shared object
        {"/opt/zt/BemaFI32.dll", "/opt/zt/libbemafi32.so"},
        {"sub\\Rostal.dll", "sub/librostal.so"},
    };
    for (const auto& c : casos) {
        SCOPED_TRACE(c.windows);
        EXPECT_EQ(LibraryFileName(c.windows), c.expected);
    }
}

TEST(LoadLibrary, LoadsTheTestLibraryByItsWindowsNameAndCallsIt) {
    ScopedLibPath none(std::nullopt);
    HMODULE lib = LoadLibraryA("SysTestLib.dll");
    ASSERT_NE(lib, nullptr);
    using DoubleFn = int (*)(int);
    auto fn = reinterpret_cast<DoubleFn>(GetProcAddress(lib, "SysTestLibDouble"));
    ASSERT_NE(fn, nullptr);
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_SUCCESS));
    EXPECT_EQ(fn(21), 42);
    EXPECT_TRUE(FreeLibrary(lib));
}

TEST(LoadLibrary, FindsALibraryThroughZtLibPath) {
    {
        // The library must not be found without the variable; otherwise the second half would
        // prove nothing about the path.
        ScopedLibPath none(std::nullopt);
        EXPECT_EQ(LoadLibraryA("SysPathLib.dll"), nullptr);
    }
    // The list holds a folder that does not exist, an empty entry between the two colons and then
    // the real folder, so the search has to get past the first two.
    ScopedLibPath path("/nonexistent-zt-folder::" + ZtBinDir() + "sys_libpath");
    HMODULE lib = AfxLoadLibrary("SysPathLib.dll");
    ASSERT_NE(lib, nullptr);
    auto fn = reinterpret_cast<int (*)()>(GetProcAddress(lib, "SysPathLibAnswer"));
    ASSERT_NE(fn, nullptr);
    EXPECT_EQ(fn(), 4242);
    EXPECT_TRUE(AfxFreeLibrary(lib));
}

TEST(LoadLibrary, AMissingLibraryReportsModuleNotFound) {
    SetLastError(0);
    EXPECT_EQ(LoadLibraryA("NoSuchVendor.dll"), nullptr);
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_MOD_NOT_FOUND));
    SetLastError(0);
    EXPECT_EQ(LoadLibraryA("/nonexistent-zt-folder/rostal.dll"), nullptr);
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_MOD_NOT_FOUND));
}

TEST(LoadLibrary, AMissingFunctionReportsProcNotFound) {
    HMODULE lib = LoadLibraryA("SysTestLib.dll");
    ASSERT_NE(lib, nullptr);
    SetLastError(0);
    EXPECT_EQ(GetProcAddress(lib, "SysTestLibNoSuchEntry"), nullptr);
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_PROC_NOT_FOUND));
    SetLastError(0);
    // The number 7 stands where the name pointer goes, so it must be recognised before anything
    // reads it as text.
    EXPECT_EQ(GetProcAddress(lib, reinterpret_cast<LPCSTR>(uintptr_t{7})), nullptr);   // by ordinal
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_PROC_NOT_FOUND));
    EXPECT_TRUE(FreeLibrary(lib));
}

// Without Qt's widgets in the process (this test program links none) there
// is no window to draw: the windows' library is neither loaded nor reported.
// The Qt programs' cases are in testing/sys_janelas_qt_test.cpp.
TEST(FuncaoBibliotecaJanelas, SemOsWidgetsDoQtNadaECarregadoNemDito) {
    // RTLD_NOLOAD only asks whether the library is already in the process, so the question itself
    // loads nothing.
    ASSERT_EQ(dlopen("libQt6Widgets.so.6", RTLD_LAZY | RTLD_NOLOAD), nullptr) << "this program holds no widgets";
    // An arbitrary mark that both failing calls below must leave in place.
    SetLastError(1234);
    testing::internal::CaptureStderr();
    EXPECT_EQ(FuncaoBibliotecaJanelas("SysJanelasLib.dll", "SysJanelasLibResposta"), nullptr);
    EXPECT_EQ(FuncaoBibliotecaJanelas("SysJanelasAusente.dll", "Qualquer"), nullptr);
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "");
    EXPECT_EQ(GetLastError(), 1234u);
    EXPECT_EQ(dlopen((ZtBinDir() + "libsysjanelaslib.so").c_str(), RTLD_LAZY | RTLD_NOLOAD), nullptr);
}
